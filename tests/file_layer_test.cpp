// The shared-file layer on real files: the code each call answers, the outputs
// left after failures, and the read-ahead buffer.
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

class FileLayer : public testing::BoardTest {
 protected:
  // One read-ahead buffer serves every buffered open in a test. The last test shows that a new
  // buffered open starts it empty, so leftovers of an earlier file never show.
  ReadAheadBuffer readAhead_;
  uint16_t code = 0;  // the answer of the last call
  // Writes the contents first so the open can succeed, then opens read-only through the read-ahead
  // buffer when buffered, else read-write. Both modes deny nobody, so a second station can open
  // the same file.
  uint16_t OpenFile(const std::string& name, const std::string& contents, bool buffered = false) {
    WriteWholeFile(Path(name), contents);
    uint16_t h = 0;
    if (buffered) code = OpenSharedBuffered(files_, readAhead_, h, Path(name), kOpenReadDenyNone);
    else code = OpenShared(files_, h, Path(name), kOpenReadWriteDenyNone);
    EXPECT_EQ(code, DosOk);
    EXPECT_NE(h, 0);
    return h;
  }
};

// The handle starts at 77 so the test proves a failed open writes zero into it rather than leaving
// it alone.
TEST_F(FileLayer, OpeningAMissingFileGivesHandleZeroAndError2) {
  uint16_t h = 77;
  code = OpenShared(files_, h, Path("VORNMSG.NDX"), kOpenReadWriteDenyNone);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(code, DosFileNotFound);
  h = 77;
  code = OpenSharedBuffered(files_, readAhead_, h, Path("VORNMSG.001"), kOpenReadDenyNone);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(code, DosFileNotFound);
}

TEST_F(FileLayer, NamesOver79CharactersAreRefusedWithError3) {
  // The filler is 79 less the directory length and one joining character, so the full path is
  // exactly 79, as the ASSERT confirms; one more character makes 80.
  const std::string name79 = Path(std::string(79 - dir_.path().size() - 1, 'n'));
  const std::string name80 = name79 + "x";
  ASSERT_EQ(name79.size(), 79u);
  // The 80-character file really exists, so error 3 comes from the length check and not from a
  // missing file; the final read shows delete and rename left it alone.
  WriteWholeFile(name80, "exists");
  uint16_t h = 0;
  code = OpenShared(files_, h, name80, kOpenReadDenyNone);
  EXPECT_EQ(code, DosPathNotFound);
  EXPECT_EQ(h, 0);
  code = CreateFile(files_, h, name80);
  EXPECT_EQ(code, DosPathNotFound);
  code = DeleteFile(files_, name80);
  EXPECT_EQ(code, DosPathNotFound);
  code = RenameFile(files_, name80, name79);
  EXPECT_EQ(code, DosPathNotFound);
  EXPECT_EQ(ReadWholeFile(name80), "exists");

  code = CreateFile(files_, h, name79);
  EXPECT_EQ(code, DosOk);
  code = CloseFile(files_, h);
  EXPECT_EQ(code, DosOk);
}

TEST_F(FileLayer, SeekReadAndWriteReportWhatTheyDid) {
  const uint16_t h = OpenFile("data", std::string(1080, 'a'));
  // Position is in and out: it carries the offset in and the absolute result back. Mode 0 counts
  // from the start, 2 from the end, 1 from the current position.
  int32_t position = 960;
  code = SeekFile(files_, h, 0, position);
  EXPECT_EQ(code, DosOk);
  EXPECT_EQ(position, 960);
  std::string buffer;
  code = ReadBytes(files_, h, 120, buffer);
  EXPECT_EQ(code, DosOk);
  EXPECT_EQ(buffer, std::string(120, 'a'));
  code = ReadBytes(files_, h, 120, buffer);  // at the end of the file: no error, nothing read
  EXPECT_EQ(code, DosOk);
  EXPECT_EQ(buffer, "");

  // From the end of 1080 bytes, -4 lands at 1076; writing 8 bytes grows the file to 1084, which a
  // zero move from the current position reports.
  position = -4;
  code = SeekFile(files_, h, 2, position);
  EXPECT_EQ(position, 1076);
  code = WriteBytes(files_, h, 8, "12345678");
  EXPECT_EQ(code, DosOk);
  position = 0;
  code = SeekFile(files_, h, 1, position);
  EXPECT_EQ(position, 1084);

  position = -1;
  code = SeekFile(files_, h, 0, position);
  EXPECT_EQ(code, DosSeekError);
  EXPECT_EQ(position, -1);  // unchanged after a failure
  code = ReadBytes(files_, 4000, 10, buffer);
  EXPECT_EQ(code, DosInvalidHandle);
  EXPECT_EQ(buffer, "");
  code = CloseFile(files_, h);
  // Bytes 1070 to 1075 are the old a's, then the 8 written bytes end the file.
  EXPECT_EQ(ReadWholeFile(Path("data")).substr(1070), std::string(6, 'a') + "12345678");
}

