// vornbrd CONDENSE where nobody watches (cron): every failure goes to standard
// error with the system's reason, the exit code says that something failed, no
// record is dropped whose message file stayed, and a record that another station
// keeps locked is waited for five minutes at most.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/board_program.h"
#include "console/retry_policies.h"
#include "platform/faulty_files.h"
#include "support/fake_host.h"
#include "support/store_check.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;

class UnattendedCondense : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    Env().host = &host_;
    console_.SetKeyboardAttached(false);
    CreateStore();
    // Notes 1 to 4: note 2 removed, note 3 ended yesterday.
    for (int k = 1; k <= 4; ++k)
      Post({.Owner = "SRV/U" + std::to_string(k), .Title = "Note " + std::to_string(k),
            .Text = "Text of note " + std::to_string(k) + "\r\n"});
    IndexRecord second = ReadRecord(2);
    ASSERT_TRUE(board().MarkRemoved(2, second, second).ok());
    IndexRecord third = ReadRecord(3);
    third.LastDay = static_cast<DayNumber>(session_.Today.Number - 1);
    WriteRecord(3, third);
  }
  // Runs the board with CONDENSE on `files`; what it writes to standard error goes to `err`.
  int RunCondense(FileSystem& files, std::string& err) {
    Env().files = &files;
    ::testing::internal::CaptureStderr();
    const int code = RunBoard(dir_.path(), {"CONDENSE"});
    err = ::testing::internal::GetCapturedStderr();
    Env().files = &files_;
    return code;
  }
  testing::FakeHost host_;
};

TEST_F(UnattendedCondense, ARunWithoutFailuresSaysNothingOnStandardErrorAndEndsWithZero) {
  std::string err;
  EXPECT_EQ(RunCondense(files_, err), 0);
  EXPECT_EQ(err, "");
  Reopen();
  EXPECT_EQ(CountInStore(), 2);  // notes 1 and 4
}

TEST_F(UnattendedCondense, AFileThatCannotBeDeletedKeepsItsRecordAndTheRunSaysWhyAndFails) {
  const struct {
    const char* what;
    uint16_t code;
    const char* reason;
  } cases[] = {
      {"permission", DosAccessDenied, "Permission denied"},
      {"I/O error", DosGeneralFailure, "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    FaultyFiles faulty(files_);
    faulty.FailCall(FileCall::Delete, 1, c.code, 2);  // neither removed record's message file can be deleted
    std::string err;
    EXPECT_EQ(RunCondense(faulty, err), c.code);
    EXPECT_EQ(err, "vornwire: cannot delete " + MessageFileName(2) + ": " + c.reason + "\n" +
                       "vornwire: cannot delete " + MessageFileName(3) + ": " + c.reason + "\n");
    // Both removed records stay with their files; nothing is lost or doubled.
    const testing::StoreState found = testing::Inspect(dir_.path());
    EXPECT_EQ(found.problems, std::vector<std::string>{});
    EXPECT_EQ(found.marked, 2);
    EXPECT_EQ(found.live.size(), 2u);
    EXPECT_TRUE(files_.Exists(MessageFileName(2)));
    EXPECT_TRUE(files_.Exists(MessageFileName(3)));
  }
}

TEST_F(UnattendedCondense, AUserWhoCannotWriteTheDirectoryChangesNoRecordAndIsToldWhy) {
  const std::string before = IndexBytes();
  // Everyone may read the directory and write the index file; this user may not
  // make, rename or delete files in the directory.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) chmod(entry.path().c_str(), 0666);
  const bool root = geteuid() == 0;
  chmod(dir_.path().c_str(), root ? 0755 : 0555);
  int errPipe[2];
  ASSERT_EQ(pipe(errPipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(errPipe[0]);
    dup2(errPipe[1], 2);
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    PosixFileSystem files;
    Env().files = &files;
    _exit(RunBoard(dir_.path(), {"CONDENSE"}));
  }
  close(errPipe[1]);
  std::string err;
  char buffer[512];
  for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(n));
  close(errPipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(dir_.path().c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), DosAccessDenied);
  EXPECT_EQ(err, "vornwire: cannot write " + board().JournalPath() + ": Permission denied\n");
  // The purge marked note 3 (the index file may be written); nothing was dropped,
  // and every message file is where it was.
  Reopen();
  EXPECT_EQ(CountInStore(), 4);
  EXPECT_EQ(ReadRecord(3).Title, "\x08Note 3");
  for (int16_t n = 1; n <= 4; ++n) EXPECT_TRUE(files_.Exists(MessageFileName(n))) << n;
  EXPECT_NE(IndexBytes(), before);
}

TEST_F(UnattendedCondense, ARecordThatStaysLockedIsWaitedForFiveMinutesThenTheRunEndsWithCode33) {
  // Another station holds note 3 locked and never lets go.
  PosixFileSystem station;
  uint16_t handle = 0;
  ASSERT_EQ(station.Open(board().IndexPath(), kOpenReadWriteDenyNone, handle), DosOk);
  ASSERT_EQ(station.Lock(handle, static_cast<uint32_t>(RecordOffset(3)), kRecordSize), DosOk);
  const std::string before = IndexBytes();

  std::string err;
  EXPECT_EQ(RunCondense(files_, err), DosLockViolation);
  EXPECT_EQ(err, "vornwire: cannot read record 3: Locked by another station\n"
                 "vornwire: the store was not condensed: gave up waiting: Locked by another station\n");
  EXPECT_GE(console_.ElapsedMilliseconds(), kUnattendedWaitMilliseconds);
  EXPECT_LT(console_.ElapsedMilliseconds(), kUnattendedWaitMilliseconds + 1000);
  EXPECT_EQ(IndexBytes(), before);  // nothing condensed
  (void)station.Close(handle);
}

}  // namespace
}  // namespace vorn
