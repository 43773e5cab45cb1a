/*
 * Tests three start-up pieces without a store on disk: how a board title gets its leading "the",
 * how the main and management menu definitions fit the screen and are chosen by letter, and what
 * the main menu draws before it returns on q, Q or Esc.
 */
#include <gtest/gtest.h>

#include "desk/desk.h"
#include "desk/startup.h"
#include "app/board_program.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

// "THE VORNWIRE" and "the board" show that a leading "the" is kept in any case. "Th" is too short
// to begin with it, so it gets the prefix. An empty title becomes "the " with its trailing space.
TEST(TitleWithThe, PutsTheInFrontUnlessTheTitleBeginsWithIt) {
  const struct {
    const char* title;
    const char* running;
  } cases[] = {
      {"The Daily Board", "The Daily Board"},
      {"THE VORNWIRE", "THE VORNWIRE"},
      {"the board", "the board"},
      {"Daily Board", "the Daily Board"},
      {"Th", "the Th"},
      {"", "the "},
  };
  for (const auto& c : cases) EXPECT_EQ(TitleWithThe(c.title), c.running) << c.title;
}

using MenuDefinitions = testing::StoreTest;

// Each of the seven lines must begin with its selecting letter and two spaces. The letter strings
// give the menu letters in line order.
TEST_F(MenuDefinitions, EveryLineFitsAndIsChosenByItsOwnFirstLetter) {
  FillMenuDefinitions(desk());
  const struct {
    const MenuDefinition& menu;
    const char* letters;
  } menus[] = {{desk().MainMenuDefinition, "VBACRMQ"}, {desk().ManagementMenuDefinition, "EPARCSQ"}};
  for (const auto& m : menus) {
    ASSERT_EQ(m.menu.Count, 7);
    EXPECT_LE(m.menu.Title.size(), 40u);
    for (int i = 0; i < 7; ++i) {
      EXPECT_LE(m.menu.Items[i].size(), 40u) << m.menu.Items[i];
      EXPECT_EQ(m.menu.Items[i].substr(0, 3), std::string(1, m.letters[i]) + "  ") << m.menu.Items[i];
    }
  }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

class MainMenuTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    FillMenuDefinitions(desk());
    desk().Style.NormalColour = 7;
    desk().Style.BackgroundColour = 1;
    desk().Store.settings().BoardTitle = "Daily Board";
  }
};

// Each key ends the menu alone; KeysLeft of zero shows it was read and nothing was left waiting.
TEST_F(MainMenuTest, ShowsTheMenuWithItsHelpLinesAndEndsOnQOrEsc) {
  for (const char* keys : {"q", "Q", "\x1b"}) {
    FakeConsole& con = console_;
    con.AddKeys(keys);
    MainMenu(desk());
    EXPECT_EQ(con.KeysLeft(), 0u);
    EXPECT_TRUE(con.FullScreen());
    EXPECT_EQ(con.RowText(10, 36, 44), "Main Menu");
    EXPECT_EQ(con.RowText(21, 20, 63), "Watch this window for help and instructions.");
    EXPECT_EQ(con.RowText(23, 10, 70), "Use the arrow keys to highlight a menu item, then press ENTER");
    EXPECT_EQ(con.RowText(24, 10, 69), "Or press the first letter of the line to select a menu item.");
  }
}

}  // namespace
}  // namespace vorn
