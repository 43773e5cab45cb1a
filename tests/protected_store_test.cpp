// A protected store: the board installed set-group-ID to a group of its own (2755)
// and its store's directory closed to everybody but that group (2770). Users who are
// not in the group use the board through the program alone: every function works
// for them, no file of the store can be read or written past the program, and the
// program reads and writes nothing for a user that the user could not himself.
//
// The tests create a group and two users (a power user and an ordinary one) and run
// a set-group-ID copy of a board built with its store's directory fixed as those
// users. That needs root; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "desk/identity.h"
#include "platform/posix_host.h"
#include "support/board_files.h"
#include "support/pty_harness.h"
#include "support/run_as.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::PtyOptions;
using testing::PtyProgram;
using testing::RunAs;
using testing::TermKey;

const std::string kRoot = VORN_PROTECTED_TEST_ROOT;  // fixed in the board's build
const std::string kStore = kRoot + "/store";
const std::string kBoard = kRoot + "/bin/vornbrd";
const std::string kShared = kRoot + "/shared";  // only the board's group may write here
const std::string kSecret = kRoot + "/secret.txt";  // only the board's group may read this

struct Account {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string home;
  RunAs runAs() const { return {uid, gid}; }
};

bool RunTool(const std::string& program, const std::vector<std::string>& arguments) {
  return testing::RunCaptured(program, arguments, "", 30000).exitCode == 0;
}

struct FileFacts {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  bool exists = false;
};
FileFacts Facts(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777), true};
}
std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
  return text;
}

// The Gid line of /proc/<pid>/status: real, effective, saved and file-system group.
std::vector<gid_t> GroupsOf(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Gid:", 0) != 0) continue;
    std::istringstream words(line.substr(4));
    std::vector<gid_t> groups;
    gid_t g = 0;
    while (words >> g) groups.push_back(g);
    return groups;
  }
  return {};
}

// The owner of record n as stored (a counted text at the start of the record).
std::string StoredOwner(int n) {
  const std::string index = testing::ReadWholeFile(kStore + "/VORNMSG.NDX");
  const size_t at = static_cast<size_t>(n + 7) * 120;
  if (index.size() < at + 120) return "<none>";
  return index.substr(at + 1, static_cast<uint8_t>(index[at]));
}

// Keys go only to a screen that has been drawn whole.
void Press(PtyProgram& p, TermKey key, int times = 1) {
  for (int k = 0; k < times; ++k) {
    p.Settle();
    p.Press(key);
  }
}
void Type(PtyProgram& p, const std::string& text) {
  p.Settle();
  p.Type(text);
}
::testing::AssertionResult AtMainMenu(PtyProgram& p) { return p.WaitForTextAt(36, 10, "Main Menu", 10000); }
::testing::AssertionResult AtManagementMenu(PtyProgram& p) {
  return p.WaitForTextAt(33, 10, "Management Menu", 10000);
}

