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

#include "desk/desk_state.h"
#include "management/condense.h"
#include "platform/env.h"
#include "platform/fake_console.h"
#include "platform/posix_files.h"
#include "store/file_layer.h"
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
  if (Desk.IndexHandle != 0) CloseFile(Desk.IndexHandle);
  Desk = DeskState{};
  Desk.ScrambleKey = BuildScrambleKey();
  Desk.ProgramDir = dir;
  Desk.MessageBaseName = "/VORNMSG.";
  Desk.IndexPath = Desk.ProgramDir + "/VORNMSG.NDX";
  Desk.ParametersNotSet = true;
  Desk.LockingAvailable = true;
  Desk.Interactive = true;
  SetFirstRunDefaults();
  Desk.Settings.SelectedMessage = "999";
  WriteSettingsHeader();
  WriteCountRecordSettings();

  const std::string text = "A line of announcement text that fills a little of the message file.\r\n";
  for (int n = 1; n <= kRecords; ++n) {
    IndexRecord& r = Desk.CurrentRecord;
    r.Owner = "SERVER/USER" + std::to_string(n % 37);
    r.FirstDay = 17000;
    r.LastDay = 17010;
    r.Title = "Announcement number " + std::to_string(n);
    if (n % 2 == 0) r.Title = MarkTitle(RemovedMark, r.Title);
    r.Password.clear();
    WriteIndexRecord(n, r);
    Announcement& a = Desk.Current;
    a.FullName = "Author " + std::to_string(n);
    a.OwnerId = r.Owner;
    a.Phone = "555-0100";
    a.FirstDayText = "7/20/2026";
    a.LastDayText = "7/30/2026";
    a.MessageTitle = "Announcement number " + std::to_string(n);
    text.copy(a.MessageText.data(), text.size());
    a.TextLength = static_cast<int16_t>(text.size());
    WriteMessageFile(static_cast<int16_t>(n));
  }
  IndexRecord count;
  ReadIndexRecord(0, count);
  count.FirstDay = kRecords;
  count.LastDay = kRecords / 2;
  WriteIndexRecord(0, count);
}

// Condenses a freshly built store kRuns times; gives the median in milliseconds.
double MedianCondenseMilliseconds(long long& virtualMs, bool& ok) {
  std::vector<double> runs;
  for (int run = 0; run < kRuns; ++run) {
    testing::TempDir dir;
    BuildStore(dir.path());
    FakeConsole& console = static_cast<FakeConsole&>(Con());
    console.SetClock({});
    const auto start = std::chrono::steady_clock::now();
    CondenseStore();
    const auto end = std::chrono::steady_clock::now();
    runs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    virtualMs = console.ElapsedMilliseconds();

    IndexRecord count;
    ReadIndexRecord(0, count);
    ok = ok && count.FirstDay == (kRecords + 1) / 2 && Desk.Settings.SelectedMessage == "500";
    CloseFile(Desk.IndexHandle);
    Desk.IndexHandle = 0;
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
