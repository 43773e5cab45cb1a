// A login display that no load of the board can follow (no keyboard: a login
// script, cron) gives up the program's rights for the store once it has read what
// it prints, before it prints anything; with a keyboard the rights stay, as the
// load prompt may open the board.
#include <gtest/gtest.h>

#include <string>

#include "app/board_program.h"
#include "desk/login_displays.h"
#include "support/fake_host.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

class DisplayRights : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    Env().host = &host_;
    host_.executablePath = Path("vornbrd");
    CreateStore();
    Post();  // record 1, current today
    desk().Session.BoardTitleWithThe = "the Daily Board";
    host_.onDropStorePrivilege = [this] { printedAtDrop_ = console_.PlainOutput(); };
  }
  void Run(const std::vector<std::string>& arguments) {
    desk().Session.Arguments = arguments;
    RunCommandLine(desk());
  }
  testing::FakeHost host_;
  std::string printedAtDrop_ = "<never>";
};

TEST_F(DisplayRights, WithoutAKeyboardEveryDisplayGivesUpTheStoreRightsBeforePrinting) {
  const struct {
    std::vector<std::string> arguments;
    const char* printed;  // something the display prints
  } cases[] = {
      {{"TITLES"}, "Lunch on the roof"},
      {{"MESSAGE", "1"}, "Bring a chair."},
      {{"MESSAGE", "99"}, "is no longer available"},
      {{"SELECT"}, "Lunch on the roof"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    console_.SetKeyboardAttached(false);
    console_.ClearPlainOutput();
    host_.storePrivilegeDrops = 0;
    printedAtDrop_ = "<never>";
    Run(c.arguments);
    EXPECT_EQ(host_.storePrivilegeDrops, 1);
    EXPECT_EQ(printedAtDrop_, "") << "nothing is printed before the rights are given up";
    EXPECT_NE(console_.PlainOutput().find(c.printed), std::string::npos) << console_.PlainOutput();
  }
}

TEST_F(DisplayRights, WithAKeyboardTheRightsStayForTheBoardThatMayLoad) {
  for (const char* keyword : {"TITLES", "MESSAGE", "SELECT"}) {
    SCOPED_TRACE(keyword);
    console_.SetKeyboardAttached(true);
    console_.AddKeys("x");  // any other key than L at the load prompt
    host_.storePrivilegeDrops = 0;
    Run({keyword, "1"});
    EXPECT_EQ(host_.storePrivilegeDrops, 0);
  }
}

}  // namespace
}  // namespace vorn