class ProtectedStore : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "a protected store needs root to set up its group, users and modes";
    for (const char* tool : {"/usr/sbin/groupadd", "/usr/sbin/useradd", "/usr/sbin/userdel", "/usr/sbin/groupdel"})
      if (access(tool, X_OK) != 0) GTEST_SKIP() << tool << " is not installed: no users can be made for the test";
    const std::string suffix = std::to_string(getpid());
    group_ = "vornb" + suffix;
    if (!RunTool("/usr/sbin/groupadd", {group_})) GTEST_SKIP() << "groupadd " << group_ << " failed";
    groupMade_ = true;
    group* g = getgrnam(group_.c_str());
    ASSERT_NE(g, nullptr);
    boardGroup_ = g->gr_gid;
    ASSERT_TRUE(MakeUser("vornp" + suffix, power_));
    ASSERT_TRUE(MakeUser("vornu" + suffix, plain_));

    std::error_code ignored;
    fs::remove_all(kRoot, ignored);
    ASSERT_EQ(mkdir(kRoot.c_str(), 0755), 0) << kRoot;
    ASSERT_EQ(chmod(kRoot.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((kRoot + "/bin").c_str(), 0755), 0);
    ASSERT_EQ(chmod((kRoot + "/bin").c_str(), 0755), 0);
    ASSERT_TRUE(testing::CopyExecutable(VORNBRD_FIXED_STORE_PATH, kBoard));
    ASSERT_EQ(chown(kBoard.c_str(), 0, boardGroup_), 0);
    ASSERT_EQ(chmod(kBoard.c_str(), 02755), 0);
    MakeDirectory(kStore, 02770);
    MakeDirectory(kShared, 02775);
    testing::WriteWholeFile(kSecret, "the group's secret\r\n");
    ASSERT_EQ(chown(kSecret.c_str(), 0, boardGroup_), 0);
    ASSERT_EQ(chmod(kSecret.c_str(), 0640), 0);
    for (Account* a : {&power_, &plain_}) {
      a->home = kRoot + "/home-" + a->name;
      ASSERT_EQ(mkdir(a->home.c_str(), 0700), 0);
      ASSERT_EQ(chown(a->home.c_str(), a->uid, a->gid), 0);
    }
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(kRoot, ignored);
    for (const Account* a : {&power_, &plain_})
      if (!a->name.empty()) {
        RunTool("/usr/sbin/userdel", {a->name});
        RunTool("/usr/sbin/groupdel", {a->name});
      }
    if (groupMade_) RunTool("/usr/sbin/groupdel", {group_});
  }

  bool MakeUser(const std::string& name, Account& account) {
    if (!RunTool("/usr/sbin/useradd", {"-M", "-U", "-d", kRoot + "/home-" + name, "-s", "/bin/sh", name})) return false;
    account.name = name;
    const passwd* entry = getpwnam(name.c_str());
    if (entry == nullptr) return false;
    account.uid = entry->pw_uid;
    account.gid = entry->pw_gid;
    return true;
  }

  void MakeDirectory(const std::string& path, mode_t mode) {
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(chown(path.c_str(), 0, boardGroup_), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }

  static std::string UserIdOf(const Account& a) { return MakeUserId(PosixHost().ServerName(kStore), a.name); }

  // The store as its administrator set it up: owned by the group, closed to others.
  // Record 1 is the ordinary user's, record 2 the power user's (a long text).
  void WriteStore() {
    const DayNumber today = testing::TodayByTheClock();
    testing::BoardStore store;
    store.boardTitle = "Protected Board";
    store.powerUserIds[0] = UserIdOf(power_);
    testing::BoardAnnouncement lunch;
    lunch.title = "Lunch on the roof";
    lunch.firstDay = static_cast<DayNumber>(today - 1);
    lunch.lastDay = static_cast<DayNumber>(today + 5);
    lunch.text = "Bring a chair.\r\n";
    lunch.owner = UserIdOf(plain_);
    testing::BoardAnnouncement notice = lunch;
    notice.title = "House rules";
    notice.owner = UserIdOf(power_);
    notice.text.clear();
    for (int i = 0; notice.text.size() < 3900; ++i) notice.text += "Rule " + std::to_string(i) + " keeps the kitchen tidy. ";
    store.announcements = {lunch, notice};
    testing::WriteBoardStore(kStore, store);
    for (const auto& entry : fs::directory_iterator(kStore)) {
      ASSERT_EQ(chown(entry.path().c_str(), 0, boardGroup_), 0);
      ASSERT_EQ(chmod(entry.path().c_str(), 0660), 0);
    }
  }

  PtyOptions As(const Account& a, PtyOptions options = {}) const {
    options.runAs = a.runAs();
    options.workingDirectory = a.home;
    options.env["HOME"] = a.home;
    return options;
  }
  testing::CapturedRun Captured(const Account& a, const std::vector<std::string>& arguments,
                             std::map<std::string, std::string> env = {}) const {
    const testing::RunAs user = a.runAs();
    env["HOME"] = a.home;
    return testing::RunCaptured(kBoard, arguments, a.home, 30000, env, &user);
  }

  std::string group_;
  bool groupMade_ = false;
  gid_t boardGroup_ = 0;
  Account power_, plain_;
};

