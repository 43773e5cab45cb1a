/*
 * Drives the text editor through a paced fake console and checks what it draws, what it hands back
 * and what it returns. The tests cover paragraph wrapping into window rows, each editing key, exit
 * codes for leaving and for bad arguments, cursor placement, scrolling, and when typing is echoed
 * rather than redrawn. Each test installs a PacedConsole for its own scope, builds an EditCall,
 * and feeds a text and a key string to RunEditor. It then reads window rows, numbered snapshots or
 * the cursor position back from the console. Key strings that edit end with F10, F9 or ESC so the
 * editor returns; kSnap marks where a snapshot is taken and kPause where typing pauses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/editor.h"
#include "platform/console.h"
#include "support/editor_harness.h"

namespace vorn {
namespace {

using namespace vorn::testing;

// Concatenates keys the given number of times; a count of zero or less gives an empty string, so
// Repeat(kDown, 3) is three DOWN keys.
std::string Repeat(const std::string& keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += keys;
  return out;
}

// Default EditCall with only the right column changed. With the default left column, Columns(14)
// gives a window ten columns wide, which is why the layout rows below are cut at ten characters.
EditCall Columns(int16_t right) {
  EditCall call;
  call.right = right;
  return call;
}

// Twenty paragraphs "L01" to "L20": more than two windows of nine rows.
std::string TwentyLines() {
  std::string text;
  for (int i = 1; i <= 20; ++i) {
    // CR LF goes only between paragraphs, so the text has no closing paragraph end and the last
    // line is L20 itself.
    if (i > 1) text += "\r\n";
    // Two-digit numbering keeps every line three characters wide: i = 7 gives L07 and i = 12 gives
    // L12.
    text += (i < 10 ? "L0" : "L") + std::to_string(i);
  }
  return text;
}

// Ten words of nine letters ("aaaaaaaaa bbbbbbbbb ..."), the last one with a "!": 100 characters.
std::string HundredCharacterParagraph() {
  std::string text;
  for (int i = 0; i < 10; ++i) {
    if (i > 0) text += ' ';
    // Word i is nine copies of the i-th letter, so the separating blanks sit at offsets 9, 19, up
    // to 89.
    text += std::string(9, static_cast<char>('a' + i));
  }
  return text + "!";
}

// ---- Layout ----

struct LayoutCase {
  // Shown by SCOPED_TRACE so a failure names the wrapping rule being checked.
  const char* rule;
  int16_t right;
  std::string text;
  // Expected window rows from the top; rows after the last listed one are not checked.
  std::vector<std::string> rows;
};

TEST(EditorLayout, LinesWrapAtWordsAndParagraphEnds) {
  const std::string hundred = HundredCharacterParagraph();
  // Worked case one: right 77 makes the window 73 columns wide, so the first 74 characters are
  // searched for a blank. The last blank among them is at offset 69; it ends row one and is not
  // shown, and row two starts at offset 70.
  const LayoutCase cases[] = {
      {"a paragraph breaks at the last blank within the first W + 1 characters, which is not shown", 77, hundred,
       {hundred.substr(0, 69), hundred.substr(70)}},
      {"a word longer than the width is cut at the width", 14, "abcdefghijklmno pq", {"abcdefghij", "klmno pq"}},
      {"a long word is cut again on every row", 14, "abcdefghijabcdefghijab", {"abcdefghij", "abcdefghij", "ab"}},
      {"of two blanks at a break the first ends the row and the second is swallowed", 14, "aaaaaaaaa  bbb",
       {"aaaaaaaaa", "bbb"}},
      {"a first blank just past the width is swallowed and the second begins the next row", 14, "aaaaaaaaaa  bbb",
       {"aaaaaaaaaa", " bbb"}},
      {"a paragraph of exactly the width takes one row", 14, "aaaaaaaaaa\r\nbb\r\ncc", {"aaaaaaaaaa", "bb", "cc"}},
      {"empty paragraphs keep their rows", 14, "a\r\n\r\nb", {"a", "", "b", ""}},
      {"a control byte shows as its glyph and is a place to break", 14, "abcdefgh\x01ijk", {"abcdefgh", "\x01ijk"}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.rule);
    PacedConsole con;
    InstalledConsole installed(con);
    EditCall call = Columns(c.right);
    // Mode 1 draws once and returns without reading a key, so these cases give no keys at all.
    call.mode = 1;
    const EditOutcome out = RunEditor(con, c.text, "", call);
    EXPECT_EQ(out.exitCode, 0);
    // Compares each expected row with what the window shows after the single drawing.
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(WindowRow(con, call, static_cast<int>(r)), c.rows[r]) << r;
  }
}

TEST(EditorLayout, DrawOnceShowsTheFirstWindowAndReturnsWithoutReadingAKey) {
  PacedConsole con;
  InstalledConsole installed(con);
  EditCall call;
  call.mode = 1;
  call.startAtEnd = 1;  // has no effect when drawing once
  const std::string text = TwentyLines();
  const EditOutcome out = RunEditor(con, text, "", call);  // a key read would stop the test program
  EXPECT_EQ(out.exitCode, 0);
  // The returned mode is 0, the same value the editing tests expect for an unmodified text.
  EXPECT_EQ(out.mode, 0);
  EXPECT_EQ(out.text, text);  // nothing handed back
  // Nine rows of the default window show L01 to L09.
  EXPECT_EQ(WindowRow(con, call, 0), "L01");
  EXPECT_EQ(WindowRow(con, call, 8), "L09");
  EXPECT_EQ(con.RowText(19, call.left, call.right), std::string(73, ' '));  // the window ends at row 18
}

TEST(EditorLayout, FirstDrawingBlanksWhateverTheWindowShowed) {
  PacedConsole con;
  InstalledConsole installed(con);
  EditCall call;
  call.mode = 1;
  // The two extra arguments fill the window before the call; rows 2 to 8 reading empty show that
  // the first drawing overwrote the fill.
  RunEditor(con, "ab\r\ncd", "", call, 0x17, '#');
  EXPECT_EQ(WindowRow(con, call, 0), "ab");
  EXPECT_EQ(WindowRow(con, call, 1), "cd");
  for (int r = 2; r < 9; ++r) EXPECT_EQ(WindowRow(con, call, r), "") << r;
}

TEST(EditorLayout, CellsTakeTheAttributeOfTheWindowsTopLeftCell) {
  PacedConsole con;
  InstalledConsole installed(con);
  EditCall call;
  call.mode = 1;
  // Fills every window cell with a marked character so that any cell the editor does not rewrite
  // would still show it.
  for (int row = call.top; row <= call.bottom; ++row)
    for (int column = call.left; column <= call.right; ++column) con.PutCell(column, row, Cell{'#', 0x17});
  // Only the top-left cell carries a different attribute; the checks below show that every cell
  // drawn takes it.
  con.PutCell(call.left, call.top, Cell{' ', 0x4E});
  int16_t mode = 1, exitCode = -1, length = 2;
  char text[8] = "ab";
  // EditText is called directly, not through RunEditor, so the cells set above stay as they are
  // when the editor starts; length 2 covers the two characters of the buffer.
  EditText(call.top, call.left, call.bottom, call.right, 0, 4000, "A", mode, exitCode, text, length);
  EXPECT_EQ(con.CellAt(call.left, call.top), (Cell{'a', 0x4E}));
  // Even the bottom-right cell, beyond any text, is blanked with the top-left attribute.
  EXPECT_EQ(con.CellAt(call.right, call.bottom), (Cell{' ', 0x4E}));
}

// ---- Editing and leaving ----

struct EditCase {
  const char* rule;
  std::string text;
  std::string keys;
  // Text expected after the call; where nothing is handed back it is the original text unchanged.
  std::string handedBack;
  int16_t exitCode;
  // Compared with the returned mode: 1 when the text was changed, 0 when it was not.
  int16_t modified;
  int16_t capacity = 4000;
  std::string literalKeys = "A";
  int16_t mode = 0;
};

TEST(EditorEditing, KeysChangeTheTextAsTheirRulesSay) {
  // Worked capacity cases: with capacity 5, "abcde" is full and typing or ENTER is dropped; with
  // capacity 3, "ab" plus "xyz" keeps only "x"; with capacity 4, "abc" has one free byte but ENTER
  // needs two. Mode 4 is the read-only view. F10 returns 50, F9 returns 51 and an abort returns
  // 99.
  const EditCase cases[] = {
      {"typed characters go into an empty text", "", "hello" + kF10, "hello\r\n", 50, 1},
      {"F9 leaves with 51", "abc", kF9, "abc\r\n", 51, 0},
      {"trailing blanks and paragraph ends become one CR LF", "abc  \r\n\r\n  ", kF10, "abc\r\n", 50, 0},
      {"a text of only blanks and paragraph ends hands nothing back", "  \r\n \r\n", kF10, "  \r\n \r\n", 50, 0},
      {"a text deleted to nothing hands nothing back", "ab", kDel + kDel + kF10, "ab", 50, 1},
      {"typing inserts at the cursor", "ac", kRight + "b" + kF10, "abc\r\n", 50, 1},
      {"BACKSPACE at a paragraph's start joins the paragraphs", "ab\r\ncd", kDown + kBackspace + kF10, "abcd\r\n",
       50, 1},
      {"BACKSPACE removes only one of two empty lines", "ab\r\n\r\n\r\ncd", Repeat(kDown, 3) + kBackspace + kF10,
       "ab\r\n\r\ncd\r\n", 50, 1},
      {"BACKSPACE removes the character before the cursor", "abc", kEnd + kBackspace + kF10, "ab\r\n", 50, 1},
      {"BACKSPACE at the first position does nothing", "abc", kBackspace + kF10, "abc\r\n", 50, 0},
      {"DEL on a paragraph's end joins the paragraphs", "ab\r\ncd", kEnd + kDel + kF10, "abcd\r\n", 50, 1},
      {"DEL after the last character does nothing", "ab", kEnd + kDel + kF10, "ab\r\n", 50, 0},
      {"overwrite mode replaces characters", "abc", kIns + "xy" + kF10, "xyc\r\n", 50, 1},
      {"overwrite mode inserts on a paragraph's end", "ab\r\ncd", kIns + kEnd + "xy" + kF10, "abxy\r\ncd\r\n", 50, 1},
      {"overwrite mode appends after the last character", "ab", kIns + kEnd + "c" + kF10, "abc\r\n", 50, 1},
      {"BACKSPACE in overwrite mode blanks the previous character", "abc",
       kIns + kRight + kRight + kBackspace + kF10, "a c\r\n", 50, 1},
      {"after a blanking BACKSPACE the cursor stands on the blank", "abc",
       kIns + kRight + kRight + kBackspace + "x" + kF10, "axc\r\n", 50, 1},
      {"ENTER splits a paragraph", "abcd", kRight + kRight + kEnter + kF10, "ab\r\ncd\r\n", 50, 1},
      {"ENTER in overwrite mode only moves to the next line", "ab\r\ncd", kIns + kEnter + "x" + kF10, "ab\r\nxd\r\n", 50,
       1},
      {"ENTER in overwrite mode on the last line appends a paragraph end", "ab", kIns + kEnter + "x" + kF10,
       "ab\r\nx\r\n", 50, 1},
      {"a backslash cannot be the first character", "", "\\a\\" + kF10, "a\\\r\n", 50, 1},
      {"a backslash at the first position of a text is ignored", "ab", "\\" + kF10, "ab\r\n", 50, 0},
      {"TAB is ignored", "", "a\tb" + kF10, "ab\r\n", 50, 1},
      {"literal keys are typed even when they have a meaning", "", "a\t\x1b" "b" + kF10, "a\t\x1b" "b\r\n", 50, 1,
       4000, "\t\x1b"},
      {"other control characters are typed", "", "a\x01" + kF10, "a\x01\r\n", 50, 1},
      {"a full text drops typed characters and ENTER", "abcde", "x" + kEnter + kEnd + "y" + kF10, "abcde\r\n", 50, 0,
       5},
      {"appending stops at the capacity", "ab", kEnd + "xyz" + kF10, "abx\r\n", 50, 1, 3},
      {"ENTER needs room for two bytes", "abc", kEnd + kEnter + kF10, "abc\r\n", 50, 0, 4},
      {"a length beyond the capacity is cut to the capacity", "abcdefgh", kF10, "abcd\r\n", 50, 0, 4},
      {"movements alone leave the text unmodified", "ab\r\ncd",
       kDown + kRight + kLeft + kUp + kEnd + kHome + kPgDn + kPgUp + kF10, "ab\r\ncd\r\n", 50, 0},
      {"UP on the first line, DOWN on the last and RIGHT at the end change nothing", "ab\r\ncd",
       kUp + "1" + kDown + kDown + "2" + kEnd + kRight + "3" + kF10, "1ab\r\nc2d3\r\n", 50, 1},
      {"LEFT at the first position changes nothing", "ab", kLeft + "x" + kF10, "xab\r\n", 50, 1},
      {"HOME and END go to the ends of the display line", "abc def", kEnd + "x" + kHome + "y" + kF10,
       "yabc defx\r\n", 50, 1},
      {"ESC then N goes on editing", "abc", "x" + kEsc + "n" + "y" + kF10, "xyabc\r\n", 50, 1},
      {"ESC then Y quits and hands nothing back", "abc", "x" + kEsc + "Y", "abc", 99, 1},
      {"the abort question waits for Y or N", "abc", kEsc + "q" + kLeft + kEnter + "N" + kF10, "abc\r\n", 50, 0},
      {"a read-only view refuses typing, BACKSPACE and DEL", "ab\r\ncd  \r\n",
       "x" + kEnd + kBackspace + kHome + kDel + kEnter + kF10, "ab\r\ncd\r\n", 50, 0, 4000, "A", 4},
      {"a read-only view leaves with ESC at once", "ab", kEsc, "ab", 99, 0, 4000, "A", 4},
      {"a read-only view leaves with F9", "ab", kF9, "ab\r\n", 51, 0, 4000, "A", 4},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.rule);
    PacedConsole con;
    InstalledConsole installed(con);
    EditCall call;
    call.capacity = c.capacity;
    call.literalKeys = c.literalKeys;
    call.mode = c.mode;
    const EditOutcome out = RunEditor(con, c.text, c.keys, call);
    EXPECT_EQ(out.text, c.handedBack);
    EXPECT_EQ(out.exitCode, c.exitCode);
    EXPECT_EQ(out.mode, c.modified);
    // Every queued key must be consumed, so a case whose keys outlast the editor's return fails
    // here.
    EXPECT_EQ(con.KeysLeft(), 0u);
  }
}

// Notes the help box's notice row at every wait, which is when a notice shows.
class NoticeConsole : public PacedConsole {
 public:
  // Captures row 23 from column 10 to 77 before each wait. A row of only blanks becomes an empty
  // string, because npos + 1 wraps to 0 and the whole row is erased.
  void Delay(int milliseconds) override {
    std::string row = RowText(23, 10, 77);
    row.erase(row.find_last_not_of(' ') + 1);
    notices.push_back(row);
    PacedConsole::Delay(milliseconds);
  }
  // One entry per Delay call, in call order.
  std::vector<std::string> notices;
};

TEST(EditorEditing, CharactersThatFindTheTextFullAreReportedOnceABurstInTheHelpBox) {
  // With capacity 10 and the text "abc", seven characters still fit: "defghij" fills the text
  // exactly, while "defghijklmn" loses four characters.
  const std::string kFull = "Only 10 characters fit in the text: the rest was left out.";
  const struct {
    const char* rule;
    std::string keys;
    std::string handedBack;
    std::vector<std::string> notices;
  } cases[] = {
      {"a paste that fits says nothing", std::string("defghij") + kPause + kF10, "defghijabc\r\n", {}},
      {"a paste that does not fit says so when the keyboard runs empty", std::string("defghijklmn") + kPause + kF10,
       "defghijabc\r\n", {kFull}},
      {"the burst that ends the call is reported at its end", "defghijklmn" + kF10, "defghijabc\r\n", {kFull}},
      {"each burst that loses characters is reported", std::string("defghijk") + kPause + "lm" + kPause + kF10, "defghijabc\r\n",
       {kFull, kFull}},
      {"ENTER that finds no room is lost too", "defghij" + kEnter + kPause + kF10, "defghijabc\r\n", {kFull}},
      {"overwriting in a full text loses nothing", std::string("defghij") + kPause + kHome + kIns + "xyz" + kPause + kF10,
       "xyzghijabc\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    NoticeConsole con;
    InstalledConsole installed(con);
    // Writes a help line on row 22 so that the test can check that the help box is restored after
    // any notice.
    con.GotoXY(10, 22);
    con.Write("Press F10 when finished with the message.");
    EditCall call;
    call.capacity = 10;
    // Typed characters go in at the start of the text, which is why every result begins with the
    // typed letters and ends with "abc".
    const EditOutcome out = RunEditor(con, "abc", c.keys, call);
    EXPECT_EQ(out.text, c.handedBack);
    EXPECT_EQ(con.notices, c.notices);
    EXPECT_EQ(con.RowText(22, 10, 50), "Press F10 when finished with the message.") << "the help box came back";
    // The notice row is blank again after the call.
    EXPECT_EQ(con.RowText(23, 10, 77), std::string(68, ' '));
  }
}

TEST(EditorEditing, ShiftedTwoAndEightAreIgnored) {
  PacedConsole con;
  InstalledConsole installed(con);
  con.SetShiftHeld(true);
  // With shift held, "1285" leaves only "15", so the digits 2 and 8 are not typed.
  EXPECT_EQ(RunEditor(con, "", "1285" + kF10).text, "15\r\n");
}

TEST(EditorEditing, BadArgumentsReturnTheirCodeAndDrawNothing) {
  struct BadCase {
    int16_t top, left, bottom, right, capacity;
    std::string literalKeys;
    int16_t exitCode;
  };
  // Codes by argument: 501 top (0 or 25), 502 bottom (equal to top or 26), 503 left (1 or 71), 504
  // right (too close to left, or 79), 505 capacity (0, 20001 or -1), 506 empty literal keys. The
  // last two rows show the order of the checks: top is reported before left, and left before
  // right.
  const BadCase cases[] = {
      {0, 5, 18, 77, 4000, "A", 501},     {25, 5, 26, 77, 4000, "A", 501},   {10, 5, 10, 77, 4000, "A", 502},
      {10, 5, 26, 77, 4000, "A", 502},    {10, 1, 18, 77, 4000, "A", 503},   {10, 71, 18, 77, 4000, "A", 503},
      {10, 20, 18, 20, 4000, "A", 504},   {10, 5, 18, 9, 4000, "A", 504},    {10, 5, 18, 79, 4000, "A", 504},
      {10, 5, 18, 77, 0, "A", 505},       {10, 5, 18, 77, 20001, "A", 505},  {10, 5, 18, 77, -1, "A", 505},
      {10, 5, 18, 77, 4000, "", 506},     {0, 1, 0, 0, 0, "", 501},          {10, 1, 18, 0, 0, "", 503},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.exitCode);
    PacedConsole con;
    InstalledConsole installed(con);
    EditCall call;
    call.top = c.top;
    call.left = c.left;
    call.bottom = c.bottom;
    call.right = c.right;
    call.capacity = c.capacity;
    call.literalKeys = c.literalKeys;
    // A cleared screen and a blank fill make any drawing by the editor visible as a non-blank
    // cell.
    con.ClearScreen();
    const EditOutcome out = RunEditor(con, "abc\r\n", "", call, 0x07, ' ');
    EXPECT_EQ(out.exitCode, c.exitCode);
    EXPECT_EQ(out.text, "abc\r\n");
    // The whole screen must stay blank, not just the window.
    for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(con.RowText(row), std::string(80, ' ')) << row;
  }
}

// ---- Cursor and window ----

struct CursorCase {
  const char* rule;
  std::string text;
  std::string keys;
  int column;  // from the window's left column, 0 first
  int row;     // from the window's top row, 0 first
  // Right column 14 gives a window ten columns wide, columns 0 to 9 from its left.
  int16_t right = 14;
  int16_t mode = 0;
};

TEST(EditorCursor, CursorStandsWhereItsPositionShows) {
  const CursorCase cases[] = {
      {"a cursor at a cut shows at the start of the second row", "abcdefghijklmno", Repeat(kRight, 10), 0, 1},
      {"END on a full last row stops on its last character", "abcdefghij", kEnd, 9, 0},
      {"after a text that fills its last row the cursor is on the next row", "abcdefghij", kEnd + kRight, 0, 1},
      {"the blank of a break stands just past the window's right column", "abcdefghij klm", kEnd, 10, 0},
      {"RIGHT from a break's blank goes to the next row's first column", "abcdefghij klm", kEnd + kRight, 0, 1},
      {"END stops on a paragraph's end", "ab\r\ncd", kEnd, 2, 0},
      {"HOME goes to the display line's start", "abcdefghij klm", kDown + kEnd + kHome, 0, 1},
      {"LEFT from the first column goes to the end of the line above", "ab\r\ncd", kDown + kLeft, 2, 0},
      {"UP keeps the column but stops at the line's end", "ab\r\ncdefg", kDown + kEnd + kUp, 2, 0},
      {"DOWN keeps the column", "abcdefg\r\nabcdefg", Repeat(kRight, 3) + kDown, 3, 1},
      {"DOWN stops after the text's last character", "abcdefg\r\nab", kEnd + kDown, 2, 1},
      {"DOWN does not reach the empty line after a closing paragraph end", "ab\r\n", kDown, 0, 0},
      {"ENTER in a read-only view acts as DOWN", "ab\r\ncd", kEnter, 0, 1, 14, 4},
  };
  for (const CursorCase& c : cases) {
    SCOPED_TRACE(c.rule);
    PacedConsole con;
    InstalledConsole installed(con);
    EditCall call = Columns(c.right);
    call.mode = c.mode;
    RunEditor(con, c.text, c.keys + kF10, call);
    // The editor leaves the console cursor where its own cursor stood when F10 returned.
    EXPECT_EQ(con.WhereX(), call.left + c.column);
    EXPECT_EQ(con.WhereY(), call.top + c.row);
  }
}

TEST(EditorCursor, StartAtEndShowsTheEndOfTheText) {
  struct Case {
    std::string text;
    int column, row;
    std::string topRow;
  };
  // The first step back from the end reaches only the start of the last line, so
  // the last line shows on the row above the bottom row.
  const Case cases[] = {{"ab", 2, 0, "ab"}, {TwentyLines(), 3, 7, "L13"}, {"ab\r\n", 0, 1, "ab"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topRow);
    PacedConsole con;
    InstalledConsole installed(con);
    EditCall call;
    call.startAtEnd = 1;
    RunEditor(con, c.text, kF10, call);
    EXPECT_EQ(con.WhereX(), call.left + c.column);
    EXPECT_EQ(con.WhereY(), call.top + c.row);
    // For TwentyLines, L20 sits on row 7, so the top row shows L13 and rows 0 to 7 show L13 to
    // L20; "ab\r\n" puts the cursor on row 1, the empty line after the closing CR LF.
    EXPECT_EQ(WindowRow(con, call, 0), c.topRow);
  }
}

struct ScrollCase {
  const char* rule;
  std::string keys;
  std::string topRow;
  int column, row;
  int16_t startAtEnd = 0;
};

TEST(EditorCursor, MovementsScrollTheWindow) {
  // Worked numbers with nine rows: PGDN puts L09 on top, a second PGDN L17. PGUP from L17 goes
  // back eight lines to L09. After a start at the end the top is L13, so PGUP goes back to L05.
  const ScrollCase cases[] = {
      {"PGDN makes the bottom row's line the top line", kPgDn, "L09", 0, 0},
      {"a second PGDN does the same again", kPgDn + kPgDn, "L17", 0, 0},
      {"with the text ending inside the window PGDN makes its last line the top line", Repeat(kPgDn, 3), "L20", 0, 0},
      {"a further PGDN changes nothing", Repeat(kPgDn, 4), "L20", 0, 0},
      {"PGUP steps back one window less a line", kPgDn + kPgDn + kPgUp, "L09", 0, 0},
      {"PGUP at the top of the text goes to position 1", kRight + kRight + kPgUp, "L01", 0, 0},
      {"DOWN on the bottom row scrolls one line", Repeat(kDown, 9), "L02", 0, 8},
      {"UP on the top row steps back one line", kPgDn + kUp, "L08", 0, 0},
      {"LEFT from the top row's first column steps back one line", kPgDn + kLeft, "L08", 3, 0},
      {"RIGHT past the bottom row's end scrolls one line", Repeat(kDown, 8) + kEnd + kRight, "L02", 0, 8},
      {"PGUP after a start at the end", kPgUp, "L05", 0, 0, 1},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.rule);
    PacedConsole con;
    InstalledConsole installed(con);
    EditCall call;
    call.startAtEnd = c.startAtEnd;
    RunEditor(con, TwentyLines(), c.keys + kF10, call);
    EXPECT_EQ(WindowRow(con, call, 0), c.topRow);
    EXPECT_EQ(con.WhereX(), call.left + c.column);
    EXPECT_EQ(con.WhereY(), call.top + c.row);
  }
}

TEST(EditorCursor, PagingThroughAWrappedParagraphLandsOnLineStarts) {
  // Twelve words of four letters in a window of 10 columns and 3 rows: two words a row.
  const std::string text = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll";
  PacedConsole con;
  InstalledConsole installed(con);
  EditCall call = Columns(14);
  // Bottom 12 with the default top row gives the three rows that the comment above describes.
  call.bottom = 12;
  // Each kSnap takes a numbered snapshot, 0 after the first PGDN, 1 after the second and 2 after
  // the first PGUP; WindowRow then reads the final screen after the second PGUP.
  RunEditor(con, text, kPgDn + kSnap + kPgDn + kSnap + kPgUp + kSnap + kPgUp + kF10, call);
  EXPECT_EQ(SnapshotRow(con, 0, call, 0), "eeee ffff");
  EXPECT_EQ(SnapshotRow(con, 1, call, 0), "iiii jjjj");
  // After the second PGDN only "kkkk llll" follows the top line, so the third row is blank.
  EXPECT_EQ(SnapshotRow(con, 1, call, 2), "");
  EXPECT_EQ(SnapshotRow(con, 2, call, 0), "eeee ffff");
  EXPECT_EQ(WindowRow(con, call, 0), "aaaa bbbb");
}

TEST(EditorCursor, InsertModeShowsABlockAndOverwriteModeAnUnderline) {
  const struct {
    std::string keys;
    CursorShape shape;
  } cases[] = {{"", CursorShape::Block}, {kIns, CursorShape::Underline}, {kIns + kIns, CursorShape::Block}};
  for (const auto& c : cases) {
    PacedConsole con;
    InstalledConsole installed(con);
    RunEditor(con, "ab", c.keys + kF10);
    EXPECT_EQ(con.GetCursorShape(), c.shape);
  }
}

// ---- Drawing ----

TEST(EditorDrawing, TypingEchoesUntilTheKeyboardRunsEmptyThenRedraws) {
  struct Case {
    const char* rule;
    std::string text;
    std::string keys;
    std::vector<std::string> echoed;  // the rows while keys keep coming
    std::vector<std::string> redrawn; // the rows once the typist paused
    int16_t bottom = 18;
  };
  // In the first case, echoing writes x and y over the a and b under the cursor, giving "xybc"
  // until the redraw shows "xyabc". In the third case bottom 11 gives two rows; the ten digits
  // fill row 1, and X, which would fall below the window, shows only after the redraw scrolls.
  const Case cases[] = {
      {"an inserted character is echoed over the one under the cursor", "abc", "xy", {"xybc"}, {"xyabc"}},
      {"at the right edge the echo goes to the next row's first column", "", "abcdefgh jk",
       {"abcdefgh j", "k"}, {"abcdefgh", "jk"}},
      {"on the bottom row's edge the character is not echoed", "abcdefghi\r\n", kEnd + kRight + "0123456789X",
       {"abcdefghi", "0123456789"}, {"0123456789", "X"}, 11},
      {"other keys draw at once", "abc", "xy" + kBackspace, {"xabc"}, {"xabc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Each case runs twice: without a pause the snapshot shows the echo, and with a pause it shows
    // the redrawn window.
    for (bool paused : {false, true}) {
      PacedConsole con;
      InstalledConsole installed(con);
      EditCall call = Columns(14);
      call.bottom = c.bottom;
      const std::string pause = paused ? std::string(1, kPause) : "";
      RunEditor(con, c.text, c.keys + pause + kSnap + kF10, call);
      const std::vector<std::string>& expected = paused ? c.redrawn : c.echoed;
      for (size_t r = 0; r < expected.size(); ++r)
        EXPECT_EQ(SnapshotRow(con, 0, call, static_cast<int>(r)), expected[r]) << "paused " << paused << " row " << r;
    }
  }
}

TEST(EditorDrawing, RowsBelowTheTextAreBlankedWhenItShrinks) {
  PacedConsole con;
  InstalledConsole installed(con);
  EditCall call;
  // END on the first paragraph followed by DEL joins "a" and "b", which leaves one line fewer.
  RunEditor(con, "a\r\nb\r\nc", kEnd + kDel + kF10, call);
  EXPECT_EQ(WindowRow(con, call, 0), "ab");
  EXPECT_EQ(WindowRow(con, call, 1), "c");
  EXPECT_EQ(WindowRow(con, call, 2), "");
}

TEST(EditorDrawing, ShiftF7WritesThroughTheCursorWithTheSameResult) {
  // Two pauses make the editor redraw mid-way, so both the echo path and the redraw path are
  // compared.
  const std::string keys = "hello" + kEnter + "wide world" + kPause + kUp + kUp + kEnd + "!" + kPause + kF10;
  PacedConsole direct, throughCursor;
  {
    InstalledConsole installed(direct);
    RunEditor(direct, "", keys, Columns(14));
  }
  {
    InstalledConsole installed(throughCursor);
    // The only difference between the two runs is the leading Shift+F7.
    RunEditor(throughCursor, "", kShiftF7 + keys, Columns(14));
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(throughCursor.RowText(row), direct.RowText(row)) << row;
    for (int column = 1; column <= kScreenColumns; ++column)
      EXPECT_EQ(throughCursor.CellAt(column, row), direct.CellAt(column, row));
  }
  // Checks that the compared screens hold the edit, so the equality above is not between two empty
  // windows.
  EXPECT_EQ(WindowRow(direct, Columns(14), 0), "hello!");
  EXPECT_EQ(throughCursor.WhereX(), direct.WhereX());
  EXPECT_EQ(throughCursor.WhereY(), direct.WhereY());
}

TEST(EditorDrawing, EscAsksOnTheBottomRowAndNoRedrawsTheWindow) {
  for (int16_t right : {77, 14}) {
    PacedConsole con;
    InstalledConsole installed(con);
    EditCall call = Columns(right);
    RunEditor(con, TwentyLines(), kEsc + kSnap + "n" + kSnap + kF10, call);
    // A window 73 columns wide shows the whole question, while one ten columns wide shows only the
    // shorter form.
    const std::string question = right == 77 ? " ABORT EDIT (Y/N):" : " (Y/N):";
    EXPECT_EQ(SnapshotRow(con, 0, call, 8), question);
    // Snapshot 0 is taken while the question is asked: the row above it is blank and the top row
    // still shows L01.
    EXPECT_EQ(SnapshotRow(con, 0, call, 7), "");
    EXPECT_EQ(SnapshotRow(con, 0, call, 0), "L01");
    // Snapshot 1, after N, shows rows 7 and 8 redrawn with their text lines.
    EXPECT_EQ(SnapshotRow(con, 1, call, 7), "L08");
    EXPECT_EQ(SnapshotRow(con, 1, call, 8), "L09");
  }
}

}  // namespace
}  // namespace vorn
