// The installer program run in a terminal from a directory that holds a small
// distribution: a user takes drive H, types the target, and the board is installed
// there with its start-up script, and an earlier index converted on request.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::PtyProgram;
using testing::ReadWholeFile;
using testing::TermKey;

// Every step pauses three seconds, the earlier index check two more.
constexpr int kRunMs = 30000;

TEST(InstallerProgram, InstallsTheDistributionIntoTheTypedDirectory) {
  testing::TempDir dir;
  const std::string dist = dir.File("dist");
  std::filesystem::create_directory(dist);
  ASSERT_TRUE(testing::CopyExecutable(VORNSET_PATH, dist + "/vornset"));
  ASSERT_TRUE(testing::CopyExecutable(VORNBRD_PATH, dist + "/vornbrd"));
  testing::WriteWholeFile(dist + "/user-guide.md", "# Guide\n");
  const std::string target = dir.File("board");

  PtyProgram p(dist + "/vornset", {.workingDirectory = dir.path()});
  ASSERT_TRUE(p.WaitForText("Software Installation Program"));
  ASSERT_TRUE(p.WaitForTextAt(10, 12, "Server Drive:  H"));
  p.Press(TermKey::Enter);
  ASSERT_TRUE(p.WaitForTextAt(25, 13, "/mnt/h/vornbrd"));
  for (int i = 0; i < 14; ++i) p.Press(TermKey::Backspace);
  p.Type(target);
  p.Press(TermKey::Enter);
  ASSERT_TRUE(p.WaitForText("Copying Files to " + target, kRunMs));
  ASSERT_TRUE(p.WaitForText("Installation finished", kRunMs));
  ASSERT_TRUE(p.WaitForExit(kRunMs));
  EXPECT_TRUE(p.Status().exited);
  EXPECT_EQ(p.Status().code, 0);

  EXPECT_EQ(ReadWholeFile(target + "/vornbrd"), ReadWholeFile(VORNBRD_PATH));
  EXPECT_EQ(ReadWholeFile(target + "/user-guide.md"), "# Guide\n");
  // The installed board starts through the script as a login script calls it.
  const testing::CapturedRun run = testing::RunCaptured(target + "/vornbrd.sh", {"TITLES"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

// A distribution tree as cmake --install lays it out: the installer in sbin finds the
// board program in bin and the documents in the documentation directory, and every
// name fits its column before "copied".
TEST(InstallerProgram, InstallsFromATreeMadeByCmakeInstall) {
  testing::TempDir dir;
  const std::string tree = dir.File("tree");
  const testing::CapturedRun install =
      testing::RunCaptured(VORN_CMAKE, {"--install", VORN_BUILD_DIR, "--prefix", tree}, "", 60000);
  ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
  const std::string target = dir.File("board");

  PtyProgram p(tree + "/" + VORN_INSTALL_SBINDIR + "/vornset", {.workingDirectory = dir.path()});
  ASSERT_TRUE(p.WaitForTextAt(10, 12, "Server Drive:  H"));
  p.Press(TermKey::Enter);
  ASSERT_TRUE(p.WaitForTextAt(25, 13, "/mnt/h/vornbrd"));
  for (int i = 0; i < 14; ++i) p.Press(TermKey::Backspace);
  p.Type(target);
  p.Press(TermKey::Enter);
  const std::vector<std::string> names{"vornbrd",      "vornset",      "user-guide.md",  "installer.md",
                                       "news-sheet.md", "text-file.md", "admin-guide.md", "sharing.md"};
  const int lastRow = 9 + static_cast<int>(names.size());
  ASSERT_TRUE(p.WaitForTextAt(25, lastRow, "copied", kRunMs));
  for (size_t k = 0; k < names.size(); ++k) {
    std::string line = names[k];
    line.resize(15, ' ');
    EXPECT_EQ(p.Text(10, 10 + static_cast<int>(k), 21), line + "copied");
  }
  ASSERT_TRUE(p.WaitForText("Installation finished", kRunMs));
  ASSERT_TRUE(p.WaitForExit(kRunMs));
  EXPECT_EQ(p.Status().code, 0);

  EXPECT_EQ(ReadWholeFile(target + "/vornbrd"), ReadWholeFile(tree + "/" + VORN_INSTALL_BINDIR + "/vornbrd"));
  EXPECT_EQ(ReadWholeFile(target + "/sharing.md"),
            ReadWholeFile(tree + "/" + VORN_INSTALL_DOCDIR + "/sharing.md"));
}

}  // namespace
}  // namespace vorn
