// Error paths of the store, reached by failing chosen file calls: record calls are
// retried with their status letter, message file writes end the program, and no
// failure leaves a half-written file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desk/desk_state.h"
#include "platform/dos_errors.h"
#include "platform/faulty_files.h"
#include "store/file_layer.h"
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
  files.FailCall(FileCall::Open, 2, DosAccessDenied);
  files.FailCall(FileCall::Any, 4, DosGeneralFailure, 2);
  uint16_t h = 0;
  EXPECT_EQ(files.Create(dir.File("f"), h), DosOk);           // any: 1
  EXPECT_EQ(files.Close(h), DosOk);                           // any: 2
  EXPECT_EQ(files.Open(dir.File("f"), 0x40, h), DosOk);       // open: 1, any: 3
  EXPECT_EQ(files.Open(dir.File("f"), 0x40, h), DosAccessDenied);  // open: 2 (the open fault wins)
  EXPECT_EQ(h, 0);
  EXPECT_EQ(files.Delete(dir.File("f")), DosGeneralFailure);  // any: 5, the second of two
  EXPECT_EQ(files.Delete(dir.File("f")), DosOk);
  EXPECT_EQ(files.Calls(FileCall::Open), 2);
  EXPECT_EQ(files.Calls(FileCall::Any), 6);
  EXPECT_EQ(files.Failures(), 2);
}

class StoreFaults : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    Env().files = &faulty_;
    EscAtWait(1000);  // retries that would never end give up instead of hanging the test
  }
  // ESC is pressed at the nth wait from now.
  void EscAtWait(int n) {
    console_.waits = 0;
    console_.onWait = [this, n](int wait) {
      if (wait == n || wait % 1000 == 0) console_.AddKeys("\x1B");
    };
  }
  std::string Status() const { return console_.RowText(25, 77, 79); }
  std::vector<std::string> FilesInStore() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  FaultyFiles faulty_{files_};
};

