// The login displays against the machine's floor. On a store of 999 current
// announcements (written by the test fixtures' store writer) it runs, alternately
// in one run:
//   vornbrd TITLES, vornbrd MESSAGE 500,
//   cat of the same outputs (from files),
//   floor_titles: a 60-line C reader of the index (the least the job can cost),
// each with standard input from /dev/null (no terminal) and standard output into a
// pipe that this program drains, as a terminal would take it. First one process at
// a time, then as storms of 200 processes started at once. Figures are medians and
// their ratios (for the storms also the median of the ratios of storms run next to
// each other, steadier while the machine's load drifts); peak memory is the maximum
// resident set that wait4 reports, taken through the small launcher peak_memory
// (see there why).
// Targets: TITLES and MESSAGE at most 1.3 times cat, alone and in the storm; peak
// memory of TITLES at most 2.5 MiB. Exit code 1 when a target is missed.
//
//   login_displays_bench [--board PATH] [runs [storms [storm-size]]]   defaults 301, 31, 200
//   (--board: another build of the board to measure, an earlier one for instance)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/board_files.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace vorn::testing;

constexpr double kTimeTarget = 1.3;
constexpr double kMemoryTargetMiB = 2.5;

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

double CpuMs(const rusage& u) {
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The environment of a login: a UTF-8 locale and a known terminal type, whatever
// this program was started with.
class LoginEnvironment {
 public:
  LoginEnvironment() {
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (entry.rfind("LC_", 0) == 0 || entry.rfind("LANG=", 0) == 0 || entry.rfind("LANGUAGE=", 0) == 0 ||
          entry.rfind("TERM=", 0) == 0 || entry.rfind("NO_COLOR=", 0) == 0)
        continue;
      strings_.push_back(entry);
    }
    strings_.push_back("LANG=C.UTF-8");
    strings_.push_back("TERM=xterm-256color");
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// A pipe whose reading end a thread empties for as long as anybody writes to it.
class Drain {
 public:
  Drain() {
    if (pipe2(fds_, O_CLOEXEC) != 0) std::abort();
    reader_ = std::thread([fd = fds_[0]] {
      static char buffer[1 << 16];
      while (read(fd, buffer, sizeof buffer) > 0) {
      }
    });
  }
  ~Drain() {
    close(fds_[1]);
    reader_.join();
    close(fds_[0]);
  }
  int WriteEnd() const { return fds_[1]; }

 private:
  int fds_[2] = {-1, -1};
  std::thread reader_;
};

struct Command {
  const char* label;
  std::vector<std::string> words;
  std::vector<double> aloneMs, aloneCpuMs, rssKb, stormMs, stormCpuMs;
};

class Runner {
 public:
  Runner(char** envp, int out) : envp_(envp) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions_, out, 1);
    posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
  }
  ~Runner() { posix_spawn_file_actions_destroy(&actions_); }

  pid_t Start(const Command& c) { return Start(c.words, actions_); }

  pid_t Start(const std::vector<std::string>& words, const posix_spawn_file_actions_t& actions) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp_) != 0) {
      std::fprintf(stderr, "cannot start %s\n", argv[0]);
      std::exit(2);
    }
    return child;
  }

  void Alone(Command& c) {
    const double start = NowMs();
    const pid_t child = Start(c);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    c.aloneMs.push_back(NowMs() - start);
    c.aloneCpuMs.push_back(CpuMs(usage));
    Check(c, status);
  }

  // The peak resident set of one run, through the launcher.
  void Memory(Command& c, int out) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, report[1], 2);
    std::vector<std::string> words{PEAK_MEMORY_PATH};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const pid_t child = Start(words, actions);
    posix_spawn_file_actions_destroy(&actions);
    close(report[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    Check(c, status);
    c.rssKb.push_back(std::atof(text.c_str()));
  }

  void Storm(Command& c, int size) {
    std::vector<pid_t> children;
    const double start = NowMs();
    for (int i = 0; i < size; ++i) children.push_back(Start(c));
    double cpu = 0;
    for (pid_t child : children) {
      int status = 0;
      rusage usage{};
      wait4(child, &status, 0, &usage);
      cpu += CpuMs(usage);
      Check(c, status);
    }
    c.stormMs.push_back(NowMs() - start);
    c.stormCpuMs.push_back(cpu);
  }

 private:
  static void Check(const Command& c, int status) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "%s ended with status %d\n", c.label, status);
      std::exit(2);
    }
  }
  char** envp_;
  posix_spawn_file_actions_t actions_;
};

