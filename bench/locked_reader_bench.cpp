// CPU time of a reader kept waiting on a locked record. Another process holds
// record 1 of the index locked for 2 seconds while `vornbrd MESSAGE 1` runs in a
// pseudo-terminal and retries its read; the figure is the reader's own CPU time
// (user + system, from wait4) against those 2 seconds. Target: under 5 %.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/posix_files.h"
#include "support/board_files.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace {

using namespace vorn::testing;

constexpr int kHoldMs = 2000;
constexpr uint32_t kRecordOneOffset = (1 + 7) * 120;

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void SleepMs(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

// A second instance that holds record 1 locked for kHoldMs; it tells `ready` once it has the lock.
pid_t StartLockHolder(const std::string& index, int ready) {
  const pid_t child = fork();
  if (child != 0) return child;
  vorn::PosixFileSystem files;
  uint16_t handle = 0;
  if (files.Open(index, vorn::kOpenReadWriteDenyNone, handle) != 0) _exit(2);
  if (files.Lock(handle, kRecordOneOffset, 120) != 0) _exit(3);
  const char byte = 1;
  if (write(ready, &byte, 1) != 1) _exit(4);
  SleepMs(kHoldMs);
  files.Unlock(handle, kRecordOneOffset, 120);
  files.Close(handle);
  _exit(0);
}

struct ReaderRun {
  double wallMs = 0, cpuMs = 0;
  bool shown = false;
};

// Runs the reader in a pseudo-terminal, answers its load prompt with a key, and
// takes its resource usage.
ReaderRun RunReader(const std::string& board) {
  ReaderRun run;
  int master = -1;
  winsize size{25, 80, 0, 0};
  const double start = NowMs();
  const pid_t reader = forkpty(&master, nullptr, nullptr, &size);
  if (reader == 0) {
    setenv("TERM", "xterm", 1);
    execl(board.c_str(), board.c_str(), "MESSAGE", "1", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  bool answered = false;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<size_t>(n));
    if (!answered && seen.find("any other key to continue") != std::string::npos) {
      run.wallMs = NowMs() - start;  // the announcement is out: the wait is over
      run.shown = seen.find("special announcement") != std::string::npos;
      answered = write(master, "x", 1) == 1;
    }
  }
  int status = 0;
  rusage usage{};
  wait4(reader, &status, 0, &usage);
  if (!answered) run.wallMs = NowMs() - start;
  close(master);
  run.cpuMs = usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
              usage.ru_stime.tv_usec / 1e3;
  return run;
}

}  // namespace

int main() {
  TempDir dir;
  const std::string board = dir.File("vornbrd");
  if (!CopyExecutable(VORNBRD_PATH, board)) {
    std::fprintf(stderr, "cannot copy %s\n", VORNBRD_PATH);
    return 1;
  }
  BoardStore store;
  BoardAnnouncement a;
  a.title = "Locked for a while";
  a.firstDay = static_cast<vorn::DayNumber>(TodayByTheClock() - 1);
  a.lastDay = static_cast<vorn::DayNumber>(TodayByTheClock() + 1);
  a.text = "Read after the lock went.\r\n";
  store.announcements.push_back(a);
  WriteBoardStore(dir.path(), store);

  std::vector<double> shares;
  std::printf("vornbrd MESSAGE 1 in a pseudo-terminal while another process holds record 1 locked for %d ms\n",
              kHoldMs);
  for (int round = 1; round <= 5; ++round) {
    int ready[2];
    if (pipe(ready) != 0) return 1;
    const pid_t holder = StartLockHolder(dir.File("VORNMSG.NDX"), ready[1]);
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1) {
      std::fprintf(stderr, "the lock holder did not get its lock\n");
      return 1;
    }
    close(ready[0]);
    close(ready[1]);
    const ReaderRun run = RunReader(board);
    waitpid(holder, nullptr, 0);
    const double share = 100.0 * run.cpuMs / kHoldMs;
    shares.push_back(share);
    std::printf("  round %d: waited %.0f ms, CPU %.1f ms = %.2f %% of %d ms%s\n", round, run.wallMs, run.cpuMs, share,
                kHoldMs, run.shown ? "" : " (announcement NOT shown)");
  }
  std::sort(shares.begin(), shares.end());
  const double median = shares[shares.size() / 2];
  std::printf("  median CPU share: %.2f %% (target under 5 %%) %s\n", median, median < 5.0 ? "met" : "MISSED");
  return 0;
}
