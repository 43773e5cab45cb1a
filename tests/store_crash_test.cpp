// The store's protocols stopped at every file call, as a crash or a power cut stops
// them, and with every file call failing once (an I/O error, a full disk), the way
// SQLite tests its journal: each protocol runs on a copy of one small store; file
// call k and everything after it is lost (or call k alone fails); then a new program
// opens the store and everything it finds must hold together, with nothing that was
// confirmed before lost. Also a real SIGKILL in the middle of a condense.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "desk/desk.h"
#include "desk/session.h"
#include "management/approval.h"
#include "management/export_import.h"
#include "platform/env.h"
#include "platform/fake_console.h"
#include "platform/faulty_files.h"
#include "platform/posix_files.h"
#include "store/board.h"
#include "store/scramble.h"
#include "store/settings_header.h"
#include "support/board_files.h"
#include "support/hooked_files.h"
#include "support/stations.h"
#include "support/store_check.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::Inspect;
using testing::StoreState;

DayNumber Today() {
  DayNumber today = 0;
  uint16_t weekday = 0;
  DateToDayNumber(12, 12, 2026, today, weekday);
  return today;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// One protocol of the store, run on an open board and a desk around it.
struct Protocol {
  const char* name;
  std::function<Status(Desk&)> run;
  // Whether what a stopped run left is one of the states it may leave: the one
  // before, the one after, or one of the steps between that are complete.
  std::function<bool(const StoreState& found, const StoreState& before, const StoreState& after)> fits;
  bool removedMayBeShort = false;  // a removal stopped between its mark and its count
};

bool RecordsBeforeOrAfter(const StoreState& found, const StoreState& before, const StoreState& after) {
  return found.records == before.records || found.records == after.records;
}

// The records before, with some of the records that the run adds at the end.
bool RecordsBeforeAndAPartOfTheAdded(const StoreState& found, const StoreState& before, const StoreState& after) {
  if (found.records.size() < before.records.size() || found.records.size() > after.records.size()) return false;
  return std::equal(found.records.begin(), found.records.end(), after.records.begin());
}

// The records before, with some of the changes of the run, each whole.
bool RecordsWithSomeOfTheChanges(const StoreState& found, const StoreState& before, const StoreState& after) {
  if (found.records.size() != before.records.size() || after.records.size() != before.records.size()) return false;
  for (size_t i = 0; i < found.records.size(); ++i)
    if (found.records[i] != before.records[i] && found.records[i] != after.records[i]) return false;
  return true;
}

class StoreCrashes : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Env();
    Env().console = &console_;
    Env().files = &userFiles_;
    console_.SetKeyboardAttached(false);
    BuildTemplate();
    testing::WriteWholeFile(importPath_, "Ann\r\nSRV/IMP\r\n\r\n12/12/2026\r\n12/20/2026\r\nImported 1\r\nOne\r\n" +
                                             std::string(kExportSeparator) + "\r\nBob\r\nSRV/IMP\r\n\r\n12/12/2026\r\n"
                                             "12/20/2026\r\nImported 2\r\nTwo\r\n" + kExportSeparator +
                                             "\r\nCy\r\nSRV/IMP\r\n\r\n12/12/2026\r\n12/20/2026\r\nImported 3\r\n"
                                             "Three\r\n" + kExportSeparator + "\r\n");
  }
  void TearDown() override { Env() = saved_; }

  // Notes 1 to 6 by SRV/U1 to SRV/U6; 2 and 4 removed, 3 waiting for approval, 1
  // and 5 ended yesterday; the selected message is 5.
  void BuildTemplate() {
    PosixFileSystem files;
    NeverRetry once;
    Board board(files, template_.path(), BuildScrambleKey(), once);
    ASSERT_EQ(board.Open(), Status::NoStore());
    Settings settings = board.settings();
    settings.SelectedMessage = "5";
    ASSERT_TRUE(board.SaveSettings(settings).ok());
    for (int k = 1; k <= 6; ++k) {
      IndexRecord record;
      record.Owner = "SRV/U" + std::to_string(k);
      record.FirstDay = static_cast<DayNumber>(Today() - 10);
      record.LastDay = static_cast<DayNumber>(k == 1 || k == 5 ? Today() - 1 : Today() + 7);
      record.Title = (k == 3 ? std::string(1, UnapprovedMark) : std::string()) + "Note " + std::to_string(k);
      Announcement a;
      a.OwnerId = record.Owner;
      a.MessageTitle = "Note " + std::to_string(k);
      a.SetText("Text of note " + std::to_string(k) + "\r\n");
      int32_t number = 0;
      ASSERT_TRUE(board.AppendAnnouncement(record, a, number).ok());
    }
    for (int32_t n : {2, 4}) {
      IndexRecord record;
      ASSERT_TRUE(board.ReadIndexRecord(n, record).ok());
      ASSERT_TRUE(board.MarkRemoved(n, record, record).ok());
    }
    before_ = Inspect(template_.path());
    ASSERT_EQ(before_.problems, std::vector<std::string>{});
    ASSERT_EQ(before_.live.size(), 4u);
  }

  struct Trial {
    Status status;
    StoreState found;
    int calls = 0;
    std::vector<FileCall> history;
  };

  // Runs the protocol on a copy of the template. k = 0: nothing fails. Otherwise
  // file call k fails with `code`, and when `crash` every call after it is lost too,
  // as when the program dies there. Then the program ends (its descriptors close and
  // its locks go) and a new one looks at the store.
  Trial Run(const Protocol& p, int k, uint16_t code, bool crash) {
    testing::TempDir dir(testing::MemoryTempBase());
    testing::CopyStore(template_.path(), dir.path());
    Trial trial;
    {
      PosixFileSystem dying;
      FaultyFiles faulty(dying);
      NeverRetry once;
      Board board(faulty, dir.path(), BuildScrambleKey(), once);
      EXPECT_TRUE(board.Open().ok());
      Session session;
      session.Today = DayNumberToParts(Today());
      session.Interactive = false;
      ScreenStyle style;
      Desk desk{board, session, style};
      const int opening = faulty.Calls(FileCall::Any);
      if (k > 0) faulty.FailCall(FileCall::Any, k, code, crash ? -1 : 1);
      trial.status = p.run(desk);
      trial.calls = faulty.Calls(FileCall::Any) - opening;
      trial.history.assign(faulty.History().begin() + opening, faulty.History().end());
    }
    trial.found = Inspect(dir.path(), p.removedMayBeShort);
    return trial;
  }

  // Every k from 1 to the protocol's number of file calls: lost from there on, and
  // failing once with an I/O error and with a full disk. Answers the trials run.
  int Loop(const Protocol& p) {
    const Trial clean = Run(p, 0, DosOk, false);
    EXPECT_TRUE(clean.status.ok()) << p.name;
    EXPECT_EQ(clean.found.problems, std::vector<std::string>{}) << p.name;
    const StoreState& after = clean.found;
    EXPECT_FALSE(after.records == before_.records && after.settings == before_.settings) << p.name << " changes nothing";
    int trials = 0, lost = 0;
    for (int k = 1; k <= clean.calls; ++k) {
      const FileCall kind = clean.history[static_cast<size_t>(k - 1)];
      const uint16_t ioError = kind == FileCall::Read ? DosReadFault
                               : kind == FileCall::Write ? DosWriteFault
                                                         : DosGeneralFailure;
      const struct {
        const char* what;
        uint16_t code;
        bool crash;
      } faults[] = {{"stopped", DosGeneralFailure, true}, {"I/O error", ioError, false}, {"disk full", DosDiskFull, false}};
      for (const auto& f : faults) {
        const Trial t = Run(p, k, f.code, f.crash);
        ++trials;
        const bool fits = p.fits(t.found, before_, after);
        // A run that says it succeeded has done all of it.
        const bool confirmed = !t.status.ok() || (t.found.records == after.records && t.found.settings == after.settings);
        if (!t.found.problems.empty() || !fits || !confirmed) ++lost;
        EXPECT_EQ(t.found.problems, std::vector<std::string>{}) << p.name << ", " << f.what << " at call " << k;
        EXPECT_TRUE(fits) << p.name << ", " << f.what << " at call " << k << ":\n" << Joined(t.found.records);
        EXPECT_TRUE(confirmed) << p.name << ", " << f.what << " at call " << k << " said it succeeded:\n"
                               << Joined(t.found.records);
      }
    }
    std::printf("%s: %d file calls, %d trials, %d with anything lost or out of place\n", p.name, clean.calls, trials,
                lost);
    return trials;
  }

  testing::TempDir template_{testing::MemoryTempBase()};
  testing::TempDir user_;
  std::string importPath_ = user_.File("import.txt");
  StoreState before_;
  PosixFileSystem userFiles_;
  FakeConsole console_;
  Platform saved_;
};

