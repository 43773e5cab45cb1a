// Error paths of the store, reached by failing chosen file calls: record calls are
// retried with their status letter, failed message file writes are reported, and no
// failure leaves a half-written file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos_errors.h"
#include "platform/faulty_files.h"
#include "store/index_record.h"
#include "store/message_file.h"
#include "store/settings_header.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;

TEST(FaultyFilesWrapper, FailsTheChosenCallsAndPassesTheRestOn) {
  testing::TempDir dir;
  PosixFileSystem real;
  FaultyFiles files(real);
  // With the second fault the fourth and fifth calls of any kind fail; the second open is the
  // fourth call, so both faults meet there.
  files.FailCall(FileCall::Open, 2, DosAccessDenied);
  files.FailCall(FileCall::Any, 4, DosGeneralFailure, 2);
  uint16_t h = 0;
  EXPECT_EQ(files.Create(dir.File("f"), h), DosOk);           // any: 1
  EXPECT_EQ(files.Close(h), DosOk);                           // any: 2
  EXPECT_EQ(files.Open(dir.File("f"), 0x40, h), DosOk);       // open: 1, any: 3
  EXPECT_EQ(files.Open(dir.File("f"), 0x40, h), DosAccessDenied);  // open: 2 (the open fault wins)
  // A refused open hands back handle 0 and not the handle of the earlier open.
  EXPECT_EQ(h, 0);
  EXPECT_EQ(files.Delete(dir.File("f")), DosGeneralFailure);  // any: 5, the second of two
  EXPECT_EQ(files.Delete(dir.File("f")), DosOk);
  EXPECT_EQ(files.Calls(FileCall::Open), 2);
  EXPECT_EQ(files.Calls(FileCall::Any), 6);
  // The second open met both faults but counts once, so two calls failed, not three.
  EXPECT_EQ(files.Failures(), 2);
}

// Store tests whose file calls all pass through faulty_, which forwards to the fixture's real
// files_ except for the calls a test chooses to fail.
class StoreFaults : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    UseFiles(faulty_);
    EscAtWait(1000);  // retries that would never end give up instead of hanging the test
  }
  // ESC is pressed at the nth wait from now.
  void EscAtWait(int n) {
    // Waits are counted again from zero, so n is counted from this call.
    console_.waits = 0;
    console_.onWait = [this, n](int wait) {
      // Every thousandth wait presses ESC as well, as a backstop for retries that never end.
      if (wait == n || wait % 1000 == 0) console_.AddKeys("\x1B");
    };
  }
  // The last three columns of row 25 hold the status, a letter and a decimal code, e.g. "R33" for
  // a lock violation at a record call.
  std::string Status() const { return console_.RowText(25, 77, 79); }
  std::vector<std::string> FilesInStore() const {
    std::vector<std::string> names;
    // Names are sorted, so a comparison does not depend on the directory's order.
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  FaultyFiles faulty_{files_};
};

