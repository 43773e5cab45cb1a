// The installation run: the drive and directory prompts with their defaults and
// ESC, the copy of the distribution into a new or an existing directory, and the
// start-up script that login scripts call.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desk/desk.h"
#include "installer/installation.h"
#include "platform/dos_errors.h"
#include "platform/env.h"
#include "platform/fake_console.h"
#include "platform/faulty_files.h"
#include "platform/posix_files.h"
#include "store/index_record.h"
#include "support/fake_host.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// The directory the prompt offers for drive H; AnswerTarget erases it with one backspace for each
// of its 14 characters.
const std::string kDefaultTarget = "/mnt/h/vornbrd";

// A fake console that keeps the screen as it stood at each timed pause (the
// installer pauses once after each step) and row 13 at each key read.
class PausingConsole : public FakeConsole {
 public:
  std::vector<std::vector<std::string>> pauses;
  std::vector<Cell> frameCorners;  // of the first pause: heading box top left and bottom right
  // Row 13 holds the directory prompt; the prompt test reads from column 25 what was on show when
  // the last key was taken.
  std::vector<std::string> row13AtKeys;
  // The snapshot is taken before the pause is passed on, so each entry shows the screen as the
  // step left it.
  void Delay(int milliseconds) override {
    // The leading empty string makes index r hold screen row r, counted from 1, which At and the
    // row lookups in the tests rely on.
    std::vector<std::string> rows{""};
    for (int r = 1; r <= kScreenRows; ++r) rows.push_back(RowText(r));
    pauses.push_back(rows);
    FakeConsole::Delay(milliseconds);
  }
  // Row 13 is stored before the key is taken, so the last entry is the screen the final key
  // answered.
  uint8_t ReadKey() override {
    row13AtKeys.push_back(RowText(13));
    return FakeConsole::ReadKey();
  }
};

// True only when stat succeeds and the owner-execute bit (0100) is set; a missing file gives
// false.
bool IsExecutable(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && (st.st_mode & 0100) != 0;
}

class InstallationRun : public ::testing::Test {
 protected:
  // The fixed clock of 9:05 is what the heading's time of day must show. The distribution's
  // vornbrd is a shell script that prints its argument count, its arguments and VORNBRD_DIR, so
  // the start-up script test can see what reached it.
  void SetUp() override {
    saved_ = Env();
    Env() = Platform{&files_, &con_, &host_};
    con_.SetClock({2026, 12, 12, 9, 5, 0, 0});
    std::filesystem::create_directory(Dist(""));
    PutProgram("vornbrd", "#!/bin/sh\necho \"$#:$*:$VORNBRD_DIR\"\n");
    PutProgram("vornset", "installer");
    WriteWholeFile(Dist("user-guide.md"), "# Guide\n");
    // The host reports the installer as dist/vornset; the tests expect the copies to come from
    // that directory.
    host_.executablePath = Dist("vornset");
  }
  void TearDown() override { Env() = saved_; }

  std::string Dist(const std::string& name) const { return dir_.File("dist/" + name); }
  void PutProgram(const std::string& name, const std::string& bytes) {
    WriteWholeFile(Dist(name), bytes);
    // owner_all gives the owner the execute bit, which the copy must keep and the start-up script
    // needs to run the program.
    std::filesystem::permissions(Dist(name), std::filesystem::perms::owner_all);
  }
  // Keys that keep drive H and replace the default directory with `target`.
  void AnswerTarget(const std::string& target) {
    // Enter accepts drive H. The backspaces only clear the field when it holds kDefaultTarget, the
    // default shown for drive H.
    con_.AddKeys("\r");
    con_.AddKeys(std::string(kDefaultTarget.size(), '\b'));
    con_.AddKeys(target + "\r");
  }
  // A pause's row, columns from..to.
  std::string At(size_t pause, int row, int from, int to) const {
    // From and to are 1-based inclusive columns: At(1, 22, 22, 38) takes columns 22 to 38, the 17
    // characters of "Copying Files to ".
    return con_.pauses.at(pause)[static_cast<size_t>(row)].substr(static_cast<size_t>(from - 1),
                                                                   static_cast<size_t>(to - from + 1));
  }

  testing::TempDir dir_;
  PosixFileSystem real_;
  FaultyFiles files_{real_};
  PausingConsole con_;
  testing::FakeHost host_;

 private:
  Platform saved_;
};

