// The web page and feed of a full board: 999 current announcements. Two boards:
// texts of a usual length (about 600 bytes) and every text at the full 4000 bytes,
// with accented letters and box drawing that become two and three UTF-8 bytes.
//
// First the renderer alone: the announcements given, rendered and the two files
// written (temporary name, flush to disk, rename). Then the whole of PUBLISH on a
// real store of those 999 announcements: the index file opened, every record read,
// every message file opened, read, unscrambled and its time taken, the pages
// rendered and written; in this process, and as the program itself
// (`vornbrd PUBLISH DIR`, process start included). The target is for the latter.
//
// Runs in the usual temporary directory (on disk, where each file waits for its
// flush) and, where the machine has one, in a memory file system (/dev/shm).
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "management/web_publication.h"
#include "management/web_publish.h"
#include "platform/env.h"
#include "platform/fake_console.h"
#include "platform/posix_files.h"
#include "platform/posix_host.h"
#include "store/board.h"
#include "store/digest.h"
#include "store/scramble.h"
#include "support/board_files.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace {

using namespace vorn;

constexpr int kAnnouncements = 999;
constexpr int kRuns = 9;
constexpr double kTargetMilliseconds = 100.0;

std::string Text(size_t length, int n) {
  const std::string paragraph =
      "The canteen on the second floor is closed for repairs from Monday; meals are served in room "
      "\x82t\x82 B until the work is done. \xC9\xCD\xCD\xBB Please bring your own cup. " +
      std::to_string(n) + "\r\n\r\n";
  std::string text;
  while (text.size() + paragraph.size() <= length) text += paragraph;
  text.append(length - text.size(), 'x');
  return text;
}

WebBoard GivenBoard(size_t textLength) {
  WebBoard board;
  board.BoardTitle = "Staff Notices";
  board.Company = "Harbour Mills Ltd";
  board.Today = 17005;
  for (int n = 1; n <= kAnnouncements; ++n) {
    WebAnnouncement a;
    a.Number = static_cast<int16_t>(n);
    a.Owner = "SERVER/USER" + std::to_string(n % 37);
    a.Title = "Announcement number " + std::to_string(n) + " & <more>";
    a.FirstDay = 17000;
    a.LastDay = 17010;
    a.FullName = "Author " + std::to_string(n);
    a.Phone = "555-0100";
    a.Text = Text(textLength, n);
    a.ModifiedAt = 1709720100 + n;
    a.Digest = AnnouncementDigest(a.Owner, a.Title, a.FirstDay, a.Text);
    board.Announcements.push_back(std::move(a));
  }
  return board;
}

struct Figures {
  double render = 0, write = 0, total = 0;
  double unchanged = 0;  // writing the same pages again over themselves
  size_t pageBytes = 0, feedBytes = 0;
  bool ok = true;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Figures Measure(const WebBoard& board) {
  PosixFileSystem files;
  std::vector<double> render, write, total, unchanged;
  Figures f;
  for (int run = 0; run < kRuns; ++run) {
    testing::TempDir dir;
    const auto start = std::chrono::steady_clock::now();
    const WebPages pages = RenderWebPages(board);
    const auto rendered = std::chrono::steady_clock::now();
    const WebWriteResult r = WriteWebPages(files, dir.path(), pages, "bench");
    const auto written = std::chrono::steady_clock::now();
    f.ok = f.ok && r.DosError == DosOk;
    f.pageBytes = pages.Page.size();
    f.feedBytes = pages.Feed.size();
    render.push_back(std::chrono::duration<double, std::milli>(rendered - start).count());
    write.push_back(std::chrono::duration<double, std::milli>(written - rendered).count());
    total.push_back(std::chrono::duration<double, std::milli>(written - start).count());
    const WebWriteResult again = WriteWebPages(files, dir.path(), pages, "bench");
    unchanged.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - written).count());
    f.ok = f.ok && again.DosError == DosOk;
  }
  f.render = Median(render);
  f.write = Median(write);
  f.total = Median(total);
  f.unchanged = Median(unchanged);
  return f;
}

// ---- The whole of PUBLISH on a real store ----

struct StoreFigures {
  double collect = 0;   // open the store, read every record and message file
  double inProcess = 0; // collect, render and write
  double program = 0;   // vornbrd PUBLISH DIR as a process
  double unchanged = 0; // the program again, over files that already hold the pages
  bool ok = true;
};

