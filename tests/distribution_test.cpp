// What an administrator expects of programs on a Linux host: --help and --version,
// a plain refusal instead of a silent end when there is no terminal for the screen,
// a store directory that can be chosen, and cmake --install putting everything at
// its usual place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "distribution.h"
#include "support/board_files.h"
#include "support/pty_harness.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::CapturedRun;
using testing::PtyProgram;
using testing::TempDir;

// Gathers every non-directory entry below root as a path relative to root, so a whole tree can be
// compared as one set; an installed program shows up as "bin/vornbrd", not as an absolute path.
std::set<std::string> FilesUnder(const std::string& root) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (!entry.is_directory()) files.insert(std::filesystem::relative(entry.path(), root).string());
  return files;
}

// The two programs copied into a directory of their own, as an installation has them.
class Programs : public ::testing::Test {
 protected:
  // ASSERT stops the test when a copy fails, so no case runs against a program that is not there.
  void SetUp() override {
    ASSERT_TRUE(testing::CopyExecutable(VORNBRD_PATH, Program("vornbrd")));
    ASSERT_TRUE(testing::CopyExecutable(VORNSET_PATH, Program("vornset")));
  }
  std::string Program(const std::string& name) const { return dir_.File(name); }
  TempDir dir_;
};

TEST_F(Programs, HelpAndVersionAnswerOnStandardOutputAndEndWithZero) {
  struct Case {
    std::string program;
    std::string option;
    std::string begins;
    std::string holds;
  };
  // Every case checks two things: that standard output starts with `begins`, and that `holds`
  // appears somewhere in it. An empty `holds` always matches, because find("") returns 0.
  const std::string version = VORN_VERSION;
  const Case cases[] = {
      {"vornbrd", "--help", "Usage: vornbrd [TITLES | MESSAGE number | SELECT | CONDENSE]\n",
       "Here: " + dir_.path() + "\n"},
      {"vornbrd", "--help", "Usage: vornbrd [TITLES | MESSAGE number | SELECT | CONDENSE]\n",
       "\n       vornbrd PUBLISH [--show-phone] [--show-owner] DIR\n"},
      {"vornbrd", "--version", "vornbrd (The Vornwire) " + version + "\n", ""},
      {"vornset", "--help", "Usage: vornset\n", "--version"},
      {"vornset", "--version", "vornset (The Vornwire) " + version + "\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.option);
    const CapturedRun run = testing::RunCaptured(Program(c.program), {c.option});
    EXPECT_EQ(run.exitCode, 0);
    // If the output is shorter than `begins`, substr returns all of it, so the comparison fails
    // and shows what came out.
    EXPECT_EQ(run.out.substr(0, c.begins.size()), c.begins);
    EXPECT_NE(run.out.find(c.holds), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
  // Nothing was made: no store, no first run.
  EXPECT_EQ(FilesUnder(dir_.path()), (std::set<std::string>{"vornbrd", "vornset"}));
}

// Only the exact "--help" is an option. "-h" and "--HELP" end with 0 and print nothing. "--help"
// after TITLES does not stop the TITLES listing, which still reports that there are no
// announcements.
TEST_F(Programs, OtherArgumentsAreKeywordsOrNothingAsBefore) {
  const struct {
    std::vector<std::string> arguments;
    std::string out;
  } cases[] = {
      {{"-h"}, ""},
      {{"--HELP"}, ""},
      {{"TITLES", "--help"}, "     No announcements are available for THE VORNWIRE program"},
  };
  for (const auto& c : cases) {
    const CapturedRun run = testing::RunCaptured(Program("vornbrd"), c.arguments);
    EXPECT_EQ(run.exitCode, 0) << c.arguments[0];
    EXPECT_EQ(run.out, c.out) << c.arguments[0];
  }
}

// Each program must end with 1, write nothing on standard output and write exactly one line on
// standard error. The closing check also shows that no store or first-run file was made.
TEST_F(Programs, WithoutStandardInputFromATerminalTheFullScreenProgramsSaySoOnOneLine) {
  for (const std::string program : {"vornbrd", "vornset"}) {
    const CapturedRun run = testing::RunCaptured(Program(program), {});
    EXPECT_EQ(run.exitCode, 1) << program;
    EXPECT_EQ(run.out, "") << program;
    EXPECT_EQ(run.err, program + ": needs a terminal: standard input is not a terminal\n");
  }
  EXPECT_EQ(FilesUnder(dir_.path()), (std::set<std::string>{"vornbrd", "vornset"}));
}

// Each case runs vornbrd on a pseudo-terminal with one condition broken. Then the refusal must
// fill row 1 alone, row 2 must stay blank, and the program must never switch to the alternate
// screen.
TEST_F(Programs, AnUnusableTerminalIsNamedOnTheTerminalBeforeTheProgramEnds) {
  const std::string prefix = "vornbrd: needs a terminal: ";
  struct Case {
    const char* what;
    testing::PtyOptions options;
    std::string reason;
  };
  const Case cases[] = {
      {"standard output to a file", {.captureStdout = true}, "standard output is not a terminal"},
      {"unknown type", {.env = {{"TERM", "no-such-terminal"}}}, "terminal type \"no-such-terminal\" is unknown here"},
      {"no type", {.unsetEnv = {"TERM"}}, "TERM is not set"},
      {"a type without cursor addressing", {.env = {{"TERM", "dumb"}}},
       "terminal type \"dumb\" cannot move the cursor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyProgram p(Program("vornbrd"), c.options);
    ASSERT_TRUE(p.WaitForExit());
    EXPECT_EQ(p.Status().code, 1);
    std::string line = p.Row(1);
    // Trims trailing spaces. On a row of only spaces, find_last_not_of gives npos, and npos + 1
    // wraps to 0, so the whole row is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(line, prefix + c.reason);  // one line, within the terminal's 80 columns
    EXPECT_EQ(p.Row(2).find_first_not_of(' '), std::string::npos);
    EXPECT_FALSE(p.EverAlternateScreen());
  }
}

// The store written under dir_/store carries its own board title, so the output tells whether the
// program found it. A relative VORNBRD_DIR is resolved against the working directory, here dir_.
// An unset or empty one falls back to the program's own directory, which holds no store, so the
// default title appears.
TEST_F(Programs, VornbrdDirNamesTheStoreWhereverTheProgramLies) {
  const std::string store = dir_.File("store");
  std::filesystem::create_directory(store);
  testing::BoardStore board;
  board.boardTitle = "Elsewhere Board";
  testing::WriteBoardStore(store, board);
  const std::string found = "     No announcements are available for the Elsewhere Board program";
  const std::string none = "     No announcements are available for THE VORNWIRE program";
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::string workingDirectory;
    std::string out;
  };
  const Case cases[] = {
      {"absolute", {{"VORNBRD_DIR", store}}, "", found},
      {"with a trailing slash", {{"VORNBRD_DIR", store + "/"}}, "", found},
      {"relative to the current directory", {{"VORNBRD_DIR", "store"}}, dir_.path(), found},
      {"not set: beside the program, where there is none", {}, "", none},
      {"empty: the same", {{"VORNBRD_DIR", ""}}, "", none},
  };
  for (const Case& c : cases) {
    const CapturedRun run = testing::RunCaptured(Program("vornbrd"), {"TITLES"}, c.workingDirectory, 30000, c.env);
    EXPECT_EQ(run.exitCode, 0) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
  }
}

// Installs the build tree under a fresh prefix and requires exactly the expected set of files,
// with nothing missing and nothing extra. The directory names come from the build's own install
// settings.
TEST(InstallTree, CmakeInstallPutsProgramsManualPagesAndDocumentsAtTheirUsualPlaces) {
  TempDir prefix;
  const CapturedRun run =
      testing::RunCaptured(VORN_CMAKE, {"--install", VORN_BUILD_DIR, "--prefix", prefix.path()}, "", 60000);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const std::string bin = VORN_INSTALL_BINDIR, sbin = VORN_INSTALL_SBINDIR;
  const std::string man = VORN_INSTALL_MANDIR, doc = VORN_INSTALL_DOCDIR;
  std::set<std::string> expected{bin + "/vornbrd", sbin + "/vornset", man + "/man1/vornbrd.1.gz",
                                 man + "/man8/vornset.8.gz", doc + "/store-format.md", doc + "/web-pages.md",
                                 doc + "/seen-state-file.md"};
  for (const char* name : {"user-guide.md", "installer.md", "news-sheet.md", "text-file.md", "admin-guide.md",
                           "sharing.md"})
    expected.insert(doc + "/" + name);
  // Nothing of the package's own (/etc, systemd units) lands in a plain installation.
  EXPECT_EQ(FilesUnder(prefix.path()), expected);
  for (const std::string& program : {bin + "/vornbrd", sbin + "/vornset"}) {
    struct stat st {};
    ASSERT_EQ(stat(prefix.File(program).c_str(), &st), 0);
    // Masking with 07777 keeps the setuid, setgid and sticky bits as well as the permissions, so
    // 0755 also rules out any special bit.
    EXPECT_EQ(st.st_mode & 07777, 0755u) << program;
  }
  const std::string page = testing::ReadWholeFile(prefix.File(man + "/man1/vornbrd.1.gz"));
  // 1F 8B are the first two bytes of every gzip stream.
  EXPECT_EQ(page.substr(0, 2), "\x1f\x8b");  // gzip
}

}  // namespace
}  // namespace vorn
