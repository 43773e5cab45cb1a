// What a user has been shown of a store, kept in a small file of their own: which
// announcements count as new, how the file survives damage, stays small, and is
// replaced without ever being half written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "desk/seen_state.h"
#include "platform/dos_errors.h"
#include "platform/faulty_files.h"
#include "platform/posix_files.h"
#include "store/digest.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

// An announcement cut down to the four values AnnouncementDigest is given, so a test can change
// one of them and get a different digest.
struct Posting {
  const char* owner;
  const char* title;
  DayNumber firstDay;
  const char* text;
};

// The arguments go in the order owner, title, first day, text; a digest depends only on these, not
// on where the announcement stands in the store.
std::string DigestOf(const Posting& p) { return AnnouncementDigest(p.owner, p.title, p.firstDay, p.text); }

// Owners, titles and first days all differ, so the three digests differ; kFire is later copied
// with another first day to show that such a change makes it new.
const Posting kLunch{"SRV/ANN", "Lunch on Friday", 16500, "Bring a chair.\r\n"};
const Posting kFire{"SRV/BOB", "Fire drill", 16501, "At ten.\r\n"};
const Posting kParking{"SRV/CAY", "Parking", 16502, "Lot B is closed.\r\n"};

// Sorted file names of a directory, used to count state files and to prove no temporary file is
// left. std::filesystem::directory_iterator throws if the directory does not exist, so call it
// only after a save has made it.
std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Only the permission bits are kept, so file-type bits do not spoil the comparison; a failed stat
// gives 0, which never equals the 0600 or 0700 the tests expect.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// Two empty store directories sit in a fresh temporary directory. The state directory lies under a
// home path there, but SetUp does not make it: the first save has to create it and its parents.
class SeenStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(StoreA());
    std::filesystem::create_directory(StoreB());
  }
  std::string StoreA() const { return dir_.File("boardA"); }
  std::string StoreB() const { return dir_.File("boardB"); }
  std::string StateDir() const { return dir_.File("home/.local/state/vornbrd"); }

  // The return code is checked against `expected`, yet the state is handed back whatever the code,
  // so tests can see what a failed load leaves to work with.
  SeenState Load(const std::string& store, uint16_t expected = DosOk) {
    SeenState state;
    EXPECT_EQ(LoadSeenState(files_, StateDir(), store, state), expected);
    return state;
  }
  // The one state file there is.
  std::string OnlyFile() {
    // When there is no file, an empty path is returned instead of indexing an empty vector, and
    // the failed count is already reported.
    const auto names = Names(StateDir());
    EXPECT_EQ(names.size(), 1u);
    return names.empty() ? std::string() : StateDir() + "/" + names[0];
  }

  TempDir dir_;
  PosixFileSystem files_;
};

