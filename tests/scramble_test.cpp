// Scrambling: byte i of every text is XOR-ed with key character ((i - 1) mod 113) + 1,
// starting again at the first key character for every text.
#include <gtest/gtest.h>

#include <string>

#include "desk/desk_state.h"
#include "store/scramble.h"

namespace vorn {
namespace {

class Scramble : public ::testing::Test {
 protected:
  void SetUp() override {
    Desk = DeskState{};
    Desk.ScrambleKey = BuildScrambleKey();
  }
  void TearDown() override { Desk = DeskState{}; }
};

TEST_F(Scramble, TheBuiltInKeyHas113Characters) { EXPECT_EQ(BuildScrambleKey().size(), kScrambleKeyLength); }

TEST_F(Scramble, ZeroBytesTurnIntoTheKeyRepeatedEvery113Characters) {
  const std::string& key = Desk.ScrambleKey;
  for (size_t length : {0u, 1u, 112u, 113u, 114u, 230u, 255u}) {
    std::string s(length, '\0');
    ScrambleString(s);
    ASSERT_EQ(s.size(), length);
    for (size_t i = 0; i < length; ++i) ASSERT_EQ(s[i], key[i % 113]) << "length " << length << " byte " << i;
  }
}

TEST_F(Scramble, ScramblingTwiceGivesTheTextBackAndEachCallStartsAtTheFirstKeyCharacter) {
  std::string a = "Same start, other end";
  std::string b = "Same start, else";
  const std::string plain = a;
  ScrambleString(a);
  ScrambleString(b);
  EXPECT_NE(a, plain);
  EXPECT_EQ(a.substr(0, 11), b.substr(0, 11));
  ScrambleString(a);
  EXPECT_EQ(a, plain);
}

TEST_F(Scramble, MessageTextScramblesOnlyTheBytesAskedForAndNeverPastItsRoom) {
  auto& text = Desk.Current.MessageText;
  text.fill('\0');
  ScrambleMessageText(5);
  EXPECT_EQ(std::string(text.data(), 5), Desk.ScrambleKey.substr(0, 5));
  EXPECT_EQ(text[5], '\0');
  ScrambleMessageText(-3);
  ScrambleMessageText(0);
  EXPECT_EQ(text[0], Desk.ScrambleKey[0]);
  text.fill('\0');
  ScrambleMessageText(32767);  // clamped to the room of the buffer
  EXPECT_EQ(text[kMessageTextRoom - 1], Desk.ScrambleKey[(kMessageTextRoom - 1) % 113]);
}

}  // namespace
}  // namespace vorn
