/*
 * Checks how an identity is built. MakeUserId joins server and user, upper-cased, with a slash
 * under a 48-character cap. IdentifyUser asks the host installed in the platform environment for
 * the server of the program directory and for the login name. It grants management access only
 * when the resulting id equals a power-user entry exactly.
 */
#include <gtest/gtest.h>

#include <array>

#include "desk/identity.h"
#include "platform/env.h"
#include "support/fake_host.h"

namespace vorn {
namespace {

struct UserIdCase {
  std::string server, user, expected;
};

TEST(MakeUserId, JoinsServerAndUserInUpperCaseWithinFortyEightCharacters) {
  // Worked cuts: 46 A's plus the slash leave one place, so only B is kept, while 45 A's leave two,
  // giving BC. A 48-character server still gets the user's first letter, giving 50 characters in
  // all.
  const std::string server48(48, 's'), server60(60, 'x');
  const UserIdCase cases[] = {
      {"ACCT", "JSMITH", "ACCT/JSMITH"},
      {"acct", "jSmith", "ACCT/JSMITH"},
      // The server keeps at most 48 characters; the user name always keeps its first.
      {server48, "jsmith", std::string(48, 'S') + "/J"},
      {server60, "bob", std::string(48, 'X') + "/B"},
      // The user name is cut so that the whole has 48 characters.
      {"srv", std::string(60, 'u'), "SRV/" + std::string(44, 'U')},
      {std::string(46, 'a'), "bcd", std::string(46, 'A') + "/B"},
      {std::string(45, 'a'), "bcd", std::string(45, 'A') + "/BC"},
      // Without either half there is no identity.
      {"", "jsmith", ""},
      {"acct", "", ""},
  };
  for (const UserIdCase& c : cases)
    EXPECT_EQ(MakeUserId(c.server, c.user), c.expected) << c.server << " / " << c.user;
}

class IdentifyUserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The whole platform state is saved before the fake host goes in, and TearDown puts it back so
    // later tests see the real host.
    saved_ = Env();
    Env().host = &host_;
  }
  void TearDown() override { Env() = saved_; }
  void Identify() { IdentifyUser("/srv/board", settings_, session_); }
  Settings settings_;
  Session session_;
  testing::FakeHost host_;
  Platform saved_;
};

TEST_F(IdentifyUserTest, TakesTheServerOfTheProgramDirectoryAndTheLoginName) {
  host_.server = "acct";
  host_.login = "jsmith";
  Identify();
  EXPECT_EQ(session_.UserId, "ACCT/JSMITH");
  EXPECT_EQ(host_.lastDirectoryAsked, "/srv/board");
}

TEST_F(IdentifyUserTest, ManagementAccessOnlyForAnExactPowerUserEntry) {
  host_.server = "acct";
  host_.login = "jsmith";
  struct {
    std::array<std::string, 4> powerUsers;
    bool access;
  } const cases[] = {
      {{"", "", "", "ACCT/JSMITH"}, true},
      {{"acct/jsmith", "", "", ""}, false},  // ids compare case for case
      {{"ACCT/JSMITHX", "ACCT/JSMIT", "", ""}, false},
      {{"", "", "", ""}, false},
  };
  for (const auto& c : cases) {
    settings_.PowerUserIds = c.powerUsers;
    Identify();
    EXPECT_EQ(session_.ManagementAccess, c.access) << c.powerUsers[0];
  }
}

// An empty login gives an empty id, which must not count as equal to the empty entries.
TEST_F(IdentifyUserTest, AnUnidentifiedUserNeverMatchesAnEmptyPowerUserEntry) {
  host_.login = "";
  settings_.PowerUserIds = {"", "", "", ""};
  Identify();
  EXPECT_EQ(session_.UserId, "");
  EXPECT_FALSE(session_.ManagementAccess);
}

}  // namespace
}  // namespace vorn
