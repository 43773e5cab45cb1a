// The shared-file layer on real files: LastDosError after every call, the outputs
// left after failures, and the one read-ahead buffer.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos_errors.h"
#include "platform/files.h"
#include "store/file_layer.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

class FileLayer : public testing::StoreTest {
 protected:
  uint16_t OpenFile(const std::string& name, const std::string& contents, bool buffered = false) {
    WriteWholeFile(Path(name), contents);
    uint16_t h = 0;
    if (buffered) OpenSharedBuffered(h, Path(name), kOpenReadDenyNone);
    else OpenShared(h, Path(name), kOpenReadWriteDenyNone);
    EXPECT_EQ(LastDosError, DosOk);
    EXPECT_NE(h, 0);
    return h;
  }
};

TEST_F(FileLayer, OpeningAMissingFileGivesHandleZeroAndError2) {
  uint16_t h = 77;
  OpenShared(h, Path("VORNMSG.NDX"), kOpenReadWriteDenyNone);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(LastDosError, DosFileNotFound);
  h = 77;
  OpenSharedBuffered(h, Path("VORNMSG.001"), kOpenReadDenyNone);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(LastDosError, DosFileNotFound);
}

TEST_F(FileLayer, NamesOver79CharactersAreRefusedWithError3) {
  const std::string name79 = Path(std::string(79 - dir_.path().size() - 1, 'n'));
  const std::string name80 = name79 + "x";
  ASSERT_EQ(name79.size(), 79u);
  WriteWholeFile(name80, "exists");
  uint16_t h = 0;
  OpenShared(h, name80, kOpenReadDenyNone);
  EXPECT_EQ(LastDosError, DosPathNotFound);
  EXPECT_EQ(h, 0);
  CreateFile(h, name80);
  EXPECT_EQ(LastDosError, DosPathNotFound);
  DeleteFile(name80);
  EXPECT_EQ(LastDosError, DosPathNotFound);
  RenameFile(name80, name79);
  EXPECT_EQ(LastDosError, DosPathNotFound);
  EXPECT_EQ(ReadWholeFile(name80), "exists");

  CreateFile(h, name79);
  EXPECT_EQ(LastDosError, DosOk);
  CloseFile(h);
  EXPECT_EQ(LastDosError, DosOk);
}

TEST_F(FileLayer, SeekReadAndWriteReportWhatTheyDid) {
  const uint16_t h = OpenFile("data", std::string(1080, 'a'));
  int32_t position = 960;
  SeekFile(h, 0, position);
  EXPECT_EQ(LastDosError, DosOk);
  EXPECT_EQ(position, 960);
  std::string buffer;
  ReadBytes(h, 120, buffer);
  EXPECT_EQ(LastDosError, DosOk);
  EXPECT_EQ(buffer, std::string(120, 'a'));
  ReadBytes(h, 120, buffer);  // at the end of the file: no error, nothing read
  EXPECT_EQ(LastDosError, DosOk);
  EXPECT_EQ(buffer, "");

  position = -4;
  SeekFile(h, 2, position);
  EXPECT_EQ(position, 1076);
  WriteBytes(h, 8, "12345678");
  EXPECT_EQ(LastDosError, DosOk);
  position = 0;
  SeekFile(h, 1, position);
  EXPECT_EQ(position, 1084);

  position = -1;
  SeekFile(h, 0, position);
  EXPECT_EQ(LastDosError, DosSeekError);
  EXPECT_EQ(position, -1);  // unchanged after a failure
  ReadBytes(4000, 10, buffer);
  EXPECT_EQ(LastDosError, DosInvalidHandle);
  EXPECT_EQ(buffer, "");
  CloseFile(h);
  EXPECT_EQ(ReadWholeFile(Path("data")).substr(1070), std::string(6, 'a') + "12345678");
}

