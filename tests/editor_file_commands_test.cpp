#include <gtest/gtest.h>

#include <string>

#include "console/editor.h"
#include "platform/console.h"
#include "support/editor_harness.h"

namespace vorn {
namespace {

using namespace vorn::testing;

const std::string kText = "first line\r\nsecond line\r\nthird line";

// Paragraphs "line 1" to "line 12": more than a window of nine rows.
std::string TwelveLines() {
  std::string text;
  for (int i = 1; i <= 12; ++i) text += (i > 1 ? "\r\nline " : "line ") + std::to_string(i);
  return text;
}

// ---- Prompts and the name entry ----

TEST(EditorFileCommandPrompts, CommandKeysAskForANameOnTheBottomRow) {
  struct Case {
    std::string keys;    // up to the moment the prompt waits
    std::string prompt;  // the bottom row then, in a window of 73 columns
    std::string narrowPrompt;  // in a window of 10 columns
  };
  const Case cases[] = {
      {kF7, " Input file name:", " name:"},
      {kF8, " Output file name:", "  name:"},
      {kCtrlK + "r", " Input file name:", " name:"},
      {kCtrlK + "R", " Input file name:", " name:"},
      {kCtrlK + "\x12", " Input file name:", " name:"},
      {kCtrlK + "2", " Input file name:", " name:"},
      {kCtrlK + "w", " Output file name:", "  name:"},
      {kCtrlK + "W", " Output file name:", "  name:"},
      {kCtrlK + "\x17", " Output file name:", "  name:"},
      {kCtrlK + "7", " Output file name:", "  name:"},
  };
  for (const Case& c : cases) {
    for (int16_t right : {77, 14}) {
      SCOPED_TRACE(c.prompt + " right " + std::to_string(right));
      PacedConsole con;
      InstalledConsole installed(con);
      EditCall call;
      call.right = right;
      const EditOutcome out = RunEditor(con, kText, c.keys + kSnap + kEsc + kSnap + kF10, call);
      EXPECT_EQ(SnapshotRow(con, 0, call, 8), right == 77 ? c.prompt : c.narrowPrompt);
      EXPECT_EQ(SnapshotRow(con, 0, call, 7), "");
      EXPECT_EQ(SnapshotRow(con, 0, call, 0), "first line");
      // ESC cancels: the window is drawn again and the text is as it was.
      EXPECT_EQ(SnapshotRow(con, 1, call, 8), "");
      EXPECT_EQ(SnapshotRow(con, 1, call, 1), right == 77 ? "second line" : "second");
      EXPECT_EQ(out.text, kText + "\r\n");
      EXPECT_EQ(out.mode, 0);
    }
  }
}

TEST(EditorFileCommandPrompts, NameEntryEchoesPrintableCharactersAndTakesBackspace) {
  PacedConsole con;
  InstalledConsole installed(con);
  EditCall call;
  // A key without a character is ignored (its scan code with it), and so are control characters.
  const std::string keys = kF7 + "ab" + kSnap + kBackspace + kSnap + kLeft + "c" + "\x01" + "d" + kSnap + kEsc + kF10;
  RunEditor(con, kText, keys, call);
  EXPECT_EQ(SnapshotRow(con, 0, call, 8), " Input file name:  ab");
  EXPECT_EQ(SnapshotRow(con, 1, call, 8), " Input file name:  a");
  EXPECT_EQ(SnapshotRow(con, 2, call, 8), " Input file name:  acd");
}

TEST(EditorFileCommandPrompts, NameEntryStaysInsideTheWindow) {
  PacedConsole con;
  InstalledConsole installed(con);
  EditCall call;
  call.right = 40;  // the name starts at column 24: seventeen of its characters show
  RunEditor(con, kText, kF7 + std::string(30, 'n') + kSnap + kEsc + kF10, call);
  EXPECT_EQ(con.Snapshots().at(0)[18].substr(23), std::string(17, 'n') + std::string(40, ' '));
}

TEST(EditorFileCommandPrompts, AbandonedCtrlKLeavesTheBottomRowsBlankUntilTheNextDrawing) {
  for (const std::string& second : {kLeft, std::string("q"), std::string("x"), kF10}) {
    SCOPED_TRACE(static_cast<int>(second.back()));
    PacedConsole con;
    InstalledConsole installed(con);
    EditCall call;
    const EditOutcome out =
        RunEditor(con, TwelveLines(), kCtrlK + kSnap + second + kSnap + kDown + kSnap + kF10, call);
    EXPECT_EQ(SnapshotRow(con, 0, call, 7), " ^K");
    EXPECT_EQ(SnapshotRow(con, 0, call, 8), "");
    EXPECT_EQ(SnapshotRow(con, 1, call, 7), "");
    EXPECT_EQ(SnapshotRow(con, 1, call, 8), "");
    EXPECT_EQ(SnapshotRow(con, 1, call, 0), "line 1");
    EXPECT_EQ(SnapshotRow(con, 2, call, 7), "line 8");
    EXPECT_EQ(SnapshotRow(con, 2, call, 8), "line 9");
    EXPECT_EQ(out.exitCode, 50);  // the key after Ctrl+K was taken by it, even F10
  }
}

}  // namespace
}  // namespace vorn
