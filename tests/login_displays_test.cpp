/*
 * Unit-tests the plain-output helpers of the login displays on the fake console: number parsing,
 * random picks, wrapped and paged text, the key pause, and the load prompt. Waits are measured
 * with the fake console's clock, set through SetClock and read through ElapsedMilliseconds.
 */
#include <gtest/gtest.h>

#include <set>

#include "desk/desk.h"
#include "desk/login_displays.h"
#include "desk/startup.h"
#include "platform/env.h"
#include "platform/fake_console.h"
#include "support/fake_host.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

// con_ is only a second name for the fixture's console_. LoadPromptSeconds is set to 20 for the
// prompt tests.
class PlainOutputTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    Env().host = &host_;
    session_.LoadPromptSeconds = 20;
  }
  FakeConsole& con_{console_};
  testing::FakeHost host_;
};

// A text counts only when all of it is a number, with leading blanks and a sign allowed. A
// trailing blank or letter, or a value outside int16 range, gives 0, the same result as "0"
// itself.
TEST(NumberOfText, TakesOnlyTextsThatAreWhollyANumber) {
  const struct {
    const char* text;
    int16_t value;
  } cases[] = {
      {"5", 5},     {"  12", 12},  {"-3", -3},    {"+7", 7},        {"0", 0},
      {"", 0},      {"T", 0},      {"12x", 0},    {"12 ", 0},       {"-", 0},
      {"32767", 32767}, {"-32768", -32768}, {"32768", 0}, {"999999999999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberOfText(c.text), c.value) << '"' << c.text << '"';
}

TEST(RandomAnnouncementNumber, EveryNumberFromOneToTheCountCanComeAndNoOther) {
  std::set<int32_t> seen;
  for (uint32_t seed = 0; seed < 2000; ++seed) {
    // Over 2000 seeds every value from 1 to 7 must appear. A count of 0 or 1 gives 1.
    const int32_t n = RandomAnnouncementNumber(seed, 7);
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 7);
    seen.insert(n);
  }
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(RandomAnnouncementNumber(42, 7), RandomAnnouncementNumber(42, 7));  // the seed decides
  EXPECT_EQ(RandomAnnouncementNumber(42, 0), 1);
  EXPECT_EQ(RandomAnnouncementNumber(42, 1), 1);
}

using WordWrapTest = PlainOutputTest;

// Each output line starts with five blanks, and every line end starts a new indent. So output
// always ends with "     ", even for empty text.
TEST_F(WordWrapTest, LinesBreakAfterTheLastBlankWithinSeventyOneCharacters) {
  const std::string tens = "012345678 ";  // a blank every tenth character
  const std::string x70(70, 'x'), x71(71, 'x');
  const struct {
    std::string text, output;
  } cases[] = {
      {"Hello\r\n", "     Hello\n     "},
      {"Hi", "     Hi\n     "},  // a last line without a line end
      {"", "     "},
      // 75 characters with blanks: cut after the blank at 70.
      {tens + tens + tens + tens + tens + tens + tens + "abcde\r\n",
       "     " + tens + tens + tens + tens + tens + tens + tens + "\n     abcde\n     "},
      // The 71st character is a blank: the line keeps all 71.
      {x70 + " yyyy\r\n", "     " + x70 + " \n     yyyy\n     "},
      // 75 characters without a blank: cut after the 71st.
      {x71 + "abcd\r\n", "     " + x71 + "\n     abcd\n     "},
      // A word that runs past the end of a line moves to the next, whole.
      {std::string(65, 'a') + " bbbbbbbbbb\r\n", "     " + std::string(65, 'a') + " \n     bbbbbbbbbb\n     "},
  };
  for (const auto& c : cases) {
    con_.ClearPlainOutput();
    WriteWrappedText(c.text, 3, 20);
    EXPECT_EQ(con_.PlainOutput(), c.output) << c.text;
  }
}

std::string NumberedLines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "Line " + std::to_string(i) + "\r\n";
  return text;
}

std::string Indented(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "     Line " + std::to_string(i) + "\n";
  return text;
}

TEST_F(WordWrapTest, PausesAfterNineteenLinesThenEveryTwentyTwo) {
  con_.AddKeys("  ");  // one key for each pause
  WriteWrappedText(NumberedLines(1, 45), 3, 20);
  const std::string pause = "     \n     Press any key for more ...\n";
  EXPECT_EQ(con_.PlainOutput(), Indented(1, 19) + pause + Indented(20, 41) + pause + Indented(42, 45) + "     ");
  EXPECT_EQ(con_.KeysLeft(), 0u);
  EXPECT_EQ(con_.ElapsedMilliseconds(), 0);
}