TEST_F(FileLayer, ReadBytesTakesAtMost255AndWriteBytesNoMoreThanTheBufferHolds) {
  const uint16_t h = OpenFile("data", std::string(600, 'a'));
  std::string buffer;
  ReadBytes(h, 400, buffer);
  EXPECT_EQ(buffer.size(), 255u);
  int32_t position = 0;
  SeekFile(h, 0, position);
  WriteBytes(h, 10, "abc");
  EXPECT_EQ(LastDosError, DosOk);
  CloseFile(h);
  EXPECT_EQ(ReadWholeFile(Path("data")).substr(0, 4), "abca");
}

TEST_F(FileLayer, BufferedBlocksContinueWhereTheLastStoppedAndEndWithError1) {
  std::string contents;
  for (int i = 0; i < 600; ++i) contents.push_back(static_cast<char>('A' + i % 26));
  const uint16_t h = OpenFile("msg", contents, true);
  std::string got;
  char block[300];
  // Pieces that cross the 256-byte refills.
  for (uint16_t want : {4, 250, 300, 43}) {
    uint16_t count = want;
    ReadBufferedBlock(h, block, count);
    EXPECT_EQ(LastDosError, DosOk);
    EXPECT_EQ(count, want);
    got.append(block, count);
  }
  uint16_t count = 4;  // 3 bytes left
  ReadBufferedBlock(h, block, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(LastDosError, DosFunctionNotSupported);
  got.append(block, count);
  EXPECT_EQ(got, contents);
  count = 4;
  ReadBufferedBlock(h, block, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(LastDosError, DosFunctionNotSupported);
  CloseFile(h);

  // Opening another file buffered starts with an empty buffer.
  const uint16_t other = OpenFile("other", "xyz", true);
  count = 3;
  ReadBufferedBlock(other, block, count);
  EXPECT_EQ(std::string(block, count), "xyz");
  CloseFile(other);
}

TEST_F(FileLayer, ASecondInstancesLockOfTheSameRangeFailsUntilUnlocked) {
  const uint16_t h = OpenFile("VORNMSG.NDX", std::string(1200, ' '));
  PosixFileSystem station;
  uint16_t theirs = 0;
  ASSERT_EQ(station.Open(Path("VORNMSG.NDX"), kOpenReadWriteDenyNone, theirs), DosOk);
  LockRange(h, 840, 120);
  EXPECT_EQ(LastDosError, DosOk);
  EXPECT_EQ(station.Lock(theirs, 840, 120), DosLockViolation);
  UnlockRange(h, 840, 120);
  EXPECT_EQ(LastDosError, DosOk);
  EXPECT_EQ(station.Lock(theirs, 840, 120), DosOk);
  LockRange(h, 840, 120);
  EXPECT_EQ(LastDosError, DosLockViolation);
  CloseFile(h);
}

TEST_F(FileLayer, BlockHelpersCreateWriteReadRenameAndDelete) {
  uint16_t h = 0;
  CreateFile(h, Path("out.txt"));
  ASSERT_EQ(LastDosError, DosOk);
  const std::string text(5000, 'q');
  WriteBlock(h, text.data(), static_cast<uint16_t>(text.size()));
  EXPECT_EQ(LastDosError, DosOk);
  CloseFile(h);

  OpenShared(h, Path("out.txt"), kOpenReadDenyNone);
  std::string back(6000, '\0');
  uint16_t done = 0;
  ReadBlock(h, back.data(), 6000, done);
  EXPECT_EQ(LastDosError, DosOk);
  EXPECT_EQ(done, 5000);
  CloseFile(h);

  WriteWholeFile(Path("taken.txt"), "keep");
  RenameFile(Path("out.txt"), Path("taken.txt"));
  EXPECT_EQ(LastDosError, DosAccessDenied);
  EXPECT_EQ(ReadWholeFile(Path("taken.txt")), "keep");
  RenameFile(Path("out.txt"), Path("free.txt"));
  EXPECT_EQ(LastDosError, DosOk);
  DeleteFile(Path("free.txt"));
  EXPECT_EQ(LastDosError, DosOk);
  DeleteFile(Path("free.txt"));
  EXPECT_EQ(LastDosError, DosFileNotFound);
  CreateNewFile(h, Path("taken.txt"));
  EXPECT_EQ(LastDosError, DosFileExists);
  EXPECT_EQ(h, 0);
}

}  // namespace
}  // namespace vorn