// An absolute XDG_STATE_HOME wins, with a trailing slash dropped. An empty or relative one falls
// back to home plus .local/state/vornbrd, and extra slashes on home are dropped. "/" gives
// "/vornbrd", and with no absolute value at all the result is empty.
TEST(SeenStateDirectoryRule, FollowsXdgStateHomeThenTheHomeDirectory) {
  const struct {
    const char* xdg;
    const char* home;
    const char* directory;
  } cases[] = {
      {"/var/state/ann", "/home/ann", "/var/state/ann/vornbrd"},
      {"/var/state/ann/", "/home/ann", "/var/state/ann/vornbrd"},
      {"", "/home/ann", "/home/ann/.local/state/vornbrd"},
      {"relative/state", "/home/ann", "/home/ann/.local/state/vornbrd"},  // a relative value is ignored
      {"", "/home/ann//", "/home/ann/.local/state/vornbrd"},
      {"/", "/home/ann", "/vornbrd"},
      {"", "", ""},
      {"", "ann", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SeenStateDirectory(c.xdg, c.home), c.directory) << "'" << c.xdg << "' '" << c.home << "'";
}

// Nothing has been recorded on a first load, so indices 0, 1 and 2 all count as new. After they
// are recorded and saved, a fresh load counts none as new.
TEST_F(SeenStateTest, FirstRunShowsEverythingAndTheNextNothing) {
  const std::vector<std::string> current = {DigestOf(kLunch), DigestOf(kFire), DigestOf(kParking)};
  SeenState state = Load(StoreA());
  EXPECT_FALSE(state.Damaged);
  EXPECT_EQ(SelectNew(state, current), (std::vector<size_t>{0, 1, 2}));
  RecordShown(state, current);
  ASSERT_EQ(SaveSeenState(files_, state, current), DosOk);

  // The file and the directories made for it are the user's alone.
  const std::string file = OnlyFile();
  // The file is 0600, and each directory made for it, down to .local, is 0700.
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(ModeOf(StateDir()), 0700u);
  EXPECT_EQ(ModeOf(dir_.File("home/.local")), 0700u);

  state = Load(StoreA());
  EXPECT_TRUE(SelectNew(state, current).empty());
  EXPECT_EQ(state.Shown.size(), 3u);
}

// Parking now stands at position 0 but has the same digest, so it is not new. Moving the drill's
// first day from 16501 to 16508 changes its digest, which makes index 1 new. Coffee is index 2.
// The dropped lunch is simply absent.
TEST_F(SeenStateTest, OnlyAChangedOrAddedAnnouncementIsNewNotARenumberedOne) {
  SeenState state = Load(StoreA());
  RecordShown(state, {DigestOf(kLunch), DigestOf(kFire), DigestOf(kParking)});
  ASSERT_EQ(SaveSeenState(files_, state, {DigestOf(kLunch), DigestOf(kFire), DigestOf(kParking)}), DosOk);

  // A condense dropped the lunch and renumbered the rest; the fire drill moved to
  // another first day, and a new announcement came.
  Posting movedDrill = kFire;
  movedDrill.firstDay = 16508;
  const Posting coffee{"SRV/DAN", "Coffee machine", 16503, "Fixed.\r\n"};
  const std::vector<std::string> current = {DigestOf(kParking), DigestOf(movedDrill), DigestOf(coffee)};
  state = Load(StoreA());
  EXPECT_EQ(SelectNew(state, current), (std::vector<size_t>{1, 2}));
}

// A second store gets a second file. The results show that a store is told by the directory a path
// resolves to, not by how the path is spelled: a symbolic link and "boardB/../boardA/." both find
// boardA's file.
TEST_F(SeenStateTest, EachStoreHasItsOwnFileAndALinkedNameIsTheSameStore) {
  const std::vector<std::string> current = {DigestOf(kLunch)};
  SeenState a = Load(StoreA());
  RecordShown(a, current);
  ASSERT_EQ(SaveSeenState(files_, a, current), DosOk);

  SeenState b = Load(StoreB());
  EXPECT_NE(b.FilePath, a.FilePath);
  EXPECT_EQ(SelectNew(b, current), (std::vector<size_t>{0}));
  RecordShown(b, current);
  ASSERT_EQ(SaveSeenState(files_, b, current), DosOk);
  EXPECT_EQ(Names(StateDir()).size(), 2u);

  // The same board reached through a symbolic link or a roundabout path.
  std::filesystem::create_directory_symlink(StoreA(), dir_.File("link"));
  for (const std::string& name : {dir_.File("link"), dir_.File("boardB/../boardA/.")}) {
    const SeenState again = Load(name);
    EXPECT_EQ(again.FilePath, a.FilePath) << name;
    EXPECT_TRUE(SelectNew(again, current).empty()) << name;
  }
}

// ParseSeenStateText has to refuse every prefix of a good text, from 0 bytes up to one byte short.
// A file therefore only counts once its end line is complete, so a half-written file can never
// pass as a shorter good one.
TEST(SeenStateText, EveryCutOrGarbledFileIsRefusedWhole) {
  const std::string key(64, 'a');
  const std::string good = SeenStateText(key, {DigestOf(kLunch), DigestOf(kFire)});
  std::set<std::string> shown;
  ASSERT_TRUE(ParseSeenStateText(good, key, shown));
  EXPECT_EQ(shown, (std::set<std::string>{DigestOf(kLunch), DigestOf(kFire)}));

  std::vector<std::pair<std::string, std::string>> damaged;
  for (size_t length = 0; length < good.size(); ++length)
    damaged.emplace_back("cut at " + std::to_string(length), good.substr(0, length));
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string bytes = good;
    bytes.replace(bytes.find(from), from.size(), to);
    return bytes;
  };
  // The first line carries a version, and its count must match exactly.
  damaged.emplace_back("another version", replaced("vornbrd seen 1", "vornbrd seen 2"));
  // Text written for another store's key, here 64 'f' characters, is refused when read with key
  // 'a'.
  damaged.emplace_back("another store", SeenStateText(std::string(64, 'f'), {DigestOf(kLunch)}));
  // The end line holds the number of digests, 2 here. It must match that number exactly, so one
  // higher, one lower or written with a leading zero is refused.
  damaged.emplace_back("count too high", replaced("end 2", "end 3"));
  damaged.emplace_back("count too low", replaced("end 2", "end 1"));
  damaged.emplace_back("count with a leading zero", replaced("end 2", "end 02"));
  damaged.emplace_back("a digest in capitals", replaced(DigestOf(kLunch).substr(0, 4), "ABCD"));
  damaged.emplace_back("a short digest", replaced(DigestOf(kLunch) + "\n", DigestOf(kLunch).substr(1) + "\n"));
  damaged.emplace_back("a line after the end", good + "junk\n");
  damaged.emplace_back("CR LF line ends", replaced("\n", "\r\n"));
  damaged.emplace_back("binary", std::string("\0\xff\x01\n\n", 5));
  for (const auto& [what, bytes] : damaged) {
    // `shown` is filled beforehand to prove that a refusal also empties it, rather than leaving a
    // partial or old set.
    shown = {"left over"};
    EXPECT_FALSE(ParseSeenStateText(bytes, key, shown)) << what;
    EXPECT_TRUE(shown.empty()) << what;
  }
}

