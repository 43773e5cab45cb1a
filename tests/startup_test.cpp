#include <gtest/gtest.h>

#include "desk/desk_state.h"
#include "desk/startup.h"

namespace vorn {
namespace {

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

TEST(MenuDefinitions, EveryLineFitsAndIsChosenByItsOwnFirstLetter) {
  FillMenuDefinitions();
  const struct {
    const MenuDefinition& menu;
    const char* letters;
  } menus[] = {{Desk.MainMenuDefinition, "VBACRMQ"}, {Desk.ManagementMenuDefinition, "EPARCSQ"}};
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
