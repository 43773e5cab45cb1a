// The POSIX file services: old error codes, and byte-range locks that behave as the
// old shared-file services did between program instances. Two PosixFileSystem
// objects are two instances (two open file descriptions, as two stations have).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos_errors.h"
#include "platform/posix_files.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

// Each test gets a fresh fixture, so the 1000-byte file "data" is rewritten before every test, and
// no handle or lock carries over from one test to the next.
class PosixFiles : public ::testing::Test {
 protected:
  // Every range used below is measured against these 1000 bytes of 'a': for example, the lock at
  // 840 for 120 covers bytes 840 to 959, and the lock at 960 for 120 runs past the end of the
  // file.
  void SetUp() override { WriteWholeFile(dir_.File("data"), std::string(1000, 'a')); }
  // Read-write with no sharing denied is the default, so both instances can open the file
  // together. EXPECT rather than ASSERT lets a failed open still return h, which Open sets to 0 on
  // failure.
  uint16_t OpenData(PosixFileSystem& fs, uint8_t mode = kOpenReadWriteDenyNone) {
    uint16_t h = 0;
    EXPECT_EQ(fs.Open(dir_.File("data"), mode, h), DosOk);
    return h;
  }
  // Method 0 seeks from the start. Only Read's code is returned and Seek's is ignored, so a bad
  // position shows up only through the read. `out` receives just the `done` bytes actually read.
  static uint16_t ReadAt(PosixFileSystem& fs, uint16_t h, int64_t at, size_t count, std::string* out = nullptr) {
    int64_t pos = 0;
    fs.Seek(h, 0, at, pos);
    std::string buffer(count, '\0');
    size_t done = 0;
    const uint16_t code = fs.Read(h, buffer.data(), count, done);
    if (out) *out = buffer.substr(0, done);
    return code;
  }
  // Same seek-then-transfer pattern as ReadAt. Only Write's code reaches the caller.
  static uint16_t WriteAt(PosixFileSystem& fs, uint16_t h, int64_t at, const std::string& bytes) {
    int64_t pos = 0;
    fs.Seek(h, 0, at, pos);
    size_t done = 0;
    return fs.Write(h, bytes.data(), bytes.size(), done);
  }
  TempDir dir_;
  PosixFileSystem mine_, other_;
};

// h starts at 99 in every case, so each failing Open must itself store 0 rather than leave the
// handle untouched.
TEST_F(PosixFiles, FailedCallsAnswerWithTheOldErrorCodes) {
  // Results are unchecked. "sub" is a directory, and "readonly" has mode 0444 for the check after
  // the loop.
  mkdir(dir_.File("sub").c_str(), 0777);
  WriteWholeFile(dir_.File("readonly"), "x");
  chmod(dir_.File("readonly").c_str(), 0444);
  struct Case {
    const char* what;
    std::string path;
    uint8_t mode;
    uint16_t code;
  };
  const Case cases[] = {
      {"missing file", dir_.File("nothing"), kOpenReadDenyNone, DosFileNotFound},
      {"missing directory", dir_.File("nowhere/file"), kOpenReadDenyNone, DosFileNotFound},
      {"a file used as a directory", dir_.File("data/file"), kOpenReadDenyNone, DosPathNotFound},
      {"a directory", dir_.File("sub"), kOpenReadDenyNone, DosAccessDenied},
      {"a directory for writing", dir_.File("sub"), kOpenReadWriteDenyNone, DosAccessDenied},
      {"an empty name", "", kOpenReadDenyNone, DosFileNotFound},
      {"an embedded zero byte", dir_.File("data") + std::string(1, '\0') + "x", kOpenReadDenyNone, DosPathNotFound},
      {"an unknown access code", dir_.File("data"), 0x43, 12},
  };
  for (const Case& c : cases) {
    uint16_t h = 99;
    EXPECT_EQ(mine_.Open(c.path, c.mode, h), c.code) << c.what;
    EXPECT_EQ(h, 0) << c.what;
  }
  // With effective uid 0 the permission bits do not stop the open, so this case runs only for
  // other users.
  if (geteuid() != 0) {  // root may write anything
    uint16_t h = 99;
    EXPECT_EQ(mine_.Open(dir_.File("readonly"), kOpenReadWriteDenyNone, h), DosAccessDenied);
  }
}

