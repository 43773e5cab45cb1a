// A store shared by a group: new files of the store take the group of its directory
// and the permission bits of its index file, whatever the creator's umask, so that
// one chgrp and chmod 2775 of the directory serve the whole group. Files the user
// names (exports, news sheets) keep the creator's own mode.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_errors.h"
#include "platform/posix_files.h"
#include "support/board_files.h"
#include "support/pty_harness.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::TempDir;

constexpr gid_t kNobodyGroup = 65534;
constexpr uid_t kNobody = 65534;

// A group other than the test's own that a directory may be given: any group for
// root (chown needs no membership), else one of the user's supplementary groups.
std::optional<gid_t> SecondGroup() {
  if (geteuid() == 0) return getegid() == 4242 ? 4243 : 4242;
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<size_t>(count > 0 ? count : 0));
  if (count > 0 && getgroups(count, groups.data()) == count)
    for (gid_t g : groups)
      if (g != getegid()) return g;
  return std::nullopt;
}

struct FileFacts {
  mode_t mode = 0;
  gid_t group = 0;
};

FileFacts Facts(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {07777, static_cast<gid_t>(-1)};
  return {static_cast<mode_t>(st.st_mode & 07777), st.st_gid};
}

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return text;
}

// Runs the test under a chosen umask and gives the old one back.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : saved_(umask(mask)) {}
  ~UmaskScope() { umask(saved_); }

 private:
  mode_t saved_;
};

class SharedStore : public ::testing::Test {
 protected:
  // A store directory `name` with the given mode (and group, when given), the sharing
  // set up as start-up sets it.
  void MakeStore(const std::string& name, mode_t mode, std::optional<gid_t> group = std::nullopt) {
    store_ = dir_.File(name);
    ASSERT_EQ(mkdir(store_.c_str(), 0700), 0);
    if (group) {
      ASSERT_EQ(chown(store_.c_str(), static_cast<uid_t>(-1), *group), 0);
    }
    ASSERT_EQ(chmod(store_.c_str(), mode), 0);  // after chown, which clears the set-group-ID bit
    files_.ShareNewFiles(store_ + "/VORNMSG.", Index());
  }
  std::string Index() const { return store_ + "/VORNMSG.NDX"; }
  std::string File(const std::string& name) const { return store_ + "/" + name; }
  void CreateNew(const std::string& path) {
    uint16_t h = 0;
    ASSERT_EQ(files_.CreateNew(path, h), DosOk) << path;
    files_.Close(h);
  }
  void Create(const std::string& path) {
    uint16_t h = 0;
    ASSERT_EQ(files_.Create(path, h), DosOk) << path;
    files_.Close(h);
  }

  TempDir dir_;
  std::string store_;
  PosixFileSystem files_;
};