TEST_F(InstallationRun, InstallsIntoANewDirectoryWithItsStartupScript) {
  const std::string target = dir_.File("srv/board");
  AnswerTarget(target + "/");  // a trailing '/' is dropped
  EXPECT_EQ(RunInstaller(), 0);
  EXPECT_EQ(con_.KeysLeft(), 0u);

  // The installer's own boxes and heading.
  EXPECT_EQ(con_.CellAt(5, 1).ch, 0xC9);
  // The frame runs from column 5, row 1 to column 75, row 25; column 77 lies outside it and stays
  // blank.
  EXPECT_EQ(con_.CellAt(75, 25).ch, 0xBC);
  EXPECT_EQ(con_.CellAt(77, 9).ch, ' ');
  EXPECT_EQ(con_.RowText(3, 33, 46), " THE VORNWIRE ");
  EXPECT_EQ(con_.CellAt(34, 3).attr, 0x71);
  EXPECT_EQ(con_.RowText(4, 25, 55), " Software Installation Program ");
  EXPECT_EQ(con_.RowText(2, 60, 70), "9:05am     ");  // the time of day, no date

  // One pause for each step: creating the directory, copying, the batch file, and the end.
  ASSERT_EQ(con_.pauses.size(), 4u);
  EXPECT_EQ(At(0, 22, 10, 32 + static_cast<int>(target.size())), "Creating Subdirectory " + target + " ");
  EXPECT_EQ(At(1, 22, 22, 38), "Copying Files to ");
  EXPECT_EQ(At(1, 10, 10, 32), "vornbrd        copied  ");
  EXPECT_EQ(At(1, 12, 10, 32), "user-guide.md  copied  ");
  // installer.md is not in the distribution; its line reports it and the copy goes on with the
  // next name.
  EXPECT_EQ(At(1, 13, 10, 38), "installer.md   File not found");
  EXPECT_EQ(At(2, 22, 22, 41), "Creating batch file ");
  EXPECT_EQ(At(3, 22, 22, 43), "Installation finished ");

  EXPECT_EQ(ReadWholeFile(target + "/vornbrd"), ReadWholeFile(Dist("vornbrd")));
  EXPECT_EQ(ReadWholeFile(target + "/user-guide.md"), "# Guide\n");
  EXPECT_TRUE(IsExecutable(target + "/vornbrd"));
  EXPECT_FALSE(std::filesystem::exists(target + "/installer.md"));
  // The directory is single-quoted in both places, and each of at most two arguments is passed
  // only when it is non-empty, through ${n:+"$n"}.
  EXPECT_EQ(ReadWholeFile(target + "/vornbrd.sh"), "#!/bin/sh\nVORNBRD_DIR='" + target +
                                                       "'\nexport VORNBRD_DIR\nexec '" + target +
                                                       "/vornbrd' ${1:+\"$1\"} ${2:+\"$2\"}\n");
  EXPECT_TRUE(IsExecutable(target + "/vornbrd.sh"));
  // The run itself creates no index; a store appears only when the board first makes one.
  EXPECT_FALSE(std::filesystem::exists(target + "/VORNMSG.NDX"));
}

TEST_F(InstallationRun, StartupScriptRunsTheTargetsProgramOnItsOwnStoreWithTheArgumentsGiven) {
  const std::string target = dir_.File("it's a $board");  // nothing in the name reaches the shell as syntax
  AnswerTarget(target);
  ASSERT_EQ(RunInstaller(), 0);
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
  };
  // The store is the target's whatever store the caller's environment names.
  const Case cases[] = {{{"MESSAGE", "7"}, "2:MESSAGE 7:" + target + "\n"},
                        {{"TITLES"}, "1:TITLES:" + target + "\n"},
                        {{}, "0::" + target + "\n"}};
  for (const Case& c : cases) {
    // The caller's VORNBRD_DIR is set to /elsewhere, yet the printed directory is the target,
    // because the script sets the variable before exec.
    const testing::CapturedRun run =
        testing::RunCaptured(target + "/vornbrd.sh", c.arguments, "", 30000, {{"VORNBRD_DIR", "/elsewhere"}});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, c.out);
  }
}

TEST_F(InstallationRun, SecondRunUpdatesTheProgramsAndLeavesTheStoreAlone) {
  const std::string target = dir_.File("board");
  std::filesystem::create_directory(target);
  WriteWholeFile(target + "/vornbrd", "old program");
  // A single encoded record stands for an existing store; the test only checks that its bytes and
  // the message file come through untouched.
  std::string store = EncodeIndexRecord({"VORN2.4  \x1A", 3, 0, "  T   ", ""});
  WriteWholeFile(target + "/VORNMSG.NDX", store);
  WriteWholeFile(target + "/VORNMSG.001", "message");
  AnswerTarget(target);
  EXPECT_EQ(RunInstaller(), 0);
  // Row 23 of the first pause shows this note because the target directory already existed.
  EXPECT_EQ(At(0, 23, 10, 71), "Program Exists, Program & Documentation Files will be updated.");
  EXPECT_EQ(ReadWholeFile(target + "/vornbrd"), ReadWholeFile(Dist("vornbrd")));
  EXPECT_EQ(ReadWholeFile(target + "/VORNMSG.NDX"), store);
  EXPECT_EQ(ReadWholeFile(target + "/VORNMSG.001"), "message");
}