// Each case fails one kind of call twice, so the store waits twice and succeeds on the third try,
// with the status still showing the last failure's letter and code.
TEST_F(StoreFaults, RecordCallsThatFailAreRetriedWithTheirLetterAndCode) {
  CreateStore();
  Post({.Owner = "first"});
  struct Case {
    const char* what;
    FileCall call;
    uint16_t code;
    std::function<vorn::Status()> run;
    const char* status;
  };
  IndexRecord r;
  const IndexRecord first{"first", 1, 1, "t", ""};
  const Case cases[] = {
      {"read fault", FileCall::Read, DosReadFault, [&] { return board().ReadIndexRecord(1, r); }, "R30"},
      {"seek before a read", FileCall::Seek, DosSeekError, [&] { return board().ReadIndexRecord(1, r); }, "R25"},
      {"lost lock on a write", FileCall::Write, DosWriteFault, [&] { return board().RewriteIndexRecord(1, first); },
       "R29"},
      {"lock", FileCall::Lock, DosGeneralFailure, [&] { return board().RewriteIndexRecord(1, first); }, "L31"},
      {"unlock", FileCall::Unlock, DosLockViolation, [&] { return board().RewriteIndexRecord(1, first); }, "U33"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console_.waits = 0;
    // Two failures of the case's call with the case's code; the third call of that kind passes.
    faulty_.FailCall(c.call, 1, c.code, 2);
    EXPECT_TRUE(c.run().ok());
    EXPECT_EQ(console_.waits, 2);
    EXPECT_EQ(Status(), c.status);
  }
  // The rewrites wrote record 1's own contents back, and no failed try left a change behind.
  EXPECT_EQ(ReadRecord(1).Owner, "first");
}

TEST_F(StoreFaults, RecordWriteOnAFullDiskIsAnErrorThatEscAbandons) {
  CreateStore();
  // -1 keeps every write failing, so only ESC ends the retries.
  faulty_.FailCall(FileCall::Write, 1, DosDiskFull, -1);
  EscAtWait(3);
  EXPECT_EQ(board().RewriteIndexRecord(1, {"owner", 1, 1, "title", ""}), vorn::Status::GaveUp(DosDiskFull));
  EXPECT_EQ(Status(), "R39");
  // 960 bytes is eight records of 120: the seven settings records and the count record, so no
  // record 1 was added.
  EXPECT_EQ(IndexBytes().size(), 960u);
}

TEST_F(StoreFaults, AShortWriteIsReportedAsAFullDisk) {
  // A file system that answers a write with fewer bytes and no error.
  struct ShortWrites : FaultyFiles {
    using FaultyFiles::FaultyFiles;
    uint16_t Write(uint16_t handle, const void* buffer, size_t count, size_t& done) override {
      // Any write over 10 bytes, such as a whole record, comes back short and with DosOk.
      return FaultyFiles::Write(handle, buffer, count > 10 ? 10 : count, done);
    }
  } shortWrites{files_};
  // The store is created before the short writes start, so only the rewrite meets them.
  CreateStore();
  UseFiles(shortWrites);
  EscAtWait(1);
  EXPECT_EQ(board().RewriteIndexRecord(1, {"owner", 1, 1, "title", ""}), vorn::Status::GaveUp(DosDiskFull));
  EXPECT_EQ(Status(), "R39");
  // shortWrites is destroyed at the end of the test body and TearDown runs after that, so the
  // store goes back to faulty_ first.
  UseFiles(faulty_);
}

TEST_F(StoreFaults, MessageFileReadFaultsShowTAndAreRetried) {
  CreateStore();
  const int16_t n = Post({.Title = "Retried", .Text = "Full text"});
  faulty_.FailCall(FileCall::Read, 1, DosReadFault, 2);
  // Current is emptied, so every field checked below comes from this load.
  desk().Current = Announcement{};
  desk().Store.LoadAnnouncement(n, desk().CurrentRecord, desk().Current);
  EXPECT_EQ(console_.waits, 2);
  EXPECT_EQ(Status(), "T30");
  EXPECT_EQ(desk().Current.MessageTitle, "Retried");
  EXPECT_EQ(std::string(desk().Current.MessageText.data(), 9), "Full text");

  // ESC gives up: a file not read to the end of its fields shows as not available.
  faulty_.FailCall(FileCall::Read, 1, DosReadFault, -1);
  EscAtWait(1);
  desk().Store.LoadAnnouncement(n, desk().CurrentRecord, desk().Current);
  // The first 45 characters of the text are compared with kNotAvailableText.
  EXPECT_EQ(std::string(desk().Current.MessageText.data(), 45), kNotAvailableText);
  EXPECT_EQ(desk().Current.MessageTitle, "Retried");  // from the index record
}

TEST_F(StoreFaults, FirstSaveOnAFileSystemWithoutLocksGoesOnWithoutThem) {
  // The failed lock probe shows the store a file system without locking, so later writes go on
  // without locks and without waits.
  faulty_.FailCall(FileCall::Lock, 1, DosFunctionNotSupported, -1);
  CreateStore();
  EXPECT_FALSE(desk().Store.LockingAvailable());
  EXPECT_EQ(console_.waits, 0);
  EXPECT_EQ(IndexBytes().size(), 960u);
  EXPECT_EQ(faulty_.Calls(FileCall::Lock), 1);  // only the probe
}

// Each case fails one call once, from creating the new message file to putting it in the old one's
// place. The change reports Failed with that code, without retries, and the old file and the
// directory listing stay as they were.
TEST_F(StoreFaults, FailedMessageFileWritesAreReportedAndKeepTheOldFile) {
  CreateStore();
  const int16_t n = Post({.Text = "old text"});
  const std::string before = MessageBytes(n);
  const std::vector<std::string> filesBefore = FilesInStore();
  struct Case {
    FileCall call;
    uint16_t code;
  };
  const Case cases[] = {
      {FileCall::CreateNew, DosAccessDenied}, {FileCall::Write, DosDiskFull}, {FileCall::Flush, DosWriteFault},
      {FileCall::Close, DosWriteFault},       {FileCall::ReplaceFile, DosAccessDenied},
  };
  Announcement changed = desk().Current;
  changed.SetText("new text");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    // Clearing first ensures that a fault from an earlier case cannot fire in this one.
    faulty_.ClearFaults();
    faulty_.FailCall(c.call, 1, c.code);
    EXPECT_EQ(board().ChangeAnnouncement(n, ReadRecord(n), changed), vorn::Status::Failed(c.code));
    EXPECT_EQ(MessageBytes(n), before);
    EXPECT_EQ(FilesInStore(), filesBefore);
  }
}