TEST_F(SharedStore, NewFilesTakeTheIndexModeUnderAnyUmaskAndUserFilesKeepTheirOwn) {
  struct Case {
    mode_t umask;
    mode_t directory;
    mode_t firstIndex;  // made by the first save, before any model exists
    mode_t export_;     // a file the user names in the store's directory
  };
  const Case cases[] = {
      // A set-group-ID directory: the group gets what the owner has.
      {002, 02775, 0664, 0664},
      {022, 02775, 0664, 0644},
      {077, 02775, 0660, 0600},
      // Without the bit the first index is made as the umask says.
      {022, 0755, 0644, 0644},
      {077, 0700, 0600, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("umask " + Octal(c.umask) + ", directory " + Octal(c.directory));
    UmaskScope mask(c.umask);
    MakeStore("board" + Octal(c.umask) + Octal(c.directory), c.directory);  // each case on a store of its own

    CreateNew(Index());
    EXPECT_EQ(Octal(Facts(Index()).mode), Octal(c.firstIndex));
    // Once the index exists its bits are the model: message files, their temporary
    // files, and a converted index follow it, also after the administrator changes it.
    for (const mode_t model : {c.firstIndex, mode_t{0640}, mode_t{0666}}) {
      ASSERT_EQ(chmod(Index().c_str(), model), 0);
      CreateNew(File("VORNMSG.001.tmp0"));
      Create(File("VORNMSG.NEW"));
      EXPECT_EQ(Octal(Facts(File("VORNMSG.001.tmp0")).mode), Octal(model));
      EXPECT_EQ(Octal(Facts(File("VORNMSG.NEW")).mode), Octal(model));
      unlink(File("VORNMSG.001.tmp0").c_str());
      unlink(File("VORNMSG.NEW").c_str());
    }
    Create(File("news.doc"));
    EXPECT_EQ(Octal(Facts(File("news.doc")).mode), Octal(c.export_));
  }
}

TEST_F(SharedStore, AnExistingFileEmptiedByCreateKeepsItsModeAndGroup) {
  MakeStore("board", 02775);
  CreateNew(Index());
  ASSERT_EQ(chmod(Index().c_str(), 0664), 0);
  testing::WriteWholeFile(File("VORNMSG.NEW"), "old");
  ASSERT_EQ(chmod(File("VORNMSG.NEW").c_str(), 0600), 0);
  Create(File("VORNMSG.NEW"));
  EXPECT_EQ(Octal(Facts(File("VORNMSG.NEW")).mode), "0600");
  EXPECT_EQ(testing::ReadWholeFile(File("VORNMSG.NEW")), "");
}

TEST_F(SharedStore, NewFilesTakeTheGroupOfTheStoresDirectory) {
  const std::optional<gid_t> group = SecondGroup();
  if (!group) GTEST_SKIP() << "the user belongs to no second group, and only root may give a directory any group";
  struct Case {
    const char* what;
    mode_t directory;
  };
  // With the set-group-ID bit the kernel gives the group; without it the file system does.
  const Case cases[] = {{"set-group-ID directory", 02775}, {"plain group directory", 0775}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UmaskScope mask(077);
    MakeStore(Octal(c.directory), c.directory, group);
    CreateNew(Index());
    CreateNew(File("VORNMSG.001.tmp0"));
    EXPECT_EQ(Facts(Index()).group, *group);
    EXPECT_EQ(Facts(File("VORNMSG.001.tmp0")).group, *group);
  }
}

// Whether another user, a member of `group` only, may open `path` with `flags`.
bool OtherMemberMayOpen(const std::string& path, gid_t group, int flags) {
  const pid_t child = fork();
  if (child == 0) {
    const gid_t groups[] = {group};
    if (setgroups(1, groups) != 0 || setgid(kNobodyGroup) != 0 || setuid(kNobody) != 0) _exit(2);
    const int fd = open(path.c_str(), flags);
    _exit(fd >= 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(SharedStore, AnotherMemberOfTheGroupReadsAndWritesWhatAUserWithUmask077Made) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user of the group";
  const gid_t group = *SecondGroup();
  ASSERT_EQ(chmod(dir_.path().c_str(), 0711), 0);  // the other user may pass through
  struct Case {
    const char* what;
    bool shared;
    bool othersMayUse;
  };
  // Without the sharing, the same store is closed to the group: the fault this guards.
  const Case cases[] = {{"shared store", true, true}, {"store without sharing", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UmaskScope mask(077);
    MakeStore(c.shared ? "shared" : "unshared", 02775, group);
    if (!c.shared) files_.ShareNewFiles("", "");
    CreateNew(Index());
    CreateNew(File("VORNMSG.001"));
    EXPECT_EQ(OtherMemberMayOpen(Index(), group, O_RDWR), c.othersMayUse);
    EXPECT_EQ(OtherMemberMayOpen(File("VORNMSG.001"), group, O_RDONLY), c.othersMayUse);
  }
}

// The board program itself, run with its store in a group's directory under umask
// 077: the announcement it posts is the group's.
TEST(SharedStoreBoard, APostUnderUmask077LandsInTheGroupWithTheIndexMode) {
  TempDir dir;
  const std::string store = dir.File("store");
  ASSERT_EQ(mkdir(store.c_str(), 0700), 0);
  const std::optional<gid_t> group = SecondGroup();
  if (group) {
    ASSERT_EQ(chown(store.c_str(), static_cast<uid_t>(-1), *group), 0);
  }
  ASSERT_EQ(chmod(store.c_str(), 02770), 0);
  testing::BoardStore board;
  board.boardTitle = "Group Board";
  testing::WriteBoardStore(store, board);
  ASSERT_EQ(chmod((store + "/VORNMSG.NDX").c_str(), 0660), 0);
  const std::string program = dir.File("vornbrd");  // the program lies elsewhere
  ASSERT_TRUE(testing::CopyExecutable(VORNBRD_PATH, program));

  UmaskScope mask(077);
  testing::PtyProgram p(program, {.env = {{"VORNBRD_DIR", store}}});
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  p.Settle();
  p.Type("a");
  ASSERT_TRUE(p.WaitForTextAt(10, 3, " Enter your full name:"));
  p.Settle();
  p.Type("Ann Author\r555-0100\r\r\rShared\r");
  ASSERT_TRUE(p.WaitForTextAt(10, 22, "Press F10 when finished with the message."));
  p.Settle();
  p.Type("For the whole group.");
  p.Settle();
  p.Press(testing::TermKey::F10);
  ASSERT_TRUE(p.WaitForTextAt(36, 10, "Main Menu"));
  p.Settle();
  p.Type("q");
  ASSERT_TRUE(p.WaitForExit());

  const FileFacts message = Facts(store + "/VORNMSG.001");
  EXPECT_EQ(Octal(message.mode), "0660");
  EXPECT_EQ(message.group, Facts(store).group);
  EXPECT_FALSE(std::filesystem::exists(dir.File("VORNMSG.001")));  // not beside the program
}

}  // namespace
}  // namespace vorn