// Handles are the instance's own numbers: 0 and 1 are refused even though the process has
// descriptors open with those numbers.
TEST_F(PosixFiles, UnknownHandlesAndWrongAccessAreRefused) {
  char byte = 0;
  size_t done = 0;
  int64_t pos = 0;
  EXPECT_EQ(mine_.Read(0, &byte, 1, done), DosInvalidHandle);  // standard input is no file of ours
  EXPECT_EQ(mine_.Write(1, &byte, 1, done), DosInvalidHandle);
  EXPECT_EQ(mine_.Seek(4000, 0, 0, pos), DosInvalidHandle);
  EXPECT_EQ(mine_.Lock(4000, 0, 1), DosInvalidHandle);
  EXPECT_EQ(mine_.Close(4000), DosInvalidHandle);

  const uint16_t h = OpenData(mine_, kOpenReadDenyNone);
  EXPECT_EQ(WriteAt(mine_, h, 0, "b"), DosAccessDenied);
  // Method 0 with offset -1 would land before the first byte.
  EXPECT_EQ(mine_.Seek(h, 0, -1, pos), DosSeekError);
  // Method 2 counts from the end: 1000 + (-10) = 990.
  EXPECT_EQ(mine_.Seek(h, 2, -10, pos), DosOk);
  EXPECT_EQ(pos, 990);
  EXPECT_EQ(mine_.Close(h), DosOk);
  // The first Close frees the handle, so the second Close finds nothing under that number.
  EXPECT_EQ(mine_.Close(h), DosInvalidHandle);
}

TEST_F(PosixFiles, LockHeldByAnotherInstanceRefusesLocksReadsAndWritesOfItsBytes) {
  const uint16_t theirs = OpenData(other_);
  const uint16_t ours = OpenData(mine_);
  ASSERT_EQ(other_.Lock(theirs, 840, 120), DosOk);

  // Locks cannot overlap: 959 is the last byte of the other instance's 840..959 range.
  EXPECT_EQ(mine_.Lock(ours, 840, 120), DosLockViolation);
  EXPECT_EQ(mine_.Lock(ours, 959, 1), DosLockViolation);  // any overlap
  // Both reads touch the locked range: 900..909 lies inside it, and 800..899 overlaps it from 840
  // on.
  EXPECT_EQ(ReadAt(mine_, ours, 900, 10), DosLockViolation);
  EXPECT_EQ(ReadAt(mine_, ours, 800, 100), DosLockViolation);
  EXPECT_EQ(WriteAt(mine_, ours, 950, "zz"), DosLockViolation);
  // Bytes beside the lock are free.
  std::string got;
  // 720 + 120 = 840, so this read ends on the byte just before the lock.
  EXPECT_EQ(ReadAt(mine_, ours, 720, 120, &got), DosOk);
  EXPECT_EQ(got, std::string(120, 'a'));
  EXPECT_EQ(WriteAt(mine_, ours, 960, "b"), DosOk);
  // The range 960..1079 starts right after the other lock and runs past the end of the file, and
  // it is still granted.
  EXPECT_EQ(mine_.Lock(ours, 960, 120), DosOk);

  ASSERT_EQ(other_.Unlock(theirs, 840, 120), DosOk);
  EXPECT_EQ(ReadAt(mine_, ours, 900, 10), DosOk);
  EXPECT_EQ(mine_.Lock(ours, 840, 120), DosOk);
}

TEST_F(PosixFiles, OwnTransfersNeverLoosenOwnLocks) {
  const uint16_t ours = OpenData(mine_);
  const uint16_t theirs = OpenData(other_);
  ASSERT_EQ(mine_.Lock(ours, 840, 120), DosOk);
  // Reads and writes through the locked range, inside it and across its edges.
  EXPECT_EQ(ReadAt(mine_, ours, 840, 120), DosOk);
  EXPECT_EQ(ReadAt(mine_, ours, 800, 200), DosOk);
  // These 140 bytes cover 830..969, crossing both edges of the own lock at 840..959.
  EXPECT_EQ(WriteAt(mine_, ours, 830, std::string(140, 'w')), DosOk);
  // A second handle of the same instance on the same file shares the lock.
  const uint16_t again = OpenData(mine_, kOpenReadDenyNone);
  EXPECT_EQ(ReadAt(mine_, again, 840, 120), DosOk);
  // Closing this second handle while `ours` stays open must not drop the lock, as the other
  // instance's refusals below show.
  EXPECT_EQ(mine_.Close(again), DosOk);
  // The lock is still whole for the other instance.
  EXPECT_EQ(other_.Lock(theirs, 840, 1), DosLockViolation);
  EXPECT_EQ(other_.Lock(theirs, 959, 1), DosLockViolation);
  EXPECT_EQ(ReadAt(other_, theirs, 900, 1), DosLockViolation);
  // Bytes 830..839 lie before the lock and now hold the 'w' bytes written above.
  EXPECT_EQ(ReadAt(other_, theirs, 830, 10), DosOk);  // the bytes written around it are readable
}