TEST_F(InstallationRun, PromptsEndOnEscOrAnEmptyDriveAndAskAgainForInvalidAnswers) {
  struct Case {
    const char* name;
    std::string keys;
    std::string lastDirectoryShown;  // row 13 at the last key, from column 25
  };
  const Case cases[] = {
      {"esc at the drive", "\x1B", ""},
      {"empty drive", "\b\r", ""},
      {"digit, then lower-case f", "\b1\r\bf\r\x1B", "/mnt/f/vornbrd"},
      {"relative directory, then esc", "\r" + std::string(14, '\b') + "srv/board\r\x1B", kDefaultTarget},
  };
  // Each case starts with the recorded row 13 cleared, so back() belongs to that case's keys
  // alone.
  for (const Case& c : cases) {
    con_.row13AtKeys.clear();
    con_.AddKeys(c.keys);
    EXPECT_EQ(RunInstaller(), 0) << c.name;
    EXPECT_EQ(con_.KeysLeft(), 0u) << c.name;
    // No pause means no step was started, so nothing was created or copied.
    EXPECT_TRUE(con_.pauses.empty()) << c.name;  // nothing was done
    EXPECT_EQ(con_.row13AtKeys.back().substr(24, c.lastDirectoryShown.size()), c.lastDirectoryShown) << c.name;
  }
}

TEST(InstallTarget, IsAnAbsolutePathWithoutATrailingSlash) {
  struct Case {
    std::string typed;
    bool valid;
    std::string used;
  };
  const Case cases[] = {
      {"/srv/board/", true, "/srv/board"}, {"/srv/board", true, "/srv/board"}, {"/", true, "/"},
      {"srv/board", false, ""},            {"", false, ""},                     {"/srv/bo\tard", false, ""},
  };
  for (const Case& c : cases) {
    std::string target = c.typed;
    // NormaliseTarget edits its argument in place and returns whether it is usable. "/" keeps its
    // slash, and a tab makes the name invalid.
    EXPECT_EQ(NormaliseTarget(target), c.valid) << c.typed;
    if (c.valid) {
      EXPECT_EQ(target, c.used);
    }
  }
}

TEST_F(InstallationRun, MissingProgramFileStopsBeforeAnythingIsAsked) {
  std::filesystem::remove(Dist("vornbrd"));
  // No keys are queued, so the exit value and the row 22 message must both come before any prompt
  // reads a key.
  EXPECT_EQ(RunInstaller(), DosFileNotFound);
  EXPECT_NE(con_.pauses.at(0)[22].find("vornbrd cannot be read (DOS error 2)"), std::string::npos);
}

TEST_F(InstallationRun, FailedCopyKeepsTheOldFileAndGoesOnWithTheNext) {
  const std::string target = dir_.File("board");
  std::filesystem::create_directory(target);
  WriteWholeFile(target + "/vornbrd", "old program");
  // The first write fails with DosDiskFull (39), which falls in the copy of vornbrd.
  files_.FailCall(FileCall::Write, 1, DosDiskFull);
  AnswerTarget(target);
  EXPECT_EQ(RunInstaller(), 0);
  EXPECT_EQ(At(1, 10, 10, 49), "vornbrd        not copied (DOS error 39)");
  EXPECT_EQ(ReadWholeFile(target + "/vornbrd"), "old program");
  // No vornbrd.new is left behind, and the old program's bytes are unchanged; the next file,
  // vornset, is still copied.
  EXPECT_FALSE(std::filesystem::exists(target + "/vornbrd.new"));
  EXPECT_EQ(ReadWholeFile(target + "/vornset"), "installer");
}

TEST_F(InstallationRun, UnwritableStartupScriptEndsWithTheDosError) {
  const std::string target = dir_.File("board");
  files_.FailCall(FileCall::Create, 4, DosAccessDenied);  // after the three copies
  AnswerTarget(target);
  // EXPECT_EXIT runs the installer in a child process, so the exit code and the "DOS error 5" text
  // come from that child.
  EXPECT_EXIT(RunInstaller(), ::testing::ExitedWithCode(DosAccessDenied), "DOS error 5");
}

}  // namespace
}  // namespace vorn