TEST_F(StoreFaults, RefusedCreationOfTheIndexFileIsReported) {
  faulty_.FailCall(FileCall::CreateNew, 1, DosAccessDenied);
  EXPECT_EQ(board().SaveSettings(board().settings()), vorn::Status::Failed(DosAccessDenied));
  // The refused index file leaves the board with no saved settings and creates no file.
  EXPECT_TRUE(board().ParametersNotSet());
  EXPECT_EQ(FilesInStore(), std::vector<std::string>{});
}

using StoreFaultsDeathTest = StoreFaults;

// The suite name ends in DeathTest, so gtest runs it before the other tests. EXPECT_EXIT runs its
// statement in a child process, so only the files it wrote reach the checks after it.
TEST_F(StoreFaultsDeathTest, AnEndRequestedWhileSavingWaitsUntilTheSaveIsDone) {
  // A file system on which the first write brings a request to end the program.
  struct EndOnFirstWrite : FaultyFiles {
    using FaultyFiles::FaultyFiles;
    bool requested = false;
    uint16_t Write(uint16_t handle, const void* buffer, size_t count, size_t& done) override {
      // The termination is requested once, in the middle of the save; the exit with code 7 only
      // comes after the save has finished.
      if (!requested) RequestTermination(7);
      requested = true;
      return FaultyFiles::Write(handle, buffer, count, done);
    }
  } ending{files_};
  UseFiles(ending);
  EXPECT_EXIT((void)board().SaveSettings(board().settings()), ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(IndexBytes().size(), 960u);  // all seven settings records and the count record

  Reopen();
  // The flag is set again here, so the post's first write also requests the end.
  ending.requested = false;
  EXPECT_EXIT(Post({.FullName = "Complete"}), ::testing::ExitedWithCode(7), "");
  UseFiles(faulty_);
  // The post ended with the program, yet its record and its count are both in the store.
  EXPECT_EQ(CountInStore(), 1);
  board().LoadAnnouncement(1, ReadRecord(1), desk().Current);
  EXPECT_EQ(desk().Current.FullName, "Complete");
}

}  // namespace
}  // namespace vorn
