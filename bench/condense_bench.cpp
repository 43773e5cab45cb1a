// The condense's own work on a full store: 999 announcements with every second one
// removed, so that 499 message files are deleted and 499 records and files move
// down. The pauses for the reader pass on the fake console's virtual clock, so what
// is timed is the record and file work and the drawing of the progress lines.
//
// It runs twice: with the store in the usual temporary directory (on disk, where
// each rename also waits for the directory to reach the disk) and, where the
// machine has one, in a memory file system (/dev/shm), which leaves the
// condense's own work.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "console/retry_policies.h"
#include "desk/desk.h"
#include "management/condense.h"
#include "platform/env.h"
#include "platform/fake_console.h"
#include "platform/posix_files.h"
#include "store/board.h"
#include "store/index_record.h"
#include "store/message_file.h"
#include "store/scramble.h"
#include "store/settings_header.h"
#include "support/temp_dir.h"

namespace {

using namespace vorn;

constexpr int kRecords = kMaxAnnouncements;
constexpr int kRuns = 5;
constexpr double kTargetMilliseconds = 100.0;

// A new store in `dir` with kRecords announcements, every second one removed.
void BuildStore(const std::string& dir) {
  NeverRetry once;
  Board store(Files(), dir, BuildScrambleKey(), once);
  (void)store.Open();  // a new directory: no store yet
  Settings settings = FirstRunSettings();
  settings.SelectedMessage = "999";
  if (!store.SaveSettings(settings).ok()) return;

  const std::string text = "A line of announcement text that fills a little of the message file.\r\n";
  for (int n = 1; n <= kRecords; ++n) {
    IndexRecord r;
    r.Owner = "SERVER/USER" + std::to_string(n % 37);
    r.FirstDay = 17000;
    r.LastDay = 17010;
    r.Title = "Announcement number " + std::to_string(n);
    if (n % 2 == 0) r.Title = MarkTitle(RemovedMark, r.Title);
    Announcement a;
    a.FullName = "Author " + std::to_string(n);
    a.OwnerId = r.Owner;
    a.Phone = "555-0100";
    a.FirstDayText = "7/20/2026";
    a.LastDayText = "7/30/2026";
    a.MessageTitle = "Announcement number " + std::to_string(n);
    a.SetText(text);
    int32_t number = 0;
    if (!store.AppendAnnouncement(r, a, number).ok()) return;
  }
  IndexRecord count;
  (void)store.ReadIndexRecord(0, count);
  count.LastDay = kRecords / 2;
  (void)store.RewriteIndexRecord(0, count);
}

// Condenses a freshly built store kRuns times; gives the median in milliseconds.
double MedianCondenseMilliseconds(long long& virtualMs, bool& ok) {
  std::vector<double> runs;
  for (int run = 0; run < kRuns; ++run) {
    testing::TempDir dir;
    BuildStore(dir.path());
    ScreenRetry onScreen;
    Board store(Files(), dir.path(), BuildScrambleKey(), onScreen);
    ok = ok && store.Open().ok();
    Session session;
    session.Interactive = true;
    ScreenStyle style;
    Desk desk{store, session, style};
    FakeConsole& console = static_cast<FakeConsole&>(Con());
    console.SetClock({});
    const auto start = std::chrono::steady_clock::now();
    CondenseStore(desk);
    const auto end = std::chrono::steady_clock::now();
    runs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    virtualMs = console.ElapsedMilliseconds();

    StoreCounts counts;
    ok = ok && store.ReadCounts(counts).ok() && counts.Records == (kRecords + 1) / 2 &&
         store.settings().SelectedMessage == "500";
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

}  // namespace

int main() {
  PosixFileSystem files;
  FakeConsole console;
  Env().files = &files;
  Env().console = &console;

  struct Place {
    const char* name;
    const char* tmpdir;  // nullptr: as the environment has it
  };
  std::vector<Place> places{{"temporary directory (disk)", nullptr}};
  struct stat st {};
  if (stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode)) places.push_back({"memory file system (/dev/shm)", "/dev/shm"});

  bool ok = true;
  for (const Place& place : places) {
    if (place.tmpdir) setenv("TMPDIR", place.tmpdir, 1);
    long long virtualMs = 0;
    const double median = MedianCondenseMilliseconds(virtualMs, ok);
    std::printf("condense of %d records, every second one removed, store in %s: median %.1f ms over %d runs%s\n",
                kRecords, place.name, median, kRuns, median < kTargetMilliseconds ? "" : " (over the 100 ms target)");
    std::printf("  reading pauses passed on the virtual clock: %lld ms\n", virtualMs);
  }
  if (!ok) {
    std::printf("condense_bench: the store was not condensed as expected\n");
    return 1;
  }
  return 0;
}