TEST_F(StoreCrashes, EveryProtocolStoppedOrFailingAtAnyFileCallLeavesAStoreThatHoldsTogether) {
  const Protocol protocols[] = {
      {"append",
       [](Desk& desk) {
         IndexRecord record{"SRV/NEW", Today(), static_cast<DayNumber>(Today() + 3), "New note", ""};
         Announcement a;
         a.OwnerId = record.Owner;
         a.MessageTitle = record.Title;
         a.SetText("Just in.\r\n");
         int32_t number = 0;
         return desk.Store.AppendAnnouncement(record, a, number);
       },
       RecordsBeforeOrAfter},
      {"rewrite",
       [](Desk& desk) {
         IndexRecord record;
         const Status read = desk.Store.ReadIndexRecord(3, record);
         record.Title = "Note 3";  // approved
         return read.ok() ? desk.Store.RewriteIndexRecord(3, record) : read;
       },
       RecordsBeforeOrAfter},
      {"mark removed",
       [](Desk& desk) {
         IndexRecord record;
         const Status read = desk.Store.ReadIndexRecord(6, record);
         return read.ok() ? desk.Store.MarkRemoved(6, record, record) : read;
       },
       RecordsBeforeOrAfter, true},
      {"purge",
       [](Desk& desk) {
         RemoveOldAnnouncements(desk);  // notes 1 and 5, one after the other
         return desk.Session.Problems.empty() ? Status::Ok() : Status::Failed(desk.Session.ProblemCode);
       },
       RecordsWithSomeOfTheChanges, true},
      {"condense",
       [](Desk& desk) {
         CondenseObserver quiet;
         return desk.Store.Condense(quiet);
       },
       [](const StoreState& found, const StoreState& before, const StoreState& after) {
         // Finished, or not begun; or, after a file that could not be deleted or
         // moved, every announcement still there in its order, once.
         if (found.selected != before.selected) return false;
         return found.records == before.records || found.records == after.records || found.live == before.live;
       }},
      {"settings save",
       [](Desk& desk) {
         Settings settings = desk.Store.settings();
         settings.BoardTitle = "Night Board";
         settings.CompanyName = "Other Company";
         settings.PowerUserIds[0] = "SRV/ADMIN";
         settings.PublicUserIds[1] = "SRV/GUEST";
         settings.ApprovalFlag = 'Y';
         return desk.Store.SaveSettings(settings);
       },
       [](const StoreState& found, const StoreState& before, const StoreState& after) {
         return found.records == before.records && (found.settings == before.settings || found.settings == after.settings);
       }},
      {"import",
       [this](Desk& desk) {
         ReadImportFile(desk, importPath_);
         return desk.Store.CountRecord().FirstDay == 9 ? Status::Ok() : Status::Failed(DosGeneralFailure);
       },
       RecordsBeforeAndAPartOfTheAdded},
  };
  int trials = 0;
  for (const Protocol& p : protocols) trials += Loop(p);
  std::printf("%d trials in all\n", trials);
}