TEST_F(ProtectedStore, LoginDisplaysWorkForAUserOutsideTheGroup) {
  WriteStore();
  const testing::CapturedRun titles = Captured(plain_, {"TITLES"});
  EXPECT_EQ(titles.exitCode, 0) << titles.err;
  EXPECT_NE(titles.out.find("Current Announcement Titles from the Protected Board"), std::string::npos) << titles.out;
  EXPECT_NE(titles.out.find("     Lunch on the roof"), std::string::npos);
  EXPECT_NE(titles.out.find("     House rules"), std::string::npos);
  const testing::CapturedRun message = Captured(plain_, {"MESSAGE", "1"});
  EXPECT_EQ(message.exitCode, 0) << message.err;
  EXPECT_NE(message.out.find("     Bring a chair."), std::string::npos) << message.out;
}

// A display without a keyboard prints only after the program's group has gone, and
// the process can be neither dumped nor traced meanwhile. Its output does not fit a
// small pipe, so it is still running, blocked in its printing, when it is looked at.
TEST_F(ProtectedStore, ADisplayPrintsWithTheUsersOwnGroupAloneAndCannotBeDumped) {
  WriteStore();
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  ASSERT_GE(fcntl(out[1], F_SETPIPE_SZ, 4096), 4096);
  const RunAs user = plain_.runAs();
  std::string homeVariable = "HOME=" + plain_.home;
  std::string path = "PATH=/usr/bin:/bin";
  char* envp[] = {homeVariable.data(), path.data(), nullptr};
  std::string program = kBoard, keyword = "MESSAGE", number = "2";
  char* argv[] = {program.data(), keyword.data(), number.data(), nullptr};
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();  // no terminal: nobody could press L
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(out[1], 1);
    dup2(devNull, 2);
    if (!testing::BecomeUser(user) || chdir("/") != 0) _exit(125);
    execve(argv[0], argv, envp);
    _exit(127);
  }
  close(out[1]);
  pollfd wait{out[0], POLLIN, 0};
  ASSERT_EQ(poll(&wait, 1, 20000), 1) << "the display printed nothing";
  const std::vector<gid_t> groups = GroupsOf(child);
  struct stat proc {};
  ASSERT_EQ(stat(("/proc/" + std::to_string(child) + "/fd").c_str(), &proc), 0);
  std::string printed;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GT(printed.size(), 4096u);
  EXPECT_NE(printed.find("House rules"), std::string::npos);
  EXPECT_EQ(groups, std::vector<gid_t>(4, plain_.gid)) << "real, effective, saved and file-system group";
  EXPECT_EQ(proc.st_uid, 0u) << "the open files of an undumpable process are root's to see";
}

TEST_F(ProtectedStore, AUserOutsideTheGroupReadsPostsAndChangesThroughTheProgram) {
  WriteStore();
  PtyProgram p(kBoard, As(plain_));
  ASSERT_TRUE(AtMainMenu(p));
  // While the board runs, the program's group is its effective group alone.
  const std::vector<gid_t> groups = GroupsOf(p.Pid());
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0], plain_.gid);
  EXPECT_EQ(groups[1], boardGroup_);

  Type(p, "v");
  ASSERT_TRUE(p.WaitForTextAt(60, 2, "Msg 1"));
  EXPECT_TRUE(p.WaitForTextAt(5, 10, "Bring a chair."));
  Press(p, TermKey::Esc);
  ASSERT_TRUE(AtMainMenu(p));

  Type(p, "a");
  ASSERT_TRUE(p.WaitForTextAt(10, 3, " Enter your full name:"));
  Type(p, "Una User\r555-0100\r\r\rBike sale\r");
  ASSERT_TRUE(p.WaitForTextAt(10, 22, "Press F10 when finished with the message."));
  Type(p, "Two bikes, cheap.");
  Press(p, TermKey::F10);
  ASSERT_TRUE(p.WaitForTextAt(14, 14, "The announcement is being saved, Thank you ..."));
  ASSERT_TRUE(AtMainMenu(p));
  // The identity is the real user's.
  EXPECT_EQ(StoredOwner(3), UserIdOf(plain_));

  // The change walk offers the user's own announcements: record 1, then the new one.
  Type(p, "c");
  ASSERT_TRUE(p.WaitForTextAt(60, 2, "Msg 1 of 3"));
  Type(p, "c");
  ASSERT_TRUE(p.WaitForTextAt(10, 3, " Enter your full name:"));
  Type(p, "\r\r\r\r");
  Type(p, std::string(40, '\b') + "Lunch in the hall\r");
  ASSERT_TRUE(p.WaitForTextAt(10, 22, "Press F10 when finished with the message."));
  Press(p, TermKey::F10);
  ASSERT_TRUE(p.WaitForTextAt(10, 21, "Press C   to change this message"));
  Press(p, TermKey::Esc);
  ASSERT_TRUE(AtMainMenu(p));
  Type(p, "m");
  EXPECT_TRUE(p.WaitForTextAt(10, 23, "Sorry, you are not allowed access to the management functions"));
  Type(p, "q");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0) << p.Output().substr(p.Output().size() > 600 ? p.Output().size() - 600 : 0);

  const testing::CapturedRun titles = Captured(plain_, {"TITLES"});
  EXPECT_NE(titles.out.find("     Lunch in the hall"), std::string::npos) << titles.out;
  EXPECT_NE(titles.out.find("     Bike sale"), std::string::npos);
}