TEST_F(SeenStateTest, DamagedFileShowsEverythingAndIsRebuilt) {
  const std::vector<std::string> current = {DigestOf(kLunch), DigestOf(kFire)};
  SeenState state = Load(StoreA());
  RecordShown(state, current);
  ASSERT_EQ(SaveSeenState(files_, state, current), DosOk);
  const std::string file = OnlyFile();
  const std::string good = ReadWholeFile(file);

  // good.size() - 30 ends inside the last digest line, because the end line "end 2\n" is only 6
  // bytes. The overlong case is kSeenStateMaxBytes + 10 newlines.
  const std::pair<const char*, std::string> damaged[] = {
      {"cut in a digest", good.substr(0, good.size() - 30)},
      {"cut before its end line", good.substr(0, good.find("end "))},
      {"empty", ""},
      {"another store's", SeenStateText(std::string(64, 'f'), {DigestOf(kLunch)})},
      {"far too long", std::string(kSeenStateMaxBytes + 10, '\n')},
  };
  // Each damaged file loads as Damaged with both announcements new.
  for (const auto& [what, bytes] : damaged) {
    WriteWholeFile(file, bytes);
    SeenState read = Load(StoreA());
    EXPECT_TRUE(read.Damaged) << what;
    EXPECT_EQ(SelectNew(read, current), (std::vector<size_t>{0, 1})) << what;
    // Saved even with nothing shown, the file is written again in good order.
    ASSERT_EQ(SaveSeenState(files_, read, current), DosOk) << what;
    EXPECT_FALSE(Load(StoreA()).Damaged) << what;
    // The rewritten file holds only this store's key and no digests. The damaged contents are not
    // carried over, even where a prefix of them was good.
    EXPECT_EQ(ReadWholeFile(file), SeenStateText(read.StoreKey, {})) << what;
  }
}

// With 300 digests the file is 15 + 71 + 300 × 65 + 8 = 19594 bytes: each digest takes a 65-byte
// line, and "end 300\n" takes 8.
TEST_F(SeenStateTest, SavingKeepsOnlyAnnouncementsStillInTheStore) {
  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i)
    many.push_back(AnnouncementDigest("SRV/ANN", "Note " + std::to_string(i), static_cast<DayNumber>(16000 + i), ""));
  SeenState state = Load(StoreA());
  RecordShown(state, many);
  ASSERT_EQ(SaveSeenState(files_, state, many), DosOk);
  const std::string file = OnlyFile();
  EXPECT_EQ(ReadWholeFile(file).size(), 15u + 71u + 300u * 65u + 8u);

  // Most of them are gone from the store: the file forgets them.
  const std::vector<std::string> left = {many[7], many[150], many[299]};
  // The reloaded state still holds all 300 digests, but saving against three current ones writes
  // only those three: 15 + 71 + 195 + 6 = 287 bytes, where "end 3\n" is 6. A shrinking set is
  // written even though nothing was newly shown.
  state = Load(StoreA());
  ASSERT_EQ(SaveSeenState(files_, state, left), DosOk);
  EXPECT_EQ(ReadWholeFile(file), SeenStateText(state.StoreKey, {left.begin(), left.end()}));
  EXPECT_EQ(ReadWholeFile(file).size(), 15u + 71u + 3u * 65u + 6u);
}

// FaultyFiles wraps the real files and counts calls. Saving with nothing shown makes neither the
// directory nor a file. Showing the same digest again after a reload changes nothing, so only one
// temporary file is ever created.
TEST_F(SeenStateTest, NothingIsWrittenWhenNothingChanged) {
  const std::vector<std::string> current = {DigestOf(kLunch)};
  FaultyFiles counted(files_);
  SeenState state;
  ASSERT_EQ(LoadSeenState(counted, StateDir(), StoreA(), state), DosOk);
  EXPECT_EQ(SaveSeenState(counted, state, current), DosOk);  // nothing shown: no file yet
  EXPECT_FALSE(std::filesystem::exists(StateDir()));
  RecordShown(state, current);
  ASSERT_EQ(SaveSeenState(counted, state, current), DosOk);
  ASSERT_EQ(LoadSeenState(counted, StateDir(), StoreA(), state), DosOk);
  RecordShown(state, current);  // shown again
  EXPECT_EQ(SaveSeenState(counted, state, current), DosOk);
  EXPECT_EQ(counted.Calls(FileCall::CreateTemporary), 1);
}