// ---- A real kill ----

// A store of 300 notes, two in five of them removed.
testing::BoardStore BigStore() {
  testing::BoardStore store;
  store.selectedMessage = "250";
  for (int k = 1; k <= 300; ++k) {
    testing::BoardAnnouncement a;
    a.title = (k % 5 == 1 || k % 5 == 3 ? std::string(1, RemovedMark) : std::string()) + "Note " + std::to_string(k);
    a.firstDay = static_cast<DayNumber>(Today() - 10);
    a.lastDay = static_cast<DayNumber>(Today() + 10);
    a.owner = "SRV/U" + std::to_string(k);
    a.text = "Text of note " + std::to_string(k) + "\r\n";
    store.announcements.push_back(a);
  }
  return store;
}

// Counts the calls that change a file, and at the chosen one tells the parent and
// waits to be killed.
class KillPoint : public testing::HookedFiles {
 public:
  KillPoint(FileSystem& inner, int at, int toParent) : HookedFiles(inner), at_(at), toParent_(toParent) {
    before = [this](const testing::FileStep& step) {
      if (step.call == FileCall::Lock || step.call == FileCall::Unlock) return;
      if (++changes_ == at_) {
        testing::Send(toParent_, 'k');
        for (;;) pause();
      }
    };
  }
  int Changes() const { return changes_; }