// Each probe runs as the ordinary user, past the program: it must be refused.
TEST_F(ProtectedStore, TheStoresFilesCannotBeReadOrWrittenPastTheProgram) {
  WriteStore();
  const std::string index = kStore + "/VORNMSG.NDX", message = kStore + "/VORNMSG.001";
  const struct {
    const char* what;
    std::function<bool()> attempt;  // true when it got through
  } probes[] = {
      {"read the index", [&] { return open(index.c_str(), O_RDONLY) >= 0; }},
      {"write the index", [&] { return open(index.c_str(), O_WRONLY) >= 0; }},
      {"read a message file", [&] { return open(message.c_str(), O_RDONLY) >= 0; }},
      {"write a message file", [&] { return open(message.c_str(), O_WRONLY) >= 0; }},
      {"list the store", [&] { return opendir(kStore.c_str()) != nullptr; }},
      {"add a file to the store", [&] { return open((kStore + "/VORNMSG.002").c_str(), O_CREAT | O_WRONLY, 0666) >= 0; }},
      {"remove a message file", [&] { return unlink(message.c_str()) == 0; }},
  };
  for (const auto& probe : probes) {
    SCOPED_TRACE(probe.what);
    const RunAs user = plain_.runAs();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (!testing::BecomeUser(user)) _exit(125);
      if (probe.attempt()) _exit(1);
      _exit(errno == EACCES ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: it got through; 2: refused, but not for want of rights";
  }
  EXPECT_TRUE(fs::exists(message));
}

// From the main menu: the form of a new announcement, up to its text.
void OpenTextOfNewAnnouncement(PtyProgram& p) {
  Type(p, "a");
  ASSERT_TRUE(p.WaitForTextAt(10, 3, " Enter your full name:"));
  Type(p, "Una User\r555-0100\r\r\rNotes\r");
  ASSERT_TRUE(p.WaitForTextAt(10, 22, "Press F10 when finished with the message."));
}

TEST_F(ProtectedStore, TheEditorReadsAndWritesOnlyWhatTheUserMay) {
  WriteStore();
  testing::WriteWholeFile(plain_.home + "/mine.txt", "my own words");
  ASSERT_EQ(chown((plain_.home + "/mine.txt").c_str(), plain_.uid, plain_.gid), 0);
  PtyProgram p(kBoard, As(plain_));
  ASSERT_TRUE(AtMainMenu(p));
  OpenTextOfNewAnnouncement(p);

  // F7 of a file only the board's group may read inserts nothing; the user's own file goes in.
  Press(p, TermKey::F7);
  ASSERT_TRUE(p.WaitForText("Input file name:"));
  Type(p, kSecret + "\r");
  Press(p, TermKey::F7);
  ASSERT_TRUE(p.WaitForText("Input file name:"));
  Type(p, "mine.txt\r");
  ASSERT_TRUE(p.WaitForTextAt(5, 10, "my own words"));
  p.Settle();
  EXPECT_EQ(p.Screen().find("secret"), std::string::npos) << p.Screen();

  // F8 into the store or into a directory only the group may write writes nothing.
  const std::vector<std::string> refused = {kStore + "/notes.txt", kStore + "/VORNMSG.NDX", kShared + "/notes.txt"};
  for (const std::string& name : refused) {
    Press(p, TermKey::F8);
    ASSERT_TRUE(p.WaitForText("Output file name:"));
    Type(p, name + "\r");
    p.Settle(300);
  }
  Press(p, TermKey::F8);
  ASSERT_TRUE(p.WaitForText("Output file name:"));
  Type(p, "copy.txt\r");
  ASSERT_TRUE(p.WaitUntil([&] { return fs::exists(plain_.home + "/copy.txt"); }, "the user's own copy"));
  Press(p, TermKey::Esc);
  Type(p, "y");
  ASSERT_TRUE(AtMainMenu(p));
  Type(p, "q");
  ASSERT_TRUE(p.WaitForExit());

  EXPECT_FALSE(fs::exists(kStore + "/notes.txt"));
  EXPECT_FALSE(fs::exists(kShared + "/notes.txt"));
  EXPECT_EQ(testing::ReadWholeFile(plain_.home + "/copy.txt"), "my own words");
  EXPECT_EQ(Facts(kStore + "/VORNMSG.NDX").mode, 0660u);
  EXPECT_EQ(StoredOwner(1), UserIdOf(plain_)) << "the index is as it was";
}

TEST_F(ProtectedStore, ExportAndNewsSheetGoNowhereTheUserMayNotWrite) {
  WriteStore();
  PtyProgram p(kBoard, As(power_));
  ASSERT_TRUE(AtMainMenu(p));
  Type(p, "m");
  ASSERT_TRUE(AtManagementMenu(p));
  // The export into the store, or into a directory only the group may write, cannot
  // be created; into the user's own directory it can.
  for (const std::string name : {"../store/out.txt", "../shared/out.txt"}) {
    Type(p, "e");
    ASSERT_TRUE(p.WaitForText("Enter E  to Export announcements to a text file."));
    Type(p, "e\r");
    ASSERT_TRUE(p.WaitForText("ASCII text file name:"));
    Type(p, name + "\r\r");
    EXPECT_TRUE(p.WaitForText("could not be created", 10000)) << name;
    ASSERT_TRUE(AtManagementMenu(p));
  }
  // A news sheet named like the store's files is refused before anything is opened.
  Type(p, "p");
  ASSERT_TRUE(p.WaitForText("ASCII text file name:"));
  Type(p, std::string(40, '\b') + "../store/VORNMSG.DOC\r");
  EXPECT_TRUE(p.WaitForText("That file belongs to the announcement store", 10000));
  Press(p, TermKey::Esc);
  ASSERT_TRUE(AtManagementMenu(p));
  // One into a directory only the group may write ends the program, as any news
  // sheet that cannot be created does, and leaves nothing there.
  Type(p, "p");
  ASSERT_TRUE(p.WaitForText("ASCII text file name:"));
  Type(p, std::string(40, '\b') + "../shared/sheet.doc\r\rP\r");
  ASSERT_TRUE(p.WaitForExit(10000));
  EXPECT_EQ(p.Status().code, 5);
  EXPECT_TRUE(fs::is_empty(kShared));
  EXPECT_FALSE(fs::exists(kStore + "/out.txt"));
  EXPECT_FALSE(fs::exists(kStore + "/VORNMSG.DOC"));
}

TEST_F(ProtectedStore, VornbrdDirNamingAnotherStoreIsIgnoredWithALine) {
  WriteStore();
  // A store of the user's own, which a board that obeyed the variable would open
  // with its group.
  const std::string own = plain_.home + "/board";
  fs::create_directory(own);
  testing::BoardStore decoy;
  decoy.boardTitle = "Decoy Board";
  testing::WriteBoardStore(own, decoy);
  const testing::CapturedRun run = Captured(plain_, {"TITLES"}, {{"VORNBRD_DIR", own}});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("from the Protected Board"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Decoy"), std::string::npos);
  EXPECT_NE(run.err.find("VORNBRD_DIR is ignored"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(kStore), std::string::npos) << run.err;
}

// A terminal description that the user names by a path is not read by a board that
// runs with the group: the terminal type it defines stays unknown. The same program
// without the set-group-ID bit reads it.
TEST_F(ProtectedStore, TerminalDescriptionsNamedInTheEnvironmentAreNotRead) {
  if (access("/usr/bin/tic", X_OK) != 0 || access("/usr/bin/infocmp", X_OK) != 0)
    GTEST_SKIP() << "tic and infocmp (ncurses-bin) are needed to make a terminal description";
  WriteStore();
  const std::string source = kRoot + "/vornterm.src", database = plain_.home + "/.terminfo";
  const testing::CapturedRun entry = testing::RunCaptured("/usr/bin/infocmp", {"-x", "xterm-256color"});
  ASSERT_EQ(entry.exitCode, 0);
  std::string text = entry.out;
  const size_t name = text.find("xterm-256color|");
  ASSERT_NE(name, std::string::npos);
  text.replace(name, std::string("xterm-256color").size(), "vornterm");
  testing::WriteWholeFile(source, text);
  ASSERT_EQ(testing::RunCaptured("/usr/bin/tic", {"-x", "-o", database, source}).exitCode, 0);
  RunTool("/bin/chmod", {"-R", "a+rX", database});
  const std::string plainCopy = kRoot + "/bin/vornbrd-plain";
  ASSERT_TRUE(testing::CopyExecutable(VORNBRD_FIXED_STORE_PATH, plainCopy));
  ASSERT_EQ(chmod(plainCopy.c_str(), 0755), 0);

  const struct {
    const char* variable;
    std::string value;
  } cases[] = {{"TERMINFO", database}, {"TERMINFO_DIRS", database}, {"HOME", plain_.home}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable);
    PtyOptions options = As(plain_);
    options.env["TERM"] = "vornterm";
    options.env[c.variable] = c.value;
    PtyProgram board(kBoard, options);
    EXPECT_TRUE(board.WaitForText("\"vornterm\"", 10000));
    ASSERT_TRUE(board.WaitForExit());
    EXPECT_NE(board.Status().code, 0);
    // Without the bit the description is found, and the store is then what fails.
    PtyProgram unprivileged(plainCopy, options);
    ASSERT_TRUE(unprivileged.WaitForExit(10000));
    EXPECT_EQ(unprivileged.Output().find("\"vornterm\""), std::string::npos) << unprivileged.Output();
  }
}

// What the program makes in a protected store, and in the user's own places, from a
// first save on. The umask 027 shows whose rules each file follows: the store's
// files are the group's to read and write whatever the umask, the user's own files
// are as the user's umask says, in the user's own group.
TEST_F(ProtectedStore, FilesTheProgramMakesAreTheGroupsInTheStoreAndTheUsersElsewhere) {
  const mode_t saved = umask(027);
  {
    PtyProgram p(kBoard, As(power_));
    ASSERT_TRUE(AtMainMenu(p));
    Type(p, "m");
    ASSERT_TRUE(AtManagementMenu(p));
    Type(p, "S");
    ASSERT_TRUE(p.WaitForTextAt(10, 2, "Company:"));
    for (int i = 0; i < 30 && !p.WaitForText("Enter: S     to save all values above.", 300); ++i) Press(p, TermKey::Enter);
    Type(p, "S\r");
    ASSERT_TRUE(p.WaitForTextAt(10, 22, "Values recorded & announcements kept ... "));
    ASSERT_TRUE(AtManagementMenu(p));
    Type(p, "q");
    ASSERT_TRUE(AtMainMenu(p));
    OpenTextOfNewAnnouncement(p);
    Type(p, "Meeting at noon.");
    Press(p, TermKey::F8);
    ASSERT_TRUE(p.WaitForText("Output file name:"));
    Type(p, "text.txt\r");
    Press(p, TermKey::F10);
    ASSERT_TRUE(AtMainMenu(p));
    Type(p, "m");
    ASSERT_TRUE(AtManagementMenu(p));
    Type(p, "e");
    ASSERT_TRUE(p.WaitForText("Enter E  to Export announcements to a text file."));
    Type(p, "e\r");
    ASSERT_TRUE(p.WaitForText("ASCII text file name:"));
    Type(p, "export.txt\r\r");
    ASSERT_TRUE(AtManagementMenu(p));
    Type(p, "p");
    ASSERT_TRUE(p.WaitForText("ASCII text file name:"));
    Type(p, std::string(40, '\b') + "sheet.doc\r\rP\r");
    ASSERT_TRUE(AtManagementMenu(p));
    Type(p, "q");
    ASSERT_TRUE(AtMainMenu(p));
    Type(p, "q");
    ASSERT_TRUE(p.WaitForExit());
    EXPECT_EQ(p.Status().code, 0);
  }
  umask(saved);

  const struct {
    std::string path;
    gid_t group;
    mode_t mode;
  } table[] = {
      {kStore + "/VORNMSG.NDX", boardGroup_, 0660},  // made by the first save
      {kStore + "/VORNMSG.001", boardGroup_, 0660},  // a message file
      {power_.home + "/text.txt", power_.gid, 0640},  // F8 from the editor
      {power_.home + "/export.txt", power_.gid, 0640},
      {power_.home + "/sheet.doc", power_.gid, 0640},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.path);
    const FileFacts facts = Facts(row.path);
    ASSERT_TRUE(facts.exists);
    EXPECT_EQ(facts.owner, power_.uid);
    EXPECT_EQ(facts.group, row.group);
    EXPECT_EQ(Octal(facts.mode), Octal(row.mode));
  }
  EXPECT_EQ(StoredOwner(1), UserIdOf(power_));
  // Nothing else was made in the store.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kStore)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"VORNMSG.001", "VORNMSG.NDX"}));
}

// cmake --install with VORN_INSTALL_PROTECTED runs this script on the installed
// board: the program becomes the group's and set-group-ID, a new store directory
// is made closed to others, and an existing one is left as the administrator has it.
TEST_F(ProtectedStore, TheInstallScriptMakesTheBoardSetGroupIdAndItsStoreClosed) {
  const std::string board = kRoot + "/bin/installed", store = kRoot + "/newstore";
  ASSERT_TRUE(testing::CopyExecutable(VORNBRD_FIXED_STORE_PATH, board));
  auto install = [&] {
    return testing::RunCaptured(VORN_CMAKE, {"-DVORN_PROTECT_BOARD=" + board, "-DVORN_PROTECT_GROUP=" + group_,
                                             "-DVORN_PROTECT_STORE=" + store, "-P",
                                             std::string(VORN_SOURCE_DIR) + "/cmake/install_protected.cmake"});
  };
  const testing::CapturedRun first = install();
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  EXPECT_EQ(Facts(board).owner, 0u);
  EXPECT_EQ(Facts(board).group, boardGroup_);
  EXPECT_EQ(Octal(Facts(board).mode), "2755");
  EXPECT_EQ(Facts(store).group, boardGroup_);
  EXPECT_EQ(Octal(Facts(store).mode), "2770");

  ASSERT_EQ(chmod(store.c_str(), 02775), 0);
  ASSERT_EQ(install().exitCode, 0);
  EXPECT_EQ(Octal(Facts(store).mode), "2775") << "an existing directory is kept";

  const testing::CapturedRun noGroup = testing::RunCaptured(
      VORN_CMAKE, {"-DVORN_PROTECT_BOARD=" + board, "-DVORN_PROTECT_GROUP=" + group_ + "x",
                   "-DVORN_PROTECT_STORE=" + store, "-P", std::string(VORN_SOURCE_DIR) + "/cmake/install_protected.cmake"});
  EXPECT_NE(noGroup.exitCode, 0);
  EXPECT_NE(noGroup.err.find("does not exist"), std::string::npos) << noGroup.err;
}

}  // namespace
}  // namespace vorn