// Each case fails one kind of call in the save's sequence of create temporary, write, flush, close
// and replace, and the save returns that call's code. The old file keeps its bytes, and it is the
// only name left in the state directory.
TEST_F(SeenStateTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const std::vector<std::string> first = {DigestOf(kLunch)};
  const std::vector<std::string> both = {DigestOf(kLunch), DigestOf(kFire)};
  SeenState state = Load(StoreA());
  RecordShown(state, first);
  ASSERT_EQ(SaveSeenState(files_, state, first), DosOk);
  const std::string file = OnlyFile();
  const std::string before = ReadWholeFile(file);

  const struct {
    FileCall call;
    uint16_t code;
  } cases[] = {
      {FileCall::CreateTemporary, DosAccessDenied}, {FileCall::Write, DosDiskFull},
      {FileCall::Flush, DosWriteFault},             {FileCall::Close, DosWriteFault},
      {FileCall::ReplaceFile, DosAccessDenied},
  };
  for (const auto& c : cases) {
    // A fresh FaultyFiles for each case, so no failure set by an earlier case is still active.
    PosixFileSystem inner;
    FaultyFiles faulty(inner);
    SeenState next;
    ASSERT_EQ(LoadSeenState(faulty, StateDir(), StoreA(), next), DosOk);
    RecordShown(next, both);
    faulty.FailCall(c.call, 1, c.code);
    EXPECT_EQ(SaveSeenState(faulty, next, both), c.code) << static_cast<int>(c.call);
    EXPECT_EQ(Names(StateDir()).size(), 1u) << static_cast<int>(c.call);
    EXPECT_EQ(ReadWholeFile(file), before) << static_cast<int>(c.call);
  }
}

TEST_F(SeenStateTest, AStateDirectoryThatCannotBeWrittenIsReportedAndEverythingStaysNew) {
  const std::vector<std::string> current = {DigestOf(kLunch)};
  // A plain file where a directory of the state path should be.
  WriteWholeFile(dir_.File("plain"), "x");
  // An empty home gives plain/vornbrd, a path under a regular file.
  const std::string blocked = SeenStateDirectory(dir_.File("plain"), "");
  SeenState state;
  // A state file that cannot be found under such a path loads as none at all, with every
  // announcement new. Only the save reports DosPathNotFound.
  EXPECT_EQ(LoadSeenState(files_, blocked, StoreA(), state), DosOk);
  EXPECT_EQ(SelectNew(state, current).size(), 1u);
  RecordShown(state, current);
  EXPECT_EQ(SaveSeenState(files_, state, current), DosPathNotFound);

  // No directory could be told at all (neither variable usable).
  EXPECT_EQ(LoadSeenState(files_, SeenStateDirectory("", ""), StoreA(), state), DosPathNotFound);
  EXPECT_EQ(SelectNew(state, current).size(), 1u);
  RecordShown(state, current);
  EXPECT_EQ(SaveSeenState(files_, state, current), DosPathNotFound);

  // Making the directory is refused.
  FaultyFiles faulty(files_);
  faulty.FailCall(FileCall::MakePrivateDirectory, 1, DosAccessDenied);
  ASSERT_EQ(LoadSeenState(faulty, StateDir(), StoreA(), state), DosOk);
  RecordShown(state, current);
  EXPECT_EQ(SaveSeenState(faulty, state, current), DosAccessDenied);

  // A directory stands where the file should be: it cannot be read or replaced.
  ASSERT_EQ(LoadSeenState(files_, StateDir(), StoreA(), state), DosOk);
  // A directory standing at the state file's path makes both the load and the save fail with
  // DosAccessDenied.
  std::filesystem::create_directories(state.FilePath);
  EXPECT_EQ(LoadSeenState(files_, StateDir(), StoreA(), state), DosAccessDenied);
  EXPECT_EQ(SelectNew(state, current).size(), 1u);
  RecordShown(state, current);
  EXPECT_EQ(SaveSeenState(files_, state, current), DosAccessDenied);
  // The only name left is that directory, so the failed save left no temporary file behind.
  EXPECT_EQ(Names(StateDir()).size(), 1u);  // the directory only, no temporary file
}

}  // namespace
}  // namespace vorn
