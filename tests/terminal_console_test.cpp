/*
 * Runs the console demo in a pseudo-terminal through PtyProgram and checks what reaches the
 * terminal: cell glyphs and colours, cursor place and shape, key codes decoded from what the
 * terminal sends, and window sizes. Every way of ending or stopping must give the terminal back in
 * its initial modes. A few tests give the demo a working directory and check the file its update
 * section writes around a signal or a hang-up.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// xterm palette numbers of the colours the program uses.
constexpr int kBlue = 4, kRed = 1, kLightGrey = 7, kYellow = 11;

// The demo's screen is up once its bottom line shows.
::testing::AssertionResult ScreenUp(PtyProgram& p) { return p.WaitForTextAt(1, 25, "Ready"); }

// Waits until the demo has echoed `count` keys and gives the last one.
std::string KeysAfter(PtyProgram& p, int count) {
  // The counter line shows how many keys have been read, so waiting for it proves the demo has
  // taken every key sent; the trailing space keeps Count 1 from matching Count 10.
  const std::string expected = "Count " + std::to_string(count) + " ";
  EXPECT_TRUE(p.WaitForTextAt(10, 11, expected));
  // Gives the key codes shown so far, read from column 16 of row 9.
  return p.Text(16, 9, 60);
}

TEST(TerminalConsole, ShowsCellsAsTheirGlyphsInPcColours) {
  PtyProgram p(CONSOLE_DEMO_PATH);
  ASSERT_TRUE(ScreenUp(p));
  EXPECT_EQ(p.Text(4, 1, 3), "╔══");
  EXPECT_EQ(p.Cell(78, 1).text, "╗");
  EXPECT_EQ(p.Cell(4, 3).text, "║");
  EXPECT_EQ(p.Cell(78, 5).text, "╝");
  EXPECT_EQ(p.Text(10, 7, 16), "Glyphs: ☺♥░█éß£·");

  const ScreenCell normal = p.Cell(10, 3);
  EXPECT_EQ(normal.text, "N");
  EXPECT_EQ(normal.foreground, kLightGrey);
  EXPECT_EQ(normal.background, kBlue);
  EXPECT_FALSE(normal.reverse);
  const ScreenCell inverse = p.Cell(31, 3);
  EXPECT_EQ(inverse.text, "I");
  // In colour, inverse text shows as the two colours swapped, not as the terminal's reverse
  // attribute.
  EXPECT_EQ(inverse.foreground, kBlue);
  EXPECT_EQ(inverse.background, kLightGrey);
  const ScreenCell bright = p.Cell(10, 8);
  EXPECT_EQ(bright.foreground, kYellow);
  EXPECT_EQ(bright.background, kRed);
  // Blank cells carry their attribute too.
  EXPECT_EQ(p.Cell(2, 20).background, kBlue);
}


TEST(TerminalConsole, WithNoColorSetDrawsOnBlackAndShowsInverseSwapped) {
  PtyProgram p(CONSOLE_DEMO_PATH, {.env = {{"NO_COLOR", "1"}}});
  ASSERT_TRUE(ScreenUp(p));
  const ScreenCell normal = p.Cell(10, 3);
  EXPECT_EQ(normal.background, -1);
  EXPECT_FALSE(normal.reverse);
  const ScreenCell inverse = p.Cell(31, 3);
  EXPECT_TRUE(inverse.reverse);
  EXPECT_EQ(inverse.background, -1);
  // Checks all 80 by 25 cells; ASSERT stops at the first coloured one instead of reporting each.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell c = p.Cell(column, row);
      ASSERT_EQ(c.foreground, -1) << "colour sent at " << column << "," << row;
      ASSERT_EQ(c.background, -1) << "colour sent at " << column << "," << row;
    }
  }
}

TEST(TerminalConsole, EmptyNoColorKeepsColours) {
  // A NO_COLOR set to the empty string counts as not set.
  PtyProgram p(CONSOLE_DEMO_PATH, {.env = {{"NO_COLOR", ""}}});
  ASSERT_TRUE(ScreenUp(p));
  EXPECT_EQ(p.Cell(10, 3).background, kBlue);
}

TEST(TerminalConsole, WithoutUtf8LocaleDrawsFramesWithLineDrawingCharacters) {
  PtyProgram p(CONSOLE_DEMO_PATH, {.env = {{"LC_ALL", "C"}}});
  ASSERT_TRUE(ScreenUp(p));
  EXPECT_EQ(p.Text(4, 1, 3), "┌──");
  EXPECT_EQ(p.Cell(78, 1).text, "┐");
  EXPECT_EQ(p.Cell(4, 3).text, "│");
  EXPECT_EQ(p.Cell(4, 5).text, "└");
  EXPECT_EQ(p.Cell(20, 7).text, "▒");  // B0h, a shade
  EXPECT_EQ(p.Text(10, 3, 11), "Normal text");
}

TEST(TerminalConsole, KeysArriveAsOldKeyCodesWhateverFormTheTerminalSends) {
  PtyProgram p(CONSOLE_DEMO_PATH);
  ASSERT_TRUE(ScreenUp(p));
  // One key of each kind: forms the decoder table covers in depth.
  p.Send("a\x1b[A\x1bOB\x1b[1~\x1b[4~\x1b[18;2~\x1b[21~\x7f\r\x13");
  // Ten keys give sixteen codes, each two hex digits and a space: 16 × 3 = 48 characters.
  EXPECT_EQ(KeysAfter(p, 10).substr(0, 48), "61 00 48 00 50 00 47 00 4F 00 5A 00 44 08 0D 13 ");
  p.Send("\x1b" "0");  // Alt+0
  KeysAfter(p, 11);
  // Alt+0 counts as one key, and the last-key line shows its two codes.
  EXPECT_TRUE(p.WaitForTextAt(10, 10, "Last 00 44"));
  p.Send("\xc3\xa9");  // é typed as UTF-8
  // The two UTF-8 bytes arrive as one key with a single code.
  EXPECT_TRUE(p.WaitForTextAt(10, 10, "Last 82"));
}

TEST(TerminalConsole, EscAloneIsTheEscKeyAfterAShortPause) {
  PtyProgram p(CONSOLE_DEMO_PATH);
  ASSERT_TRUE(ScreenUp(p));
  p.Send("\x1b");
  EXPECT_TRUE(p.WaitForTextAt(10, 10, "Last 1B", 1000));
  p.Send("\x1b");
  // An ESC followed by a 7 only after the delay stays two keys, so three keys in all are counted:
  // 1B 1B 37.
  p.Pump(150);  // long past the escape delay
  p.Send("7");
  EXPECT_TRUE(p.WaitForTextAt(10, 10, "Last 37"));
  EXPECT_NE(KeysAfter(p, 3).find("1B 1B 37"), std::string::npos);
}

TEST(TerminalConsole, CursorFollowsTheScreensPlaceAndShape) {
  PtyProgram p(CONSOLE_DEMO_PATH);
  ASSERT_TRUE(ScreenUp(p));
  // At start-up the cursor stands at column 10, row 12, and the shape changes below must leave it
  // there.
  EXPECT_EQ(p.CursorColumn(), 10);
  EXPECT_EQ(p.CursorRow(), 12);
  EXPECT_TRUE(p.CursorVisible());
  p.Send("\x15");  // underline
  ASSERT_TRUE(p.WaitUntil([&] { return p.CursorShape() == TermCursorShape::Underline; }, "underline cursor"));
  p.Send("\x0e");  // hidden
  ASSERT_TRUE(p.WaitUntil([&] { return !p.CursorVisible(); }, "hidden cursor"));
  p.Send("\x02");  // block
  ASSERT_TRUE(p.WaitUntil([&] { return p.CursorVisible() && p.CursorShape() == TermCursorShape::Block; },
                          "visible block cursor"));
  EXPECT_EQ(p.CursorColumn(), 10);
  EXPECT_EQ(p.CursorRow(), 12);
}

TEST(TerminalConsole, KeyPressedSeesAKeyWithoutTakingIt) {
  PtyProgram p(CONSOLE_DEMO_PATH);
  ASSERT_TRUE(ScreenUp(p));
  p.Send("\x10");
  ASSERT_TRUE(p.WaitForTextAt(10, 13, "Polling"));
  // The key the poll sees is still read afterwards: its codes follow the poll key's in the list.
  p.Send("\x1b[B");
  ASSERT_TRUE(p.WaitForTextAt(10, 13, "Pressed"));
  EXPECT_NE(KeysAfter(p, 2).find("10 00 50"), std::string::npos);
  // ESC alone is a key too once its delay has passed.
  p.Send("\x10");
  ASSERT_TRUE(p.WaitForTextAt(10, 10, "Last 10"));
  p.Send("\x1b");
  ASSERT_TRUE(p.WaitForTextAt(10, 13, "Pressed"));
  EXPECT_TRUE(p.WaitForTextAt(10, 10, "Last 1B"));
}

TEST(TerminalConsole, BelWrittenToTheScreenRingsTheTerminal) {
  PtyProgram p(CONSOLE_DEMO_PATH);
  ASSERT_TRUE(ScreenUp(p));
  p.Send("\x07");
  KeysAfter(p, 1);
  // The BEL key is echoed as one key, and the terminal counts exactly one bell.
  EXPECT_TRUE(p.WaitUntil([&] { return p.Bells() == 1; }, "one bell"));
}

TEST(TerminalConsole, FatalErrorIsReportedOnTheNormalScreenAfterItIsGivenBack) {
  PtyProgram p(CONSOLE_DEMO_PATH);
  ASSERT_TRUE(ScreenUp(p));
  p.Send("\x06");
  // The report must come after the alternate screen is left, so the normal screen shows it and
  // none of the demo's screen text.
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 5);
  EXPECT_TRUE(p.WaitForText("DOS error 5"));
  EXPECT_EQ(p.Screen().find("Normal text"), std::string::npos);
}

TEST(TerminalConsole, WaitForKeyReturnsWhenAKeyComesOrTheTimeIsUp) {
  PtyProgram p(CONSOLE_DEMO_PATH);
  ASSERT_TRUE(ScreenUp(p));
  p.Send("\x17");
  ASSERT_TRUE(p.WaitForTextAt(10, 13, "Waiting"));
  // With no key, the wait ends by itself within 3000 ms; with a key, it ends within 500 ms.
  EXPECT_TRUE(p.WaitForTextAt(10, 13, "Time up", 3000));
  p.Send("\x17");
  ASSERT_TRUE(p.WaitForTextAt(10, 13, "Waiting"));
  p.Send("x");
  EXPECT_TRUE(p.WaitForTextAt(10, 13, "Key came", 500));
}

TEST(TerminalConsole, TooSmallWindowIsExplainedAndTheScreenComesBackWhenLargeEnough) {
  PtyProgram p(CONSOLE_DEMO_PATH, {.columns = 60, .rows = 20});
  ASSERT_TRUE(p.WaitForText("too small"));
  EXPECT_TRUE(p.WaitForText("press ESC to end"));
  p.Send("abc");  // nobody can see what keys would do: they are dropped
  // The pump gives the demo time to take the three keys, and the count of 1 after z shows they
  // were dropped.
  p.Pump(100);
  p.Resize(80, 25);
  ASSERT_TRUE(ScreenUp(p));
  EXPECT_EQ(p.Text(4, 1, 3), "╔══");
  EXPECT_EQ(p.Screen().find("too small"), std::string::npos);
  p.Send("z");
  EXPECT_EQ(KeysAfter(p, 1).substr(0, 3), "7A ");

  // Shrinking again shows the notice; growing beyond 80x25 redraws it all.
  p.Resize(80, 23);
  ASSERT_TRUE(p.WaitForText("too small"));
  // 24 rows are enough: the folded layout, with Ready on row 24.
  p.Resize(80, 24);
  ASSERT_TRUE(p.WaitForTextAt(1, 24, "Ready"));
  // One column short is too small even with 25 rows.
  p.Resize(79, 25);
  ASSERT_TRUE(p.WaitForText("too small"));
  p.Resize(100, 30);
  ASSERT_TRUE(ScreenUp(p));
  EXPECT_EQ(p.Cell(78, 5).text, "╝");
  EXPECT_EQ(p.Text(10, 3, 11), "Normal text");
}

// A 24-row terminal shows rows 1 to 24 as they are and folds row 25 into row 24:
// the text of row 25 covers row 24 cell by cell, blanks and frame lines are left out.
TEST(TerminalConsole, In24RowsTheTextOfRow25ShowsOnRow24WithoutItsFrameLine) {
  PtyProgram p(CONSOLE_DEMO_PATH, {.columns = 80, .rows = 24});
  ASSERT_TRUE(p.WaitForTextAt(1, 24, "Ready"));
  EXPECT_EQ(p.Screen().find("too small"), std::string::npos);
  EXPECT_EQ(p.Text(4, 1, 3), "╔══");
  EXPECT_EQ(p.Text(10, 7, 16), "Glyphs: ☺♥░█éß£·");
  // Ready from row 25 covers the start of row 24, while row 25's frame line from column 9 is left
  // out, so row 24's own text stays visible.
  EXPECT_EQ(p.Text(1, 24, 32), "Ready    Row 24                 ");
  EXPECT_EQ(p.Cell(10, 24).background, kBlue);
  p.Send("z");
  EXPECT_EQ(KeysAfter(p, 1).substr(0, 3), "7A ");
  // The cursor on row 25 stands on row 24.
  p.Send("\x05");
  KeysAfter(p, 2);
  ASSERT_TRUE(p.WaitUntil([&] { return p.CursorRow() == 24 && p.CursorColumn() == 7; }, "the cursor at 7,24"));

  // Growing to 25 rows shows row 25 on its own again; shrinking folds it again.
  p.Resize(80, 25);
  ASSERT_TRUE(p.WaitForTextAt(1, 25, "Ready"));
  // With 25 rows, row 24 has blanks where Ready stood, and row 25 shows its own frame from column
  // 9.
  EXPECT_EQ(p.Text(1, 24, 16), "         Row 24 ");
  EXPECT_EQ(p.Text(9, 25, 3), "╚══");
  EXPECT_EQ(p.CursorRow(), 25);
  p.Resize(80, 24);
  ASSERT_TRUE(p.WaitForTextAt(1, 24, "Ready"));
  EXPECT_EQ(p.Text(1, 24, 32), "Ready    Row 24                 ");
  // The demo's quit key still ends it with code 0 after all the resizes.
  p.Send("\x11");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0);
}

TEST(TerminalConsole, EscInATooSmallWindowEndsTheProgram) {
  PtyProgram p(CONSOLE_DEMO_PATH, {.columns = 40, .rows = 10});
  ASSERT_TRUE(p.WaitForText("too small"));
  p.Send("\x1b");
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 1);
  // Even from the too-small notice, ESC leaves the alternate screen and restores the terminal's
  // modes.
  EXPECT_FALSE(p.AlternateScreen());
  EXPECT_TRUE(SameModes(p.Modes(), p.InitialModes()));
}

// One way of ending the demo: keys to send, or a signal when keys is empty, and the exit code it
// must give.
struct Ending {
  const char* how;
  std::string keys;  // sent to end the program, or
  int signal;        // sent to end it
  int exitCode;
};

// Lets gtest print each case by its how.
void PrintTo(const Ending& e, std::ostream* os) { *os << e.how; }

class TerminalRestored : public ::testing::TestWithParam<Ending> {};

TEST_P(TerminalRestored, OnEveryWayOut) {
  const Ending& e = GetParam();
  PtyProgram p(CONSOLE_DEMO_PATH);
  ASSERT_TRUE(ScreenUp(p));
  p.Send("\x15");  // the cursor shape changed too
  KeysAfter(p, 1);
  EXPECT_TRUE(p.AlternateScreen());
  EXPECT_FALSE(SameModes(p.Modes(), p.InitialModes())) << "raw while the screen is in use";
  if (!e.keys.empty()) p.Send(e.keys);
  if (e.signal != 0) p.Signal(e.signal);
  ASSERT_TRUE(p.WaitForExit());
  // Signals too must end in a normal exit, with the code the table gives.
  EXPECT_TRUE(p.Status().exited);
  EXPECT_EQ(p.Status().code, e.exitCode);
  EXPECT_FALSE(p.AlternateScreen());
  EXPECT_TRUE(p.CursorVisible());
  EXPECT_EQ(p.CursorShape(), TermCursorShape::Block);
  EXPECT_TRUE(SameModes(p.Modes(), p.InitialModes()));
}

// The signal cases expect 128 plus the signal number, the code a shell reports for a process ended
// by that signal; the last argument names each case by how.
INSTANTIATE_TEST_SUITE_P(Endings, TerminalRestored,
                         ::testing::Values(Ending{"Quit", "\x11", 0, 0}, Ending{"FatalError", "\x06", 0, 5},
                                           Ending{"Term", "", SIGTERM, 128 + SIGTERM},
                                           Ending{"Hangup", "", SIGHUP, 128 + SIGHUP},
                                           Ending{"Interrupt", "", SIGINT, 128 + SIGINT},
                                           Ending{"Quit_signal", "", SIGQUIT, 128 + SIGQUIT}),
                         [](const auto& info) { return std::string(info.param.how); });

TEST(TerminalConsole, ClosedTerminalEndsTheProgramWithoutSpinning) {
  // With hang-ups ignored, only the failing reads can end the program, and CPU under half a second
  // shows it did not loop on them.
  PtyProgram p(CONSOLE_DEMO_PATH, {.args = {"screen", "--ignore-hangup"}});
  ASSERT_TRUE(ScreenUp(p));
  p.Hangup();
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 1);
  EXPECT_LT(p.Status().cpuSeconds, 0.5);
}

TEST(TerminalConsole, ClosedTerminalEndsTheProgramByItsHangupSignalOrItsReads) {
  // Whichever the program notices first: the hang-up signal or the failing read.
  PtyProgram p(CONSOLE_DEMO_PATH);
  ASSERT_TRUE(ScreenUp(p));
  p.Hangup();
  ASSERT_TRUE(p.WaitForExit());
  // Either path is accepted: 128 + SIGHUP from the signal, or 1 from the failing read.
  EXPECT_TRUE(p.Status().code == 128 + SIGHUP || p.Status().code == 1) << p.Status().code;
  EXPECT_LT(p.Status().cpuSeconds, 0.5);
}

TEST(TerminalConsole, IdleProgramSleeps) {
  PtyProgram p(CONSOLE_DEMO_PATH);
  ASSERT_TRUE(ScreenUp(p));
  p.Send("\x1b");  // an ESC waiting for its sequence must not spin either
  p.Pump(700);
  p.Signal(SIGTERM);
  ASSERT_TRUE(p.WaitForExit());
  // Idling 700 ms with an ESC pending must use under 0.3 s of CPU.
  EXPECT_LT(p.Status().cpuSeconds, 0.3);
}

TEST(TerminalConsole, TerminationWaitsForTheStoreUpdateUnderWay) {
  TempDir dir;
  PtyProgram p(CONSOLE_DEMO_PATH, {.args = {"section", "800"}, .workingDirectory = dir.path()});
  ASSERT_TRUE(p.WaitForText("In section"));
  // The signal is sent only once the section has written begun, so it lands inside the update.
  ASSERT_TRUE(p.WaitUntil([&] { return ReadWholeFile(dir.File("section.txt")) == "begun\n"; }, "the update to begin"));
  p.Signal(SIGTERM);
  p.Pump(200);
  // 200 ms after SIGTERM the demo must still be inside the section; it ends only after writing
  // ended, with code 128 + SIGTERM.
  EXPECT_TRUE(p.Running()) << "ended in the middle of the update";
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 128 + SIGTERM);
  EXPECT_EQ(ReadWholeFile(dir.File("section.txt")), "begun\nended\n");
  EXPECT_EQ(p.Screen().find("Out of section"), std::string::npos) << "went on after the update";
  EXPECT_TRUE(SameModes(p.Modes(), p.InitialModes()));
}

TEST(TerminalConsole, LostTerminalDuringAStoreUpdateEndsAfterItWithoutSpinning) {
  TempDir dir;
  PtyProgram p(CONSOLE_DEMO_PATH,
               {.args = {"section", "2000", "--ignore-hangup"}, .workingDirectory = dir.path()});
  ASSERT_TRUE(p.WaitForText("In section"));
  ASSERT_TRUE(p.WaitUntil([&] { return ReadWholeFile(dir.File("section.txt")) == "begun\n"; }, "the update to begin"));
  p.Hangup();
  // Generous limits: the machine may be busy with other tests. A program that spun
  // through the two-second update would use well over a second of CPU.
  ASSERT_TRUE(p.WaitForExit(15000));
  // Hang-ups are ignored, so the failing reads end the program with code 1, but only after the
  // update has written ended.
  EXPECT_EQ(p.Status().code, 1);
  EXPECT_EQ(ReadWholeFile(dir.File("section.txt")), "begun\nended\n");
  EXPECT_LT(p.Status().cpuSeconds, 0.6);
}

TEST(TerminalConsole, StopGivesTheTerminalBackAndContinueRedraws) {
  PtyProgram p(CONSOLE_DEMO_PATH);
  ASSERT_TRUE(ScreenUp(p));
  p.Signal(SIGTSTP);
  ASSERT_TRUE(p.WaitForStop());
  // The short pump lets the terminal's restored state arrive before it is checked.
  p.Pump(50);
  EXPECT_FALSE(p.AlternateScreen());
  EXPECT_TRUE(SameModes(p.Modes(), p.InitialModes()));
  p.Signal(SIGCONT);
  ASSERT_TRUE(p.WaitUntil([&] { return p.AlternateScreen(); }, "the screen back"));
  ASSERT_TRUE(ScreenUp(p));
  EXPECT_EQ(p.Text(10, 3, 11), "Normal text");
  p.Send("q");
  EXPECT_EQ(KeysAfter(p, 1).substr(0, 3), "71 ");

  // The window shrank while the program was stopped: it notices on resuming.
  p.Signal(SIGTSTP);
  ASSERT_TRUE(p.WaitForStop());
  // The window is resized while the demo is stopped, so only its handling of SIGCONT can notice
  // the change.
  p.Resize(70, 25);
  p.Signal(SIGCONT);
  EXPECT_TRUE(p.WaitForText("too small"));
}

TEST(TerminalConsole, WithoutKeyboardAKeyReadEndsTheProgramInsteadOfWaiting) {
  // With standard input not on the terminal, a key read ends the demo with code 1, and the modes
  // it found are left as they were.
  PtyProgram p(CONSOLE_DEMO_PATH, {.stdinFromTerminal = false});
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 1);
  EXPECT_TRUE(SameModes(p.Modes(), p.InitialModes()));
}

TEST(TerminalConsolePlain, WritesUtf8GlyphsAndNoInverseToAFile) {
  // With standard output going to a file, glyphs are written as UTF-8, inverse text as plain text,
  // and the alternate screen is never used.
  PtyProgram p(CONSOLE_DEMO_PATH, {.args = {"plain", "300"}, .captureStdout = true, .stdinFromTerminal = false});
  ASSERT_TRUE(p.WaitForExit(5000));
  EXPECT_EQ(p.Status().code, 0);
  EXPECT_EQ(p.StandardOutput(), "Plain ☺ text ╔═╗\ninverse normal\nNo keyboard\nPress a key\nNo key\n");
  EXPECT_FALSE(p.EverAlternateScreen());
}

TEST(TerminalConsolePlain, ShowsInverseOnATerminalAndTakesAKeyInItsPause) {
  PtyProgram p(CONSOLE_DEMO_PATH, {.args = {"plain"}});
  ASSERT_TRUE(p.WaitForText("Press a key"));
  EXPECT_EQ(p.Text(1, 1, 16), "Plain ☺ text ╔═╗");
  // On a terminal, plain mode marks inverse text with the reverse attribute: column 1 of row 2 has
  // it, column 9 does not.
  EXPECT_TRUE(p.Cell(1, 2).reverse);
  EXPECT_FALSE(p.Cell(9, 2).reverse);
  EXPECT_EQ(p.Row(3).substr(0, 8), "Keyboard");
  p.Send("\x1b[B");
  // The key taken during the pause is shown as its two codes before the demo ends with 0.
  ASSERT_TRUE(p.WaitForText("Key 00 50"));
  ASSERT_TRUE(p.WaitForExit());
  EXPECT_EQ(p.Status().code, 0);
  EXPECT_FALSE(p.EverAlternateScreen());
  EXPECT_TRUE(SameModes(p.Modes(), p.InitialModes()));
}

}  // namespace
}  // namespace vorn::testing