// A store of 999 announcements, all current today, each with its message file.
void WriteFullStore(const std::string& directory, size_t textLength, DayNumber today) {
  testing::BoardStore store;
  store.boardTitle = "Staff Notices";
  store.companyName = "Harbour Mills Ltd";
  for (int n = 1; n <= kAnnouncements; ++n) {
    testing::BoardAnnouncement a;
    a.title = "Announcement number " + std::to_string(n) + " & <more>";
    a.firstDay = static_cast<DayNumber>(today - 5);
    a.lastDay = static_cast<DayNumber>(today + 5);
    a.text = Text(textLength, n);
    a.owner = "SERVER/USER" + std::to_string(n % 37);
    store.announcements.push_back(std::move(a));
  }
  testing::WriteBoardStore(directory, store);
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

StoreFigures MeasureStore(size_t textLength, DayNumber today) {
  StoreFigures f;
  testing::TempDir store;
  WriteFullStore(store.path(), textLength, today);
  std::vector<double> collect, inProcess, program, unchanged;
  for (int run = 0; run < kRuns; ++run) {
    {
      NeverRetry retry;
      Board board(Files(), store.path(), BuildScrambleKey(), retry);
      const auto start = std::chrono::steady_clock::now();
      WebBoard web;
      f.ok = f.ok && board.Open().ok() && CollectWebBoard(board, today, {}, web).ok() &&
             web.Announcements.size() == static_cast<size_t>(kAnnouncements);
      collect.push_back(Since(start));
    }
    {
      testing::TempDir web;
      const auto start = std::chrono::steady_clock::now();
      f.ok = f.ok && RunPublish(store.path(), {"PUBLISH", web.path()}) == 0;
      inProcess.push_back(Since(start));
    }
    testing::TempDir web;
    auto start = std::chrono::steady_clock::now();
    testing::CapturedRun r = testing::RunCaptured(VORNBRD_PATH, {"PUBLISH", web.path()}, "", 30000,
                                                  {{"VORNBRD_DIR", store.path()}});
    program.push_back(Since(start));
    f.ok = f.ok && r.exitCode == 0;
    start = std::chrono::steady_clock::now();
    r = testing::RunCaptured(VORNBRD_PATH, {"PUBLISH", web.path()}, "", 30000, {{"VORNBRD_DIR", store.path()}});
    unchanged.push_back(Since(start));
    f.ok = f.ok && r.exitCode == 0;
  }
  f.collect = Median(collect);
  f.inProcess = Median(inProcess);
  f.program = Median(program);
  f.unchanged = Median(unchanged);
  return f;
}

}  // namespace

int main() {
  struct Place {
    const char* name;
    const char* tmpdir;  // nullptr: as the environment has it
  };
  std::vector<Place> places{{"temporary directory (disk)", nullptr}};
  struct stat st {};
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) places.push_back({"memory file system (/dev/shm)", "/dev/shm"});

  const struct {
    const char* name;
    size_t length;
  } boards[] = {{"texts of 600 bytes", 600}, {"texts of 4000 bytes", 4000}};

  bool ok = true;
  bool withinTarget = true;
  for (const auto& b : boards) {
    const WebBoard board = GivenBoard(b.length);
    for (const Place& place : places) {
      if (place.tmpdir) setenv("TMPDIR", place.tmpdir, 1);
      const Figures f = Measure(board);
      ok = ok && f.ok;
      withinTarget = withinTarget && f.total < kTargetMilliseconds;
      std::printf("%d announcements, %s, %s: render %.1f ms + write %.1f ms = %.1f ms (median of %d; page %zu KB, "
                  "feed %zu KB); the same files again, left alone: %.1f ms\n",
                  kAnnouncements, b.name, place.name, f.render, f.write, f.total, kRuns, f.pageBytes / 1024,
                  f.feedBytes / 1024, f.unchanged);
    }
    unsetenv("TMPDIR");
  }
  // The whole of PUBLISH reads the store with the platform's files, today's date from
  // a console clock set to this machine's date.
  PosixFileSystem files;
  FakeConsole console;
  PosixHost host;
  Env().files = &files;
  Env().console = &console;
  Env().host = &host;
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  console.SetClock({static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
                    static_cast<uint16_t>(local.tm_mday), 9, 0, 0, 0});
  const DayNumber today = testing::TodayByTheClock();
  for (const auto& b : boards) {
    for (const Place& place : places) {
      if (place.tmpdir) setenv("TMPDIR", place.tmpdir, 1);
      const StoreFigures f = MeasureStore(b.length, today);
      ok = ok && f.ok;
      withinTarget = withinTarget && f.program < kTargetMilliseconds;
      std::printf("PUBLISH of a store of %d announcements, %s, %s: reading the store %.1f ms; in this process "
                  "%.1f ms; vornbrd PUBLISH DIR %.1f ms, again over the same pages %.1f ms (medians of %d)\n",
                  kAnnouncements, b.name, place.name, f.collect, f.inProcess, f.program, f.unchanged, kRuns);
    }
    unsetenv("TMPDIR");
  }

  std::printf("target: under %.0f ms for the whole publication: %s\n", kTargetMilliseconds,
              withinTarget ? "met" : "NOT met");
  if (!ok) std::printf("a write failed\n");
  return ok ? 0 : 1;
}