std::string MessageText() {
  std::string text;
  for (int line = 1; line <= 15; ++line) {
    text += "Line " + std::to_string(line) +
            " of the notice: the canteen opens at eight and closes at half past two today.\r\n";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string boardPath = VORNBRD_PATH;
  if (argc > 2 && std::string(argv[1]) == "--board") {
    boardPath = argv[2];
    argc -= 2;
    argv += 2;
  }
  const int runs = argc > 1 ? std::atoi(argv[1]) : 301;
  const int storms = argc > 2 ? std::atoi(argv[2]) : 31;
  const int stormSize = argc > 3 ? std::atoi(argv[3]) : 200;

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
    a.withMessageFile = n == 500;
    if (n == 500) a.text = MessageText();
    store.announcements.push_back(a);
  }
  WriteBoardStore(dir.path(), store);

  // The outputs, once, for cat and to check that every program does its job.
  const CapturedRun titles = RunCaptured(board, {"TITLES"});
  const CapturedRun message = RunCaptured(board, {"MESSAGE", "500"});
  const CapturedRun floor = RunCaptured(FLOOR_TITLES_PATH, {dir.File("VORNMSG.NDX")});
  if (titles.exitCode != 0 || titles.out.find("Current Announcement Titles") == std::string::npos ||
      message.exitCode != 0 || message.out.find("Line 15 of the notice") == std::string::npos) {
    std::fprintf(stderr, "vornbrd did not show the store (exit %d and %d)\n", titles.exitCode, message.exitCode);
    return 2;
  }
  if (floor.exitCode != 0 || floor.out != titles.out) {
    std::fprintf(stderr, "floor_titles printed other bytes than vornbrd TITLES:\n%s", floor.out.c_str());
    return 2;
  }
  WriteWholeFile(dir.File("titles.txt"), titles.out);
  WriteWholeFile(dir.File("message.txt"), message.out);

  std::vector<Command> commands = {
      {"vornbrd TITLES", {board, "TITLES"}},
      {"cat (titles)", {"/bin/cat", dir.File("titles.txt")}},
      {"vornbrd MESSAGE 500", {board, "MESSAGE", "500"}},
      {"cat (message)", {"/bin/cat", dir.File("message.txt")}},
      {"floor_titles", {FLOOR_TITLES_PATH, dir.File("VORNMSG.NDX")}},
  };
  Command& titlesRun = commands[0];
  Command& catTitles = commands[1];
  Command& messageRun = commands[2];
  Command& catMessage = commands[3];
  Command& floorRun = commands[4];

  LoginEnvironment environment;
  Drain drain;
  Runner runner(environment.get(), drain.WriteEnd());
  for (int i = 0; i < 5; ++i)
    for (Command& c : commands) runner.Alone(c);  // warm the caches
  for (Command& c : commands) c.aloneMs.clear(), c.aloneCpuMs.clear();

  // Each round starts with another command, so that none is always first.
  const size_t k = commands.size();
  for (int r = 0; r < runs; ++r)
    for (size_t i = 0; i < k; ++i) runner.Alone(commands[(static_cast<size_t>(r) + i) % k]);
  for (int r = 0; r < 21; ++r)
    for (Command& c : commands) runner.Memory(c, drain.WriteEnd());
  for (int s = 0; s < storms; ++s)
    for (size_t i = 0; i < k; ++i) runner.Storm(commands[(static_cast<size_t>(s) + i) % k], stormSize);

  std::printf("Login displays on a store of 999 current announcements; standard input /dev/null,\n");
  std::printf("standard output a drained pipe; LANG=C.UTF-8, TERM=xterm-256color.\n");
  std::printf("TITLES prints %zu bytes, MESSAGE 500 %zu bytes. Board: %s\n\n", titles.out.size(), message.out.size(),
              boardPath.c_str());
  std::printf("%-22s %12s %12s %14s %14s %14s\n", "", "alone wall", "alone cpu", "max RSS", "storm wall",
              "storm cpu");
  std::printf("%-22s %12s %12s %14s %14s %14s\n", "(medians)", "ms", "ms", "KiB", "ms", "ms");
  for (const Command& c : commands) {
    std::printf("%-22s %12.3f %12.3f %14.0f %14.1f %14.1f\n", c.label, Median(c.aloneMs), Median(c.aloneCpuMs),
                Median(c.rssKb), Median(c.stormMs), Median(c.stormCpuMs));
  }
  std::printf("\n%d alone runs and %d storms of %d processes each.\n\n", runs, storms, stormSize);

  bool met = true;
  auto ratio = [&](const char* what, const std::vector<double>& a, const std::vector<double>& b, double target) {
    const double r = Median(a) / Median(b);
    if (target > 0) {
      const bool ok = r <= target;
      met = met && ok;
      std::printf("  %-40s %6.2f  (target at most %.2f) %s\n", what, r, target, ok ? "met" : "MISSED");
    } else {
      std::printf("  %-40s %6.2f\n", what, r);
    }
  };
  std::printf("Ratios of medians, wall time:\n");
  ratio("TITLES / cat, alone", titlesRun.aloneMs, catTitles.aloneMs, kTimeTarget);
  ratio("MESSAGE 500 / cat, alone", messageRun.aloneMs, catMessage.aloneMs, kTimeTarget);
  ratio("TITLES / cat, storm", titlesRun.stormMs, catTitles.stormMs, kTimeTarget);
  ratio("MESSAGE 500 / cat, storm", messageRun.stormMs, catMessage.stormMs, kTimeTarget);
  ratio("TITLES / floor_titles, alone", titlesRun.aloneMs, floorRun.aloneMs, 0);
  ratio("TITLES / floor_titles, storm", titlesRun.stormMs, floorRun.stormMs, 0);
  ratio("floor_titles / cat, alone", floorRun.aloneMs, catTitles.aloneMs, 0);
  std::printf("Medians of the ratios of neighbouring storms, wall time:\n");
  auto neighbours = [&](const char* what, const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) ratios.push_back(a[i] / b[i]);
    std::printf("  %-40s %6.2f\n", what, Median(ratios));
  };
  neighbours("TITLES / cat, storm", titlesRun.stormMs, catTitles.stormMs);
  neighbours("MESSAGE 500 / cat, storm", messageRun.stormMs, catMessage.stormMs);
  std::printf("Ratios of medians, CPU time:\n");
  ratio("TITLES / cat, alone", titlesRun.aloneCpuMs, catTitles.aloneCpuMs, 0);
  ratio("MESSAGE 500 / cat, alone", messageRun.aloneCpuMs, catMessage.aloneCpuMs, 0);
  ratio("TITLES / cat, storm", titlesRun.stormCpuMs, catTitles.stormCpuMs, 0);
  ratio("TITLES / floor_titles, alone", titlesRun.aloneCpuMs, floorRun.aloneCpuMs, 0);
  std::printf("Peak memory:\n");
  const double rssMiB = Median(titlesRun.rssKb) / 1024;
  const bool memoryMet = rssMiB <= kMemoryTargetMiB;
  met = met && memoryMet;
  std::printf("  %-40s %6.2f MiB (target at most %.2f) %s\n", "TITLES", rssMiB, kMemoryTargetMiB,
              memoryMet ? "met" : "MISSED");
  std::printf("  %-40s %6.2f MiB\n", "MESSAGE 500", Median(messageRun.rssKb) / 1024);
  std::printf("  %-40s %6.2f MiB\n", "cat", Median(catTitles.rssKb) / 1024);
  std::printf("  %-40s %6.2f MiB\n", "floor_titles", Median(floorRun.rssKb) / 1024);
  ratio("TITLES / cat", titlesRun.rssKb, catTitles.rssKb, 0);
  return met ? 0 : 1;
}
