// The full-screen program's start: the time from starting `vornbrd` without
// arguments in an 80x25 pseudo-terminal until its main menu is drawn, and its peak
// memory (VmHWM) at that moment; side by side with floor_curses, a plain ncursesw
// program that draws a screen of the same kind. Both run alternately on a store of
// 999 current announcements; figures are medians. No target: a figure to watch.
// The CPU time is that of the whole run, the quitting key included: steadier than
// the wall time on a loaded machine.
//
//   screen_start_bench [--board PATH] [runs]   default 31
//   (--board: another build of the board to measure, an earlier one for instance)
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "support/board_files.h"
#include "support/pty_harness.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace {

using namespace vorn::testing;

constexpr char kLastMenuLine[] = "Or press the first letter of the line to select a menu item.";

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The peak resident set of a running process, in KiB.
double PeakKb(pid_t pid) {
  const std::string status = ReadWholeFile("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("VmHWM:");
  return at == std::string::npos ? 0 : std::atof(status.c_str() + at + 6);
}

struct Figures {
  std::vector<double> startMs, peakKb, cpuMs;
};

// One start: from before the terminal is made to the last menu line on its screen.
bool StartOnce(const std::string& program, const std::string& dir, Figures& figures) {
  const double start = NowMs();
  PtyProgram p(program, {.workingDirectory = dir});
  if (!p.WaitForText(kLastMenuLine)) return false;
  figures.startMs.push_back(NowMs() - start);
  figures.peakKb.push_back(PeakKb(p.Pid()));
  p.Type("q");  // Quit in the menu; any key ends floor_curses
  if (!p.WaitForExit()) return false;
  figures.cpuMs.push_back(p.Status().cpuSeconds * 1e3);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string boardPath = VORNBRD_PATH;
  if (argc > 2 && std::string(argv[1]) == "--board") {
    boardPath = argv[2];
    argc -= 2;
    argv += 2;
  }
  const int runs = argc > 1 ? std::atoi(argv[1]) : 31;
  TempDir dir;
  const std::string board = dir.File("vornbrd");
  if (!CopyExecutable(boardPath, board)) {
    std::fprintf(stderr, "cannot copy %s\n", boardPath.c_str());
    return 2;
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

  Figures boardFigures, floorFigures;
  for (int i = 0; i < 3; ++i) {  // warm the caches
    Figures ignored;
    if (!StartOnce(board, dir.path(), ignored) || !StartOnce(FLOOR_CURSES_PATH, dir.path(), ignored)) return 2;
  }
  for (int r = 0; r < runs; ++r) {
    const bool boardFirst = r % 2 == 0;
    if (!StartOnce(boardFirst ? board : FLOOR_CURSES_PATH, dir.path(), boardFirst ? boardFigures : floorFigures) ||
        !StartOnce(boardFirst ? FLOOR_CURSES_PATH : board, dir.path(), boardFirst ? floorFigures : boardFigures))
      return 2;
  }

  std::printf("Full-screen start in an 80x25 pseudo-terminal (TERM=xterm-256color, LC_ALL=C.UTF-8), %d runs each\n",
              runs);
  std::printf("Board: %s\n", boardPath.c_str());
  std::printf("%-16s %16s %16s %16s\n", "(medians)", "to the menu, ms", "VmHWM there, KiB", "cpu of a run, ms");
  for (const auto& [name, f] : {std::pair{"vornbrd", &boardFigures}, std::pair{"floor_curses", &floorFigures}})
    std::printf("%-16s %16.2f %16.0f %16.2f\n", name, Median(f->startMs), Median(f->peakKb), Median(f->cpuMs));
  std::printf("ratios vornbrd / floor_curses: time %.2f, memory %.2f, cpu %.2f\n",
              Median(boardFigures.startMs) / Median(floorFigures.startMs),
              Median(boardFigures.peakKb) / Median(floorFigures.peakKb),
              Median(boardFigures.cpuMs) / Median(floorFigures.cpuMs));
  return 0;
}