TEST_F(FileLayer, ReadBytesTakesAtMost255AndWriteBytesNoMoreThanTheBufferHolds) {
  // A read of 400 yields 255 bytes. A write of 10 from a 3-byte string writes only those 3, so the
  // file starts abc then the old a's.
  const uint16_t h = OpenFile("data", std::string(600, 'a'));
  std::string buffer;
  code = ReadBytes(files_, h, 400, buffer);
  EXPECT_EQ(buffer.size(), 255u);
  int32_t position = 0;
  code = SeekFile(files_, h, 0, position);
  code = WriteBytes(files_, h, 10, "abc");
  EXPECT_EQ(code, DosOk);
  code = CloseFile(files_, h);
  EXPECT_EQ(ReadWholeFile(Path("data")).substr(0, 4), "abca");
}

TEST_F(FileLayer, BufferedBlocksContinueWhereTheLastStoppedAndEndWithError1) {
  std::string contents;
  for (int i = 0; i < 600; ++i) contents.push_back(static_cast<char>('A' + i % 26));
  const uint16_t h = OpenFile("msg", contents, true);
  std::string got;
  // Holds the largest piece, 300. The pieces 4 + 250 + 300 + 43 take 597 of 600 bytes, leaving the
  // 3 that the short read finds.
  char block[300];
  // Pieces that cross the 256-byte refills.
  for (uint16_t want : {4, 250, 300, 43}) {
    uint16_t count = want;
    code = ReadBufferedBlock(files_, readAhead_, h, block, count);
    EXPECT_EQ(code, DosOk);
    EXPECT_EQ(count, want);
    got.append(block, count);
  }
  uint16_t count = 4;  // 3 bytes left
  code = ReadBufferedBlock(files_, readAhead_, h, block, count);
  EXPECT_EQ(count, 3);
  // A short read still hands back what it got but answers code 1, and a read past the end gives
  // count 0 with that code.
  EXPECT_EQ(code, DosFunctionNotSupported);
  got.append(block, count);
  EXPECT_EQ(got, contents);
  count = 4;
  code = ReadBufferedBlock(files_, readAhead_, h, block, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(code, DosFunctionNotSupported);
  code = CloseFile(files_, h);

  // Opening another file buffered starts with an empty buffer.
  const uint16_t other = OpenFile("other", "xyz", true);
  count = 3;
  code = ReadBufferedBlock(files_, readAhead_, other, block, count);
  EXPECT_EQ(std::string(block, count), "xyz");
  code = CloseFile(files_, other);
}

// A separate PosixFileSystem plays another station. Locks on the range conflict both ways: theirs
// fails while ours holds, and ours fails once theirs holds.
TEST_F(FileLayer, ASecondInstancesLockOfTheSameRangeFailsUntilUnlocked) {
  const uint16_t h = OpenFile("VORNMSG.NDX", std::string(1200, ' '));
  PosixFileSystem station;
  uint16_t theirs = 0;
  ASSERT_EQ(station.Open(Path("VORNMSG.NDX"), kOpenReadWriteDenyNone, theirs), DosOk);
  code = LockRange(files_, h, 840, 120);
  EXPECT_EQ(code, DosOk);
  EXPECT_EQ(station.Lock(theirs, 840, 120), DosLockViolation);
  code = UnlockRange(files_, h, 840, 120);
  EXPECT_EQ(code, DosOk);
  EXPECT_EQ(station.Lock(theirs, 840, 120), DosOk);
  code = LockRange(files_, h, 840, 120);
  EXPECT_EQ(code, DosLockViolation);
  code = CloseFile(files_, h);
}

TEST_F(FileLayer, BlockHelpersCreateWriteReadRenameAndDelete) {
  uint16_t h = 0;
  code = CreateFile(files_, h, Path("out.txt"));
  ASSERT_EQ(code, DosOk);
  const std::string text(5000, 'q');
  // 5000 bytes go in one call, far past the 255 a ReadBytes call takes. Reading asks for 6000, and
  // done reports the 5000 actually there.
  code = WriteBlock(files_, h, text.data(), static_cast<uint16_t>(text.size()));
  EXPECT_EQ(code, DosOk);
  code = CloseFile(files_, h);

  code = OpenShared(files_, h, Path("out.txt"), kOpenReadDenyNone);
  std::string back(6000, '\0');
  uint16_t done = 0;
  code = ReadBlock(files_, h, back.data(), 6000, done);
  EXPECT_EQ(code, DosOk);
  EXPECT_EQ(done, 5000);
  code = CloseFile(files_, h);

  WriteWholeFile(Path("taken.txt"), "keep");
  // Renaming onto an existing name is refused and leaves that file's contents unchanged.
  code = RenameFile(files_, Path("out.txt"), Path("taken.txt"));
  EXPECT_EQ(code, DosAccessDenied);
  EXPECT_EQ(ReadWholeFile(Path("taken.txt")), "keep");
  code = RenameFile(files_, Path("out.txt"), Path("free.txt"));
  EXPECT_EQ(code, DosOk);
  code = DeleteFile(files_, Path("free.txt"));
  EXPECT_EQ(code, DosOk);
  code = DeleteFile(files_, Path("free.txt"));
  EXPECT_EQ(code, DosFileNotFound);
  // Unlike CreateFile, CreateNewFile refuses an existing name and leaves the handle zero.
  code = CreateNewFile(files_, h, Path("taken.txt"));
  EXPECT_EQ(code, DosFileExists);
  EXPECT_EQ(h, 0);
}

}  // namespace
}  // namespace vorn