TEST_F(StoreFaults, RecordCallsThatFailAreRetriedWithTheirLetterAndCode) {
  CreateStore();
  Post({.Owner = "first"});
  struct Case {
    const char* what;
    FileCall call;
    uint16_t code;
    std::function<void()> run;
    const char* status;
  };
  IndexRecord r;
  const Case cases[] = {
      {"read fault", FileCall::Read, DosReadFault, [&] { ReadIndexRecord(1, r); }, "R30"},
      {"seek before a read", FileCall::Seek, DosSeekError, [&] { ReadIndexRecord(1, r); }, "R25"},
      {"lost lock on a write", FileCall::Write, DosWriteFault, [&] { WriteIndexRecord(1, {"first", 1, 1, "t", ""}); }, "R29"},
      {"lock", FileCall::Lock, DosGeneralFailure, [&] { LockIndexRecord(1); }, "L31"},
      {"unlock", FileCall::Unlock, DosLockViolation, [&] { UnlockIndexRecord(1); }, "U33"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console_.waits = 0;
    faulty_.FailCall(c.call, 1, c.code, 2);
    c.run();
    EXPECT_EQ(LastDosError, DosOk);
    EXPECT_EQ(console_.waits, 2);
    EXPECT_EQ(Status(), c.status);
  }
  EXPECT_EQ(ReadRecord(1).Owner, "first");
}

TEST_F(StoreFaults, RecordWriteOnAFullDiskIsAnErrorThatEscAbandons) {
  CreateStore();
  faulty_.FailCall(FileCall::Write, 1, DosDiskFull, -1);
  EscAtWait(3);
  WriteIndexRecord(1, {"owner", 1, 1, "title", ""});
  EXPECT_EQ(LastDosError, DosDiskFull);
  EXPECT_EQ(Status(), "R39");
  EXPECT_EQ(IndexBytes().size(), 960u);
}

TEST_F(StoreFaults, AShortWriteIsReportedAsAFullDisk) {
  // A file system that answers a write with fewer bytes and no error.
  struct ShortWrites : FaultyFiles {
    using FaultyFiles::FaultyFiles;
    uint16_t Write(uint16_t handle, const void* buffer, size_t count, size_t& done) override {
      return FaultyFiles::Write(handle, buffer, count > 10 ? 10 : count, done);
    }
  } shortWrites{files_};
  CreateStore();
  Env().files = &shortWrites;
  EscAtWait(1);
  WriteIndexRecord(1, {"owner", 1, 1, "title", ""});
  EXPECT_EQ(LastDosError, DosDiskFull);
  EXPECT_EQ(Status(), "R39");
  Env().files = &faulty_;
}

TEST_F(StoreFaults, MessageFileReadFaultsShowTAndAreRetried) {
  CreateStore();
  const int16_t n = Post({.Title = "Retried", .Text = "Full text"});
  faulty_.FailCall(FileCall::Read, 1, DosReadFault, 2);
  Desk.Current = Announcement{};
  LoadAnnouncement(n);
  EXPECT_EQ(console_.waits, 2);
  EXPECT_EQ(Status(), "T30");
  EXPECT_EQ(Desk.Current.MessageTitle, "Retried");
  EXPECT_EQ(std::string(Desk.Current.MessageText.data(), 9), "Full text");

  // ESC gives up: a file not read to the end of its fields shows as not available.
  faulty_.FailCall(FileCall::Read, 1, DosReadFault, -1);
  EscAtWait(1);
  LoadAnnouncement(n);
  EXPECT_EQ(std::string(Desk.Current.MessageText.data(), 45), kNotAvailableText);
  EXPECT_EQ(Desk.Current.MessageTitle, "Retried");  // from the index record
}

TEST_F(StoreFaults, FirstSaveOnAFileSystemWithoutLocksGoesOnWithoutThem) {
  faulty_.FailCall(FileCall::Lock, 1, DosFunctionNotSupported, -1);
  CreateStore();
  EXPECT_FALSE(Desk.LockingAvailable);
  EXPECT_EQ(console_.waits, 0);
  EXPECT_EQ(IndexBytes().size(), 960u);
  EXPECT_EQ(faulty_.Calls(FileCall::Lock), 1);  // only the probe
}

using StoreFaultsDeathTest = StoreFaults;

TEST_F(StoreFaultsDeathTest, FailedMessageFileWritesEndTheProgramAndKeepTheOldFile) {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    faulty_.ClearFaults();
    faulty_.FailCall(c.call, 1, c.code);
    const std::string pattern = "DOS error " + std::to_string(c.code);
    EXPECT_EXIT(WriteMessageFile(n), ::testing::ExitedWithCode(c.code), pattern);
    EXPECT_EQ(MessageBytes(n), before);
    EXPECT_EQ(FilesInStore(), filesBefore);
  }
}

TEST_F(StoreFaultsDeathTest, AnEndRequestedWhileSavingWaitsUntilTheSaveIsDone) {
  // A file system on which the first write brings a request to end the program.
  struct EndOnFirstWrite : FaultyFiles {
    using FaultyFiles::FaultyFiles;
    bool requested = false;
    uint16_t Write(uint16_t handle, const void* buffer, size_t count, size_t& done) override {
      if (!requested) RequestTermination(7);
      requested = true;
      return FaultyFiles::Write(handle, buffer, count, done);
    }
  } ending{files_};
  Env().files = &ending;
  EXPECT_EXIT(WriteSettingsHeader(), ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(IndexBytes().size(), 840u);  // all seven settings records

  Desk.Current.FullName = "Complete";
  Desk.Current.TextLength = 0;
  EXPECT_EXIT(WriteMessageFile(1), ::testing::ExitedWithCode(7), "");
  Env().files = &faulty_;
  LoadAnnouncement(1);
  EXPECT_EQ(Desk.Current.FullName, "Complete");
}

TEST_F(StoreFaultsDeathTest, RefusedCreationOfTheIndexFileEndsTheProgram) {
  faulty_.FailCall(FileCall::CreateNew, 1, DosAccessDenied);
  EXPECT_EXIT(CreateStore(), ::testing::ExitedWithCode(DosAccessDenied), "DOS error 5");
}

}  // namespace
}  // namespace vorn
