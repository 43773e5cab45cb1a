// A store in a fresh temporary directory for one test: real files, a fake console,
// and the program-wide state reset. Today is Saturday 12/12/2026, 9:00, with the
// schedule of the first-run settings.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/env.h"
#include "platform/fake_console.h"
#include "platform/posix_files.h"
#include "store/calendar.h"
#include "store/index_record.h"
#include "support/temp_dir.h"

namespace vorn::testing {

// One announcement as a test posts it. The password is the one a user would type:
// it is stored upper-cased and scrambled; empty and NoPasswordAsked (08h) are
// stored as they are.
struct Posting {
  std::string Owner = "USER1";
  DayNumber FirstDay = 0;  // 0: today
  DayNumber LastDay = 0;   // 0: a week from today
  std::string Title = "Lunch on the roof";
  std::string Password;
  std::string Text = "Bring a chair.\r\n";
  std::string FullName = "Ann Author";
  std::string Phone = "555-0100";
};

// A fake console that lets a test act at every wait, such as between the retries
// of a record operation (release a lock, press ESC).
class WatchedConsole : public FakeConsole {
 public:
  std::function<void(int wait)> onWait;  // wait counts from 1
  int waits = 0;
  bool WaitForKey(int milliseconds) override {
    ++waits;
    if (onWait) onWait(waits);
    return FakeConsole::WaitForKey(milliseconds);
  }
};

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Saves the first-run settings as a first save does: the index file is created
  // with its settings and count record, and stays open as Desk.IndexHandle.
  void CreateStore();
  // Appends an announcement record and writes its message file, following the
  // append rule under the count record's lock; gives its number.
  int16_t Post(const Posting& posting = {});
  IndexRecord ReadRecord(int32_t n);
  uint16_t CountInStore();  // N of the count record on disk

  std::string Path(const std::string& name) const { return dir_.File(name); }
  std::string IndexBytes() const;             // the whole index file as it is on disk
  std::string MessageBytes(int16_t n) const;  // message file n as it is on disk

  TempDir dir_;
  PosixFileSystem files_;
  WatchedConsole console_;

 private:
  Platform saved_;
};

}  // namespace vorn::testing
