// Eight stations at once on one store: three append far more than the store holds,
// two remove, two read and one condenses, each as fast as it can, until the
// appenders are done. Afterwards every announcement that was confirmed and not
// removed is there once with its text, and nothing else is.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/posix_files.h"
#include "store/board.h"
#include "store/scramble.h"
#include "support/store_check.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

// Waits for a lock that another station holds by giving the processor away a
// moment, for a long while; any other failure is given up at once.
class PatientRetry : public RetryPolicy {
 public:
  bool TryAgain(char, uint16_t code) override {
    if (code != DosLockViolation) return false;
    usleep(100);
    return ++tries_ < 600000;
  }

 private:
  long tries_ = 0;
};

std::string TextOf(const std::string& title) { return "The text of " + title + ".\r\n"; }

Status Append(Board& board, const std::string& title) {
  IndexRecord record{"SRV/LOAD", 17000, 17400, title, ""};
  Announcement a;
  a.OwnerId = record.Owner;
  a.MessageTitle = title;
  a.SetText(TextOf(title));
  int32_t number = 0;
  return board.AppendAnnouncement(record, a, number);
}

enum class Role { Append, Remove, Read, Condense };

struct Station {
  Role role;
  int operations;  // appends; the others go on until the appenders are done
};

// Whether the parent has said that the appenders are done (closed its end of the pipe).
bool Told(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

// One station's run; it writes what it confirmed to `log`, one line each:
// "+title" appended, "-title" removed, "r" a read, "c" a condense. Any failure ends
// it with exit code 1.
int RunStation(const std::string& directory, int id, const Station& station, const std::string& log, int done) {
  PosixFileSystem files;
  PatientRetry patient;
  Board board(files, directory, BuildScrambleKey(), patient);
  if (!board.Open().ok()) return 1;
  std::mt19937 random(static_cast<unsigned>(id * 7919 + 1));
  std::ofstream out(log);
  for (int i = 0; station.role == Role::Append ? i < station.operations : !Told(done); ++i) {
    switch (station.role) {
      case Role::Append: {
        const std::string title = "S" + std::to_string(id) + " note " + std::to_string(i);
        Status status = Append(board, title);
        // A full store waits for the removals and the condense to make room.
        for (int wait = 0; status.outcome == Outcome::StoreFull && wait < 200000; ++wait) {
          usleep(50);
          status = Append(board, title);
        }
        if (!status.ok()) return 1;
        out << "+" << title << "\n";
        break;
      }
      case Role::Remove: {
        StoreCounts counts;
        if (!board.ReadCounts(counts).ok()) return 1;
        if (counts.Records == 0) break;
        const auto n = static_cast<int32_t>(random() % counts.Records) + 1;
        IndexRecord seen;
        if (!board.ReadIndexRecord(n, seen).ok()) return 1;
        if (HasMark(seen.Title, RemovedMark)) break;
        const Status status = board.MarkRemoved(n, seen, seen);
        // Another station removed it, or a condense moved something else there.
        if (status.outcome == Outcome::Changed) break;
        if (!status.ok()) return 1;
        out << "-" << seen.Title << "\n";
        break;
      }
      case Role::Read: {
        StoreCounts counts;
        if (!board.ReadCounts(counts).ok()) return 1;
        for (int32_t n = 1; n <= counts.Records; n += 7) {
          IndexRecord record;
          if (!board.ReadIndexRecord(n, record).ok()) return 1;
          Announcement a;
          board.LoadAnnouncement(n, record, a);
        }
        out << "r\n";
        break;
      }
      case Role::Condense: {
        CondenseObserver quiet;
        if (!board.Condense(quiet).ok()) return 1;
        out << "c\n";
        break;
      }
    }
  }
  return out.good() ? 0 : 1;
}

TEST(StoreLoad, EightStationsAppendingRemovingReadingAndCondensingLoseNothing) {
  testing::TempDir dir(testing::MemoryTempBase());
  testing::TempDir logs;
  std::set<std::string> expected;
  {
    PosixFileSystem files;
    NeverRetry once;
    Board board(files, dir.path(), BuildScrambleKey(), once);
    ASSERT_EQ(board.Open(), Status::NoStore());
    ASSERT_TRUE(board.SaveSettings(board.settings()).ok());
    for (int k = 1; k <= 20; ++k) {
      const std::string title = "First note " + std::to_string(k);
      ASSERT_TRUE(Append(board, title).ok());
      expected.insert(title);
    }
  }
  // Four times what the store holds is appended.
  const std::vector<Station> stations = {{Role::Append, 1400}, {Role::Append, 1400}, {Role::Append, 1400},
                                         {Role::Remove, 0},    {Role::Remove, 0},    {Role::Read, 0},
                                         {Role::Read, 0},      {Role::Condense, 0}};
  int start[2], done[2];
  ASSERT_EQ(pipe(start), 0);
  ASSERT_EQ(pipe(done), 0);
  const auto began = std::chrono::steady_clock::now();
  std::vector<pid_t> children;
  for (size_t id = 0; id < stations.size(); ++id) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(start[1]);
      close(done[1]);
      char go = 0;
      (void)read(start[0], &go, 1);  // all start together, when the parent closes its end
      _exit(RunStation(dir.path(), static_cast<int>(id), stations[id], logs.File(std::to_string(id)), done[0]));
    }
    children.push_back(child);
  }
  close(start[0]);
  close(start[1]);
  close(done[0]);
  for (size_t id = 0; id < children.size(); ++id) {
    if (id == 3) close(done[1]);  // the appenders are done: the others stop
    int status = 0;
    ASSERT_EQ(waitpid(children[id], &status, 0), children[id]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "station " << id;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  int appended = 0, removed = 0, reads = 0, condenses = 0;
  for (size_t id = 0; id < stations.size(); ++id) {
    std::ifstream in(logs.File(std::to_string(id)));
    for (std::string line; std::getline(in, line);) {
      if (line[0] == '+') {
        ++appended;
        expected.insert(line.substr(1));
      } else if (line[0] == '-') {
        ++removed;
      } else if (line[0] == 'r') {
        ++reads;
      } else if (line[0] == 'c') {
        ++condenses;
      }
    }
  }
  for (size_t id = 0; id < stations.size(); ++id) {
    std::ifstream in(logs.File(std::to_string(id)));
    for (std::string line; std::getline(in, line);) {
      if (line[0] == '-') {
        EXPECT_EQ(expected.erase(line.substr(1)), 1u) << line;
      }
    }
  }

  // A last condense drops what is left marked; then the store is exactly the
  // announcements confirmed and not removed, each once with its own text.
  {
    PosixFileSystem files;
    NeverRetry once;
    Board board(files, dir.path(), BuildScrambleKey(), once);
    ASSERT_TRUE(board.Open().ok());
    CondenseObserver quiet;
    ASSERT_TRUE(board.Condense(quiet).ok());
  }
  const testing::StoreState found = testing::Inspect(dir.path());
  EXPECT_EQ(found.problems, std::vector<std::string>{});
  EXPECT_EQ(found.marked, 0);
  std::set<std::string> present;
  int lost = 0;
  for (const std::string& line : found.live) {
    const std::string title = line.substr(0, line.find('|'));
    present.insert(title);
    EXPECT_EQ(line, title + "|SRV/LOAD|" + TextOf(title));
  }
  for (const std::string& title : expected)
    if (present.count(title) == 0) ++lost;
  EXPECT_EQ(present, expected);
  EXPECT_EQ(found.live.size(), expected.size());
  std::printf("8 stations, %.2f s: %d appends, %d removals, %d read passes, %d condenses; %zu announcements left, "
              "%d lost\n",
              seconds, appended, removed, reads, condenses, found.live.size(), lost);
}

}  // namespace
}  // namespace vorn