// The read-only handle must pass the lock because both handles belong to one instance, while the
// other instance is still refused.
TEST_F(PosixFiles, ReadsThroughAReadOnlyOpenPassLocksTakenThroughAReadWriteOpen) {
  const uint16_t readOnly = OpenData(mine_, kOpenReadDenyNone);  // first: a description of its own
  const uint16_t readWrite = OpenData(mine_);
  ASSERT_EQ(mine_.Lock(readWrite, 0, 120), DosOk);
  EXPECT_EQ(ReadAt(mine_, readOnly, 0, 120), DosOk);
  const uint16_t theirs = OpenData(other_);
  EXPECT_EQ(ReadAt(other_, theirs, 0, 120), DosLockViolation);
}

TEST_F(PosixFiles, UnlockFreesOnlyALockWithTheSameBounds) {
  const uint16_t ours = OpenData(mine_);
  const uint16_t theirs = OpenData(other_);
  ASSERT_EQ(mine_.Lock(ours, 0, 120), DosOk);
  // An instance may read through its own locked bytes but may not lock them a second time.
  EXPECT_EQ(mine_.Lock(ours, 60, 10), DosLockViolation);   // bytes already locked here
  EXPECT_EQ(mine_.Unlock(ours, 0, 60), DosLockViolation);  // half of the lock
  EXPECT_EQ(other_.Lock(theirs, 0, 1), DosLockViolation);  // still whole
  // No lock starts at 240, and the answer is still DosOk.
  EXPECT_EQ(mine_.Unlock(ours, 240, 120), DosOk);          // nothing held there: nothing to free
  EXPECT_EQ(mine_.Unlock(ours, 0, 120), DosOk);
  EXPECT_EQ(other_.Lock(theirs, 0, 120), DosOk);
}

TEST_F(PosixFiles, ClosingTheLastHandleReleasesItsLocks) {
  const uint16_t ours = OpenData(mine_);
  const uint16_t second = OpenData(mine_);
  const uint16_t theirs = OpenData(other_);
  ASSERT_EQ(mine_.Lock(ours, 0, 120), DosOk);
  // `ours`, which took the lock, is still open here, so the lock must stay.
  ASSERT_EQ(mine_.Close(second), DosOk);
  EXPECT_EQ(other_.Lock(theirs, 0, 120), DosLockViolation);
  // This closes the instance's last handle on the file, and the lock goes with it.
  ASSERT_EQ(mine_.Close(ours), DosOk);
  EXPECT_EQ(other_.Lock(theirs, 0, 120), DosOk);
}

TEST_F(PosixFiles, EachHandleKeepsItsOwnPosition) {
  const uint16_t first = OpenData(mine_);
  const uint16_t second = OpenData(mine_);
  int64_t pos = 0;
  ASSERT_EQ(mine_.Seek(first, 0, 100, pos), DosOk);
  size_t done = 0;
  char bytes[4];
  ASSERT_EQ(mine_.Read(second, bytes, 4, done), DosOk);
  // Method 1 with offset 0 reports the current position without moving it: `first` keeps 100
  // although `second` has read 4 bytes meanwhile.
  ASSERT_EQ(mine_.Seek(first, 1, 0, pos), DosOk);
  EXPECT_EQ(pos, 100);
  ASSERT_EQ(mine_.Seek(second, 1, 0, pos), DosOk);
  EXPECT_EQ(pos, 4);
}

TEST_F(PosixFiles, CreateEmptiesAndCreateNewRefusesAnExistingFile) {
  uint16_t h = 0;
  // Create on an existing file empties it, as the read of the whole file checks.
  ASSERT_EQ(mine_.Create(dir_.File("data"), h), DosOk);
  EXPECT_EQ(mine_.Close(h), DosOk);
  EXPECT_EQ(ReadWholeFile(dir_.File("data")), "");
  // CreateNew refuses the existing file and sets h to 0, as Open does on failure.
  EXPECT_EQ(mine_.CreateNew(dir_.File("data"), h), DosFileExists);
  EXPECT_EQ(h, 0);
  ASSERT_EQ(mine_.CreateNew(dir_.File("fresh"), h), DosOk);
  size_t done = 0;
  EXPECT_EQ(mine_.Write(h, "new", 3, done), DosOk);
  EXPECT_EQ(mine_.Flush(h), DosOk);
  EXPECT_EQ(mine_.Close(h), DosOk);
  EXPECT_EQ(ReadWholeFile(dir_.File("fresh")), "new");
}

