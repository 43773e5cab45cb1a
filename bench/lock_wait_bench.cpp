// How much of a core a station uses while it waits for a record that another
// station holds locked: the screen's retry step rests in WaitForKey between tries. The
// console here waits as a real one does when no key comes: it sleeps.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "console/retry_policies.h"
#include "platform/env.h"
#include "platform/fake_console.h"
#include "platform/posix_files.h"
#include "store/board.h"
#include "store/index_record.h"
#include "store/scramble.h"
#include "store/settings_header.h"
#include "support/temp_dir.h"

namespace {

// WaitForKey counts each call in `waits`, sleeps for the requested time and reports that no key
// came, so the retry loop's pauses cost no CPU.
class SleepingConsole : public vorn::FakeConsole {
 public:
  int waits = 0;
  bool WaitForKey(int milliseconds) override {
    ++waits;
    // tv_nsec must stay below one second, so this holds for waits under 1000 ms; 250 ms becomes
    // 250000000 ns.
    timespec pause{0, milliseconds * 1000000L};
    nanosleep(&pause, nullptr);
    return false;
  }
};

// Turns a rusage time into seconds: 1 s and 500000 µs give 1.5.
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main() {
  using namespace vorn;
  constexpr int kHoldMilliseconds = 2000;
  testing::TempDir dir;
  PosixFileSystem files;
  SleepingConsole console;
  Env().files = &files;
  Env().console = &console;
  ScreenRetry onScreen;
  Board store(files, dir.path(), BuildScrambleKey(), onScreen);
  (void)store.Open();  // a new directory: no store yet
  // Settings and record 1 are written first so that the timed read finds an owner to check.
  if (!store.SaveSettings(store.settings()).ok()) return 1;
  if (!store.RewriteIndexRecord(1, IndexRecord{"owner", 1, 2, "title", ""}).ok()) return 1;

  int ready[2];
  if (pipe(ready) != 0) return 1;
  // The child acts as another station: its own file system object locks record 1's range and holds
  // it for kHoldMilliseconds.
  const pid_t holder = fork();
  if (holder == 0) {
    PosixFileSystem station;
    uint16_t h = 0;
    station.Open(store.IndexPath(), kOpenReadWriteDenyNone, h);
    station.Lock(h, 8 * kRecordSize, kRecordSize);
    char c = 'L';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    usleep(kHoldMilliseconds * 1000);
    station.Unlock(h, 8 * kRecordSize, kRecordSize);
    _exit(0);
  }
  char c = 0;
  // Waiting for the child's byte makes sure the lock is held before timing starts; otherwise the
  // read could finish at once.
  if (read(ready[0], &c, 1) != 1) return 1;

  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const double start = Now();
  IndexRecord record;
  (void)store.ReadIndexRecord(1, record);
  const double wall = Now() - start;
  getrusage(RUSAGE_SELF, &after);
  waitpid(holder, nullptr, 0);

  // User plus system time over the wall time of the read: 0.02 s CPU in 2.0 s is 1 %.
  const double cpu = Seconds(after.ru_utime) - Seconds(before.ru_utime) + Seconds(after.ru_stime) - Seconds(before.ru_stime);
  std::printf("waiting on a locked record: %.2f %% of a core (%.3f s CPU in %.3f s, %d retries; target under 5 %%)\n",
              100.0 * cpu / wall, cpu, wall, console.waits);
  std::printf("record read after the wait: %s\n", record.Owner == "owner" ? "yes" : "NO");
  return record.Owner == "owner" ? 0 : 1;
}
