// Scrambling: byte i of every text is XOR-ed with key character ((i - 1) mod 113) + 1,
// starting again at the first key character for every text.
#include <gtest/gtest.h>

#include <string>

#include "store/message_file.h"
#include "store/scramble.h"

namespace vorn {
namespace {

const std::string kKey = BuildScrambleKey();

TEST(Scramble, TheBuiltInKeyHas113Characters) { EXPECT_EQ(kKey.size(), kScrambleKeyLength); }

TEST(Scramble, ZeroBytesTurnIntoTheKeyRepeatedEvery113Characters) {
  for (size_t length : {0u, 1u, 112u, 113u, 114u, 230u, 255u}) {
    std::string s(length, '\0');
    ScrambleString(s, kKey);
    ASSERT_EQ(s.size(), length);
    for (size_t i = 0; i < length; ++i) ASSERT_EQ(s[i], kKey[i % 113]) << "length " << length << " byte " << i;
  }
}

TEST(Scramble, ScramblingTwiceGivesTheTextBackAndEachCallStartsAtTheFirstKeyCharacter) {
  std::string a = "Same start, other end";
  std::string b = "Same start, else";
  const std::string plain = a;
  ScrambleString(a, kKey);
  ScrambleString(b, kKey);
  EXPECT_NE(a, plain);
  EXPECT_EQ(a.substr(0, 11), b.substr(0, 11));
  ScrambleString(a, kKey);
  EXPECT_EQ(a, plain);
}

TEST(Scramble, BytesScrambleOnlyAsFarAsAskedAndAnAnnouncementTextNeverPastItsRoom) {
  char bytes[8] = {};
  ScrambleBytes(bytes, 5, kKey);
  EXPECT_EQ(std::string(bytes, 5), kKey.substr(0, 5));
  EXPECT_EQ(bytes[5], '\0');

  // A text length outside the room (a damaged or careless caller) is taken as the
  // nearest length the room has.
  Announcement a;
  a.TextLength = -3;
  EXPECT_EQ(a.Text().size(), 0u);
  a.TextLength = 32767;
  EXPECT_EQ(a.Text().size(), kMessageTextRoom);
  a.SetText(std::string(kMessageTextRoom + 10, 'x'));
  EXPECT_EQ(a.TextLength, static_cast<int16_t>(kMessageTextRoom));
}

}  // namespace
}  // namespace vorn