TEST_F(PosixFiles, RenameNoReplaceKeepsAnExistingTargetAndReplaceFileOverwritesIt) {
  WriteWholeFile(dir_.File("old"), "old");
  WriteWholeFile(dir_.File("target"), "target");
  // An existing target is left as it was, and the answer is DosAccessDenied rather than
  // DosFileExists.
  EXPECT_EQ(mine_.RenameNoReplace(dir_.File("old"), dir_.File("target")), DosAccessDenied);
  EXPECT_EQ(ReadWholeFile(dir_.File("target")), "target");
  EXPECT_EQ(mine_.RenameNoReplace(dir_.File("old"), dir_.File("moved")), DosOk);
  EXPECT_FALSE(mine_.Exists(dir_.File("old")));
  EXPECT_EQ(ReadWholeFile(dir_.File("moved")), "old");
  // "old" was moved away above, so the source itself is missing.
  EXPECT_EQ(mine_.RenameNoReplace(dir_.File("old"), dir_.File("again")), DosFileNotFound);

  EXPECT_EQ(mine_.ReplaceFile(dir_.File("moved"), dir_.File("target")), DosOk);
  EXPECT_EQ(ReadWholeFile(dir_.File("target")), "old");
  EXPECT_EQ(mine_.Delete(dir_.File("target")), DosOk);
  EXPECT_EQ(mine_.Delete(dir_.File("target")), DosFileNotFound);
  EXPECT_EQ(mine_.MakeDirectory(dir_.File("d")), DosOk);
  // Making a directory that already exists answers DosAccessDenied.
  EXPECT_EQ(mine_.MakeDirectory(dir_.File("d")), DosAccessDenied);
}

TEST_F(PosixFiles, TemporaryFilesAndPrivateDirectoriesAreTheUsersAlone) {
  // Returns only the permission bits, or 0 when stat fails, so a missing path never matches an
  // expected mode.
  auto mode = [](const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 0777) : 0u;
  };
  // The mask is restored right after the creating calls, before the modes are checked.
  const mode_t oldMask = umask(0);  // nothing taken away: the modes come from the calls
  EXPECT_EQ(mine_.MakePrivateDirectory(dir_.File("private")), DosOk);
  EXPECT_EQ(mine_.MakePrivateDirectory(dir_.File("private")), DosAccessDenied);
  // A missing parent directory gives DosFileNotFound, not DosPathNotFound.
  EXPECT_EQ(mine_.MakePrivateDirectory(dir_.File("missing/private")), DosFileNotFound);
  uint16_t first = 0, second = 0;
  std::string firstPath, secondPath;
  ASSERT_EQ(mine_.CreateTemporary(dir_.File("private/state."), first, firstPath), DosOk);
  ASSERT_EQ(mine_.CreateTemporary(dir_.File("private/state."), second, secondPath), DosOk);
  umask(oldMask);
  EXPECT_EQ(mode(dir_.File("private")), 0700u);
  EXPECT_EQ(mode(firstPath), 0600u);
  EXPECT_NE(firstPath, secondPath);
  // rfind with position 0 returns 0 only when the path begins with the given prefix.
  EXPECT_EQ(firstPath.rfind(dir_.File("private/state."), 0), 0u);
  size_t done = 0;
  EXPECT_EQ(mine_.Write(first, "one", 3, done), DosOk);
  EXPECT_EQ(mine_.Close(first), DosOk);
  EXPECT_EQ(mine_.Close(second), DosOk);
  EXPECT_EQ(ReadWholeFile(firstPath), "one");
  uint16_t h = 0;
  std::string path;
  // On failure the handle is 0 and the path is empty, so a caller never sees a partial result.
  EXPECT_EQ(mine_.CreateTemporary(dir_.File("missing/state."), h, path), DosFileNotFound);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(path, "");
}

TEST_F(PosixFiles, CanonicalPathResolvesLinksDotsAndDoubleDots) {
  ASSERT_EQ(mine_.MakeDirectory(dir_.File("board")), DosOk);
  ASSERT_EQ(symlink(dir_.File("board").c_str(), dir_.File("link").c_str()), 0);
  std::string real;
  ASSERT_EQ(mine_.CanonicalPath(dir_.File("board"), real), DosOk);
  EXPECT_EQ(real[0], '/');
  // "link/../board" gives the same answer whether ".." is taken before or after following the
  // link, since both "link" and "board" lie in the test directory.
  for (const std::string& name : {dir_.File("link"), dir_.File("board/."), dir_.File("link/../board")}) {
    std::string canonical;
    EXPECT_EQ(mine_.CanonicalPath(name, canonical), DosOk) << name;
    EXPECT_EQ(canonical, real) << name;
  }
  // The value starts as "x", so the failing call must empty it.
  std::string none = "x";
  EXPECT_EQ(mine_.CanonicalPath(dir_.File("nothing"), none), DosFileNotFound);
  EXPECT_EQ(none, "");
}

}  // namespace
}  // namespace vorn