TEST_F(WordWrapTest, APauseWithoutAKeyEndsAfterAboutTwentySeconds) {
  WriteWrappedText(NumberedLines(1, 20), 3, 20);
  EXPECT_NE(con_.PlainOutput().find("Press any key for more ..."), std::string::npos);
  EXPECT_EQ(con_.ElapsedMilliseconds(), 21000);
}

using PauseTest = PlainOutputTest;

TEST_F(PauseTest, AWaitingKeyEndsThePauseAtOnce) {
  con_.AddKeys("L");
  EXPECT_EQ(PauseForKey(20), 'L');
  con_.AddScan(scan::F10);
  // An extended key is returned as 256 plus its scan code, so it cannot be mistaken for a plain
  // byte.
  EXPECT_EQ(PauseForKey(20), 256 + scan::F10);
  EXPECT_EQ(con_.ElapsedMilliseconds(), 0);
  EXPECT_EQ(con_.KeysLeft(), 0u);
}

TEST_F(PauseTest, WithoutAKeyGivesUpDuringTheTwentyFirstSecond) {
  const struct {
    ClockReading start;
    long long waitedMs;
  } cases[] = {
      {{2026, 12, 12, 9, 0, 0, 0}, 21000},
      {{2026, 12, 12, 9, 0, 0, 50}, 20500},       // whole seconds of the clock count
      {{2026, 12, 31, 23, 59, 50, 0}, 21000},     // across midnight
      {{2026, 12, 31, 23, 59, 59, 99}, 20010},
  };
  // The wait ends when the clock's whole seconds reach 21 past the start's whole second. From
  // 9:00:00.50 that is 9:00:21.00, giving 20500 ms. From 23:59:59.99 it is 00:00:20.00, giving
  // 20010 ms.
  for (const auto& c : cases) {
    con_.SetClock(c.start);
    EXPECT_EQ(PauseForKey(20), -1);
    EXPECT_EQ(con_.ElapsedMilliseconds(), c.waitedMs) << c.start.hour << ":" << c.start.minute;
  }
}

TEST_F(PauseTest, NoKeyboardMeansNoWait) {
  con_.SetKeyboardAttached(false);
  con_.AddKeys("L");  // even a byte that is there is no key press
  // Without a keyboard the pause returns -1 at once and leaves the queued byte unread.
  EXPECT_EQ(PauseForKey(20), -1);
  EXPECT_EQ(con_.ElapsedMilliseconds(), 0);
  EXPECT_EQ(con_.KeysLeft(), 1u);
}

using LoadPromptTest = PlainOutputTest;

TEST_F(LoadPromptTest, OnlyLInEitherCaseLoadsTheProgram) {
  const struct {
    const char* keys;
    bool extended;
    bool loads;
  } cases[] = {
      {"L", false, true}, {"l", false, true}, {"x", false, false}, {"\r", false, false},
      {"\x1b", false, false}, {"", true, false},  // an F-key
  };
  for (const auto& c : cases) {
    con_.ClearPlainOutput();
    con_.AddKeys(c.keys);
    // Here the extended key's scan code equals the letter's code, yet it must not load.
    if (c.extended) con_.AddScan('L');  // a key whose second code is the letter's
    RunLoadPrompt(desk());
    // Only plain L or l sets Interactive. The prompt line is printed once per case whatever the
    // key.
    EXPECT_EQ(desk().Session.Interactive, c.loads) << c.keys;
    EXPECT_EQ(con_.PlainOutput(),
              "          Press  L  to load the program now or any other key to continue. \n");
    EXPECT_EQ(con_.KeysLeft(), 0u);
  }
  EXPECT_EQ(con_.ElapsedMilliseconds(), 0);
}

TEST_F(LoadPromptTest, NoKeyWithinTwentySecondsEndsTheProgram) {
  desk().Session.Interactive = true;
  con_.SetClock({2026, 12, 31, 23, 59, 50, 0});
  // Starting ten seconds before midnight, the prompt waits 21000 ms and then ends the program.
  RunLoadPrompt(desk());
  EXPECT_FALSE(desk().Session.Interactive);
  EXPECT_EQ(con_.ElapsedMilliseconds(), 21000);
}

TEST_F(LoadPromptTest, WithoutAKeyboardTheProgramEndsAtOnce) {
  desk().Session.Interactive = true;
  con_.SetKeyboardAttached(false);
  // Without a keyboard, the prompt ends the program with no wait.
  RunLoadPrompt(desk());
  EXPECT_FALSE(desk().Session.Interactive);
  EXPECT_EQ(con_.ElapsedMilliseconds(), 0);
}

}  // namespace
}  // namespace vorn