 private:
  int at_;
  int toParent_;
  int changes_ = 0;
};

TEST(StoreKilled, ACondenseKilledAnywhereIsFinishedByTheNextProgramWithNothingLostOrDoubled) {
  testing::TempDir model(testing::MemoryTempBase());
  testing::WriteBoardStore(model.path(), BigStore());
  {
    PosixFileSystem files;
    NeverRetry once;
    Board board(files, model.path(), BuildScrambleKey(), once);
    ASSERT_TRUE(board.Open().ok());
    IndexRecord count;
    ASSERT_TRUE(board.ReadIndexRecord(0, count).ok());
    count.LastDay = 120;  // the removed ones
    ASSERT_TRUE(board.RewriteIndexRecord(0, count).ok());
  }
  const StoreState before = Inspect(model.path());
  ASSERT_EQ(before.problems, std::vector<std::string>{});
  ASSERT_EQ(before.live.size(), 180u);

  // The calls that change a file in a whole condense.
  int changes = 0;
  std::vector<std::string> finished;
  {
    testing::TempDir dir(testing::MemoryTempBase());
    testing::CopyStore(model.path(), dir.path());
    PosixFileSystem files;
    KillPoint counting(files, -1, -1);
    NeverRetry once;
    Board board(counting, dir.path(), BuildScrambleKey(), once);
    ASSERT_TRUE(board.Open().ok());
    CondenseObserver quiet;
    ASSERT_TRUE(board.Condense(quiet).ok());
    changes = counting.Changes();
    const StoreState after = Inspect(dir.path());
    ASSERT_EQ(after.live, before.live);
    finished = after.records;
  }
  ASSERT_GT(changes, 300);

  for (const int percent : {1, 5, 20, 40, 55, 70, 85, 95, 99}) {
    const int at = std::max(1, changes * percent / 100);
    SCOPED_TRACE("killed at change " + std::to_string(at) + " of " + std::to_string(changes));
    testing::TempDir dir(testing::MemoryTempBase());
    testing::CopyStore(model.path(), dir.path());
    int pipe_[2];
    ASSERT_EQ(pipe(pipe_), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixFileSystem files;
      KillPoint point(files, at, pipe_[1]);
      NeverRetry once;
      Board board(point, dir.path(), BuildScrambleKey(), once);
      CondenseObserver quiet;
      _exit(board.Open().ok() && board.Condense(quiet).ok() ? 0 : 1);
    }
    EXPECT_EQ(testing::Receive(pipe_[0]), 'k');
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    close(pipe_[0]);
    close(pipe_[1]);

    const StoreState found = Inspect(dir.path());
    EXPECT_EQ(found.problems, std::vector<std::string>{});
    EXPECT_TRUE(found.records == before.records || found.records == finished) << Joined(found.records);
    EXPECT_EQ(found.selected, "Note 250");
  }
}

}  // namespace
}  // namespace vorn
