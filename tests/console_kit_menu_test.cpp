/*
 * Runs RunMenu on the test console with a scripted key queue and checks its layout, highlight and
 * result. Items are placed as a block starting at column 40 minus half the longest item, and item
 * i sits on row 10 + i. The title is centred the same way on row 10, and "Press:" ends four
 * columns before the items start. The result is the chosen line number, or 0 on ESC. InverseLines
 * reads the highlight back from the attributes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/menu.h"
#include "console/screen_frame.h"
#include "support/console_kit_fixture.h"

namespace vorn {
namespace {

// These are the normal and inverse attributes for background 1, which SetUp selects.
constexpr uint8_t kNormal = 0x17, kInverse = 0x71;

MenuDefinition MainMenu() {
  MenuDefinition m;
  m.Title = "Main Menu";
  m.Items = {"V  to View announcements",     "B  to Browse through the titles",    "A  to Add an announcement",
             "C  to Change an announcement", "R  to Remove an announcement",       "M  to Manage the announcement file",
             "Q  to Quit and return to DOS"};
  // Count says how many of the Items slots are in use and is set separately from the list.
  m.Count = 7;
  return m;
}

// A key of a script: a character, or a key without one (its scan code).
struct Key {
  // Holds a character or, when extended is set, a scan code queued through AddScan.
  uint8_t code;
  bool extended = false;
};
Key Scan(uint8_t code) { return {code, true}; }
Key Char(char c) { return {static_cast<uint8_t>(c)}; }

class MenuTest : public ConsoleKitTest {
 protected:
  void SetUp() override {
    ConsoleKitTest::SetUp();
    style.BackgroundColour = 1;
    SetNormalColours(style);
  }
  // Queues each key in order, so characters and scan codes interleave as the script lists them.
  void Script(const std::vector<Key>& keys) {
    for (const Key& k : keys) {
      if (k.extended) con.AddScan(k.code);
      else con.AddKeys(std::string(1, static_cast<char>(k.code)));
    }
  }
  // The lines shown in inverse, by number.
  std::vector<int> InverseLines(const MenuDefinition& m, int column) const {
    std::vector<int> lines;
    for (int i = 1; i <= m.Count; ++i) {
      // This is the column of the item's last character. The span up to it must be wholly normal
      // or wholly inverse, and anything else counts as a partly inverse line.
      const int last = column + static_cast<int>(m.Items[static_cast<size_t>(i - 1)].size()) - 1;
      const int attr = RowAttribute(10 + i, column, last);
      EXPECT_TRUE(attr == kNormal || attr == kInverse) << "line " << i << " is partly inverse";
      if (attr == kInverse) lines.push_back(i);
    }
    return lines;
  }
};

TEST_F(MenuTest, MainMenuLayoutCentresTitleAndLinesInTheWorkBox) {
  const MenuDefinition m = MainMenu();
  con.AddKeys("\x1B");
  // The result starts at -1, so a RunMenu that never writes it fails the check.
  int16_t result = -1;
  RunMenu(style, m, result);
  EXPECT_EQ(result, 0);
  // The title has 9 characters, so it is centred at 40 - 9 / 2 = 36 and runs to 44.
  EXPECT_EQ(con.RowText(10, 36, 44), "Main Menu");
  EXPECT_EQ(con.RowText(11, 14, 19), "Press:");
  for (int i = 1; i <= 7; ++i) {
    const std::string& line = m.Items[static_cast<size_t>(i - 1)];
    // The longest item has 34 characters, so the items start at 40 - 34 / 2 = 23, with a blank in
    // column 22.
    EXPECT_EQ(con.RowText(10 + i, 23, 22 + static_cast<int>(line.size())), line) << "line " << i;
    EXPECT_EQ(con.CellAt(22, 10 + i).ch, ' ') << "line " << i;
  }
  // The cursor waits at the item column on row 18, one below the seventh item on row 17.
  EXPECT_EQ(con.WhereX(), 23);
  EXPECT_EQ(con.WhereY(), 18);
  EXPECT_EQ(RowAttribute(10, 36, 44), kNormal);
  EXPECT_EQ(RowAttribute(11, 14, 19), kNormal);
  EXPECT_EQ(InverseLines(m, 23), std::vector<int>{1});
  EXPECT_EQ(con.Attribute(), kNormal);
}

TEST_F(MenuTest, KeysMoveTheHighlightAndChooseALine) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int16_t result;
    int highlighted;
  };
  // 0x50 moves down and 0x48 moves up, as the case names show. ESC gives 0 but leaves the
  // highlight where it was.
  const Case cases[] = {
      {"ENTER at once chooses line 1", {Char('\r')}, 1, 1},
      {"DOWN twice then ENTER", {Scan(0x50), Scan(0x50), Char('\r')}, 3, 3},
      {"DOWN then UP", {Scan(0x50), Scan(0x48), Char('\r')}, 1, 1},
      {"UP on the first line stays", {Scan(0x48), Char('\r')}, 1, 1},
      {"DOWN past the last line stays",
       {Scan(0x50), Scan(0x50), Scan(0x50), Scan(0x50), Scan(0x50), Scan(0x50), Scan(0x50), Scan(0x50), Char('\r')},
       7,
       7},
      {"upper-case first letter", {Char('A')}, 3, 3},
      {"lower-case first letter", {Char('r')}, 5, 5},
      {"letter after arrows", {Scan(0x50), Char('q')}, 7, 7},
      {"ESC", {Char('\x1B')}, 0, 1},
      {"ESC after DOWN keeps the highlight", {Scan(0x50), Char('\x1B')}, 0, 2},
      {"ignored keys",
       {Scan(0x44), Scan(0x47), Scan(0x51), Scan(0x4D), Scan(0x4B), Char('x'), Char('1'), Char(' '), Char('\t'),
        Char('\b'), Scan(0x50), Char('\r')},
       2,
       2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case clears the work box so that no earlier menu remains.
    ClearWorkBox(style);
    const MenuDefinition m = MainMenu();
    Script(k.keys);
    int16_t result = -1;
    RunMenu(style, m, result);
    EXPECT_EQ(result, k.result);
    EXPECT_EQ(InverseLines(m, 23), std::vector<int>{k.highlighted});
    // Every scripted key must be consumed, the ignored ones included.
    EXPECT_EQ(con.KeysLeft(), 0u);
    EXPECT_EQ(con.Attribute(), kNormal);
  }
}

TEST_F(MenuTest, SharedFirstLetterChoosesTheLaterLine) {
  MenuDefinition m;
  m.Title = "Twins";
  m.Items = {"A  first", "B  second", "a  third", "A  fourth"};
  m.Count = 4;
  con.AddKeys("a");
  int16_t result = -1;
  RunMenu(style, m, result);
  EXPECT_EQ(result, 4);
  // The longest items have 9 characters, so the items start at 40 - 9 / 2 = 36.
  const int column = 40 - 9 / 2;
  EXPECT_EQ(InverseLines(m, column), std::vector<int>{4});
}

TEST_F(MenuTest, CursorWaitsBelowTheLastLine) {
  for (int16_t count : {1, 8, 10}) {
    SCOPED_TRACE(count);
    MenuDefinition m;
    m.Title = "Lines";
    // The items start with A, B, C and so on, so each has its own first letter.
    for (int i = 0; i < count; ++i) m.Items[static_cast<size_t>(i)] = std::string(1, static_cast<char>('A' + i)) + "  line";
    m.Count = count;
    con.AddKeys("\x1B");
    int16_t result = -1;
    RunMenu(style, m, result);
    // The last item sits on row 10 + count and the cursor one below it: row 12 for one item, row
    // 21 for ten.
    EXPECT_EQ(con.WhereY(), count + 11);
    // These items have 7 characters, so they start at 40 - 7 / 2 = 37.
    EXPECT_EQ(con.RowText(10 + count, 37, 43), std::string(1, static_cast<char>('A' + count - 1)) + "  line");
  }
}

TEST_F(MenuTest, OverlongTitleAndLinesAreCutToFortyCharacters) {
  MenuDefinition m;
  m.Title = std::string(40, 'T') + "XYZ";
  // Both title and item are 43 characters. Only the first 40 are drawn, so XYZ never appears.
  m.Items[0] = "A" + std::string(39, 'a') + "XYZ";
  m.Count = 1;
  // Dots mark cells left unwritten. The 40-character title fills columns 20 to 59 and leaves 19,
  // 60 and 61 as dots.
  FillScreen('.', kNormal);
  con.AddKeys("\r");
  int16_t result = -1;
  RunMenu(style, m, result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(con.RowText(10, 19, 61), "." + std::string(40, 'T') + "..");
  EXPECT_EQ(con.RowText(11, 20, 61), "A" + std::string(39, 'a') + "..");
  // Items start at column 20 here, so "Press:" moves to columns 11 to 16.
  EXPECT_EQ(con.RowText(11, 11, 16), "Press:");
}

TEST_F(MenuTest, CountBeyondTheTenSlotsUsesTheTenSlots) {
  MenuDefinition m = MainMenu();
  m.Count = 12;
  for (size_t i = 7; i < 10; ++i) m.Items[i] = "Z  extra";
  con.AddScan(0x50);
  for (int i = 0; i < 12; ++i) con.AddScan(0x50);
  con.AddKeys("\r");
  int16_t result = -1;
  RunMenu(style, m, result);
  EXPECT_EQ(result, 10);
  // Row 21 is one below item 10, which sits on row 20.
  EXPECT_EQ(con.WhereY(), 21);
}

}  // namespace
}  // namespace vorn
