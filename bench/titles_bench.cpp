// Wall time of `vornbrd TITLES` on a store of 999 current announcements, beside the
// wall time of `cat` printing the same output from a file. Target: the board takes
// at most three times as long as cat. Both run without a terminal, output to /dev/null.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/board_files.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace vorn::testing;

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs the program with standard input and output on /dev/null; gives the wall time in ms.
double TimedRun(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  std::vector<std::string> copy = words;
  for (std::string& w : copy) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const double start = NowMs();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  int status = 0;
  waitpid(child, &status, 0);
  const double elapsed = NowMs() - start;
  posix_spawn_file_actions_destroy(&actions);
  return elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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
  const vorn::DayNumber today = TodayByTheClock();
  for (int n = 1; n <= 999; ++n) {
    BoardAnnouncement a;
    a.title = "Announcement number " + std::to_string(n) + " of the week";
    a.firstDay = static_cast<vorn::DayNumber>(today - 1);
    a.lastDay = static_cast<vorn::DayNumber>(today + 30);
    a.withMessageFile = false;
    store.announcements.push_back(a);
  }
  WriteBoardStore(dir.path(), store);

  const CapturedRun sample = RunCaptured(board, {"TITLES"});
  if (sample.exitCode != 0 || sample.out.find("Current Announcement Titles") == std::string::npos) {
    std::fprintf(stderr, "vornbrd TITLES did not list the titles (exit %d)\n", sample.exitCode);
    return 1;
  }
  WriteWholeFile(dir.File("titles.txt"), sample.out);

  const int kRuns = 101;
  std::vector<double> boardMs, catMs;
  TimedRun({board, "TITLES"});  // warm the caches
  TimedRun({"/bin/cat", dir.File("titles.txt")});
  for (int i = 0; i < kRuns; ++i) {
    boardMs.push_back(TimedRun({board, "TITLES"}));
    catMs.push_back(TimedRun({"/bin/cat", dir.File("titles.txt")}));
  }
  const double b = Median(boardMs), c = Median(catMs);
  std::printf("vornbrd TITLES, 999 current announcements, %zu bytes of output, %d runs each\n", sample.out.size(),
              kRuns);
  std::printf("  median wall time vornbrd TITLES: %.3f ms\n", b);
  std::printf("  median wall time cat:            %.3f ms\n", c);
  std::printf("  ratio: %.2f (target at most 3.00) %s\n", b / c, b <= 3 * c ? "met" : "MISSED");
  return 0;
}
