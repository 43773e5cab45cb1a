// Stores in fresh temporary directories for one test each. BoardTest: real files
// reached only through the store library, with no console and no session; a failed
// call gives up at once. StoreTest: the same with a fake console, a session and a
// desk around the board, whose failed calls retry as the full-screen program's do.
// Today is Saturday 12/12/2026, 9:00, with the schedule of the first-run settings.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "console/retry_policies.h"
#include "desk/desk.h"
#include "platform/env.h"
#include "platform/fake_console.h"
#include "platform/posix_files.h"
#include "store/board.h"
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

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The store is reached through `files` from now on (a file system that fails
  // chosen calls, say): the board is opened anew on it.
  virtual void UseFiles(FileSystem& files);
  // Opens the store again, as the next program to start would: settings and counts
  // as they are on disk.
  void Reopen() { OpenBoard(*storeFiles_); }
  // The store in `directory` from now on, opened (not yet saved when new).
  void UseDirectory(const std::string& directory);

  // Saves the first-run settings as a first save does: the index file is created
  // with its settings and count record.
  void CreateStore();
  // Appends an announcement through the store's append; gives its number.
  int16_t Post(const Posting& posting = {});
  IndexRecord ReadRecord(int32_t n);
  // Writes record n as it is, under its own lock (a test's way of setting up a
  // state: a mark, a damaged count).
  void WriteRecord(int32_t n, const IndexRecord& record);
  uint16_t CountInStore();  // N of the count record on disk

  std::string Path(const std::string& name) const { return dir_.File(name); }
  std::string IndexBytes() const;             // the whole index file as it is on disk
  std::string MessageBytes(int16_t n) const;  // message file n as it is on disk
  std::string MessageFileName(int32_t n) const { return vorn::MessageFileName(dir_.path(), n); }

  Board& board() { return *board_; }
  const Board& board() const { return *board_; }

  TempDir dir_;
  PosixFileSystem files_;
  DayNumber today_ = 0;

  // For the desk-level fixture: the policy boards are opened with, and what follows
  // the opening of a board and an append.
  virtual RetryPolicy& Policy() { return neverRetry_; }
  virtual void BoardOpened() {}
  virtual void Posted(int16_t /*n*/, const IndexRecord& /*record*/, const Announcement& /*a*/) {}
  void OpenBoard(FileSystem& files, bool open = true);
  std::string directory_;
  FileSystem* storeFiles_ = nullptr;

 private:
  NeverRetry neverRetry_;
  std::unique_ptr<Board> board_;
};

class StoreTest : public BoardTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void UseFiles(FileSystem& files) override;
  // Forgets everything as a new program does: a new session and screen style, and a
  // board for the store in `directory` on the program's file system, not yet opened
  // (start-up opens it).
  void StartAfresh(const std::string& directory);

  Desk& desk() { return *desk_; }
  const Desk& desk() const { return *desk_; }

  WatchedConsole console_;
  ScreenRetry retry_;
  Session session_;
  ScreenStyle style_;

 private:
  RetryPolicy& Policy() override { return retry_; }
  void BoardOpened() override;
  void Posted(int16_t n, const IndexRecord& record, const Announcement& a) override;
  Platform saved_;
  std::unique_ptr<Desk> desk_;
};

}  // namespace vorn::testing
