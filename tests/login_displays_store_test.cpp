// The login displays, the approval check and the keyword dispatch on a real store.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "desk/desk.h"
#include "desk/login_displays.h"
#include "desk/startup.h"
#include "app/board_program.h"
#include "support/fake_host.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

// BoardTitle is set before CreateStore, so the store is created with it. Interactive starts true
// so tests can see a display turn it off.
class DisplayTest : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    Env().host = &host_;
    host_.executablePath = Path("vornbrd");
    desk().Store.settings().BoardTitle = "Daily Board";
    CreateStore();
    desk().Session.BoardTitleWithThe = "the Daily Board";
    desk().Session.Interactive = true;
  }
  // One announcement per letter: c current today, x expired, u waiting for
  // approval, r removed. Record i is titled "Title i".
  void PostPattern(const std::string& pattern) {
    for (char kind : pattern) {
      testing::Posting p;
      // Numbering uses the store's current count plus one, so titles match record numbers only
      // when the store starts empty; FreshStore ensures that between cases.
      p.Title = "Title " + std::to_string(CountInStore() + 1);
      if (kind == 'x') {
        // The first and last days lie 10 and 1 days before today, so an 'x' record has already run
        // out.
        p.FirstDay = static_cast<DayNumber>(desk().Session.Today.Number - 10);
        p.LastDay = static_cast<DayNumber>(desk().Session.Today.Number - 1);
      }
      // Here 'u' and 'r' differ from 'c' only by a leading 0x07 or 0x08 byte on the title.
      if (kind == 'u') p.Title = "\x07" + p.Title;
      if (kind == 'r') p.Title = "\x08" + p.Title;
      Post(p);
    }
  }
  // Starts again on an empty store.
  void FreshStore() {
    TearDown();
    // The index file is removed between TearDown and SetUp, so the store SetUp creates holds no
    // records and PostPattern's numbering starts again at 1.
    std::filesystem::remove(Path("VORNMSG.NDX"));
    SetUp();
  }
  // The title of the announcement a display printed, or "" when none was.
  std::string ShownTitle() const {
    const std::string& out = console_.PlainOutput();
    // A shown announcement follows a rule of 70 dashes and a five-blank indent. The text up to the
    // next newline is its title. When no rule is found, as with the not-available text, the result
    // is "".
    const std::string rule = std::string(70, '-') + "\n     ";
    const size_t at = out.find(rule);
    if (at == std::string::npos) return "";
    const size_t from = at + rule.size();
    return out.substr(from, out.find('\n', from) - from);
  }
  void Message(const std::string& number) {
    // Output is cleared so ShownTitle sees only this display. Keyword and arguments are set as the
    // command line would set them.
    console_.ClearPlainOutput();
    desk().Session.CommandKeyword = "MESSAGE";
    desk().Session.Arguments = {"MESSAGE", number};
    ShowSelectedAnnouncement(desk());
  }
  testing::FakeHost host_;
};

// Trace of "ccxxxccc" with 5: records 5, 4 and 3 are expired, so 2 is shown. With "urxxuxxc"
// nothing from 5 down to 1 is current, so the search turns upward and finds 8. With "-3" the
// search starts from 1 upward and reaches 3.
TEST_F(DisplayTest, MessageShowsTheNearestCurrentAnnouncementAtOrBelowTheNumber) {
  const struct {
    const char* pattern;
    const char* number;
    const char* shown;
  } cases[] = {
      {"cccccccc", "5", "Title 5"},
      {"ccxxxccc", "5", "Title 2"},  // 5 expired, 4 and 3 not current
      {"xxcxxccc", "5", "Title 3"},
      {"urxxuxxc", "5", "Title 8"},  // nothing current down to 1: the first above
      {"xcu", " 3", "Title 2"},      // leading blanks are skipped
      {"xxc", "-3", "Title 3"},      // below 1: the first current one from 1 up
  };
  for (const auto& c : cases) {
    FreshStore();
    PostPattern(c.pattern);
    Message(c.number);
    EXPECT_EQ(ShownTitle(), c.shown) << c.pattern << " " << c.number;
    EXPECT_TRUE(desk().Session.DisplayShown);
    EXPECT_TRUE(desk().Session.Interactive);
  }
}

// With 30 records, number 40 prints only the not-available text, with no line end. DisplayShown
// and Interactive both become false, so no load prompt follows.
TEST_F(DisplayTest, ANumberBeyondTheRecordsShowsTheNotAvailableTextAndSkipsThePrompt) {
  PostPattern(std::string(30, 'c'));
  Message("40");
  EXPECT_EQ(console_.PlainOutput(), "     Announcement #40 is no longer available from the Daily Board");
  EXPECT_FALSE(desk().Session.DisplayShown);
  EXPECT_FALSE(desk().Session.Interactive);
}

// Both an in-range number with nothing current and a negative number give the text with the number
// as typed.
TEST_F(DisplayTest, NoCurrentAnnouncementAtAllShowsTheNotAvailableText) {
  PostPattern("xurx");
  for (const char* number : {"3", "-2"}) {
    Message(number);
    EXPECT_EQ(console_.PlainOutput(),
              std::string("     Announcement #") + number + " is no longer available from the Daily Board");
    EXPECT_FALSE(desk().Session.DisplayShown);
  }
}

// Only record 2 is current. A pick of 3 searches down to 2, and a pick of 1 finds nothing at or
// below it and searches up to 2. So every seed must show "Title 2".
TEST_F(DisplayTest, ARandomPickSearchesDownThenUpFromThePickedNumber) {
  PostPattern("xcx");
  for (uint32_t seed = 0; seed < 16; ++seed) {
    host_.seed = seed;
    Message("0");
    EXPECT_EQ(ShownTitle(), "Title 2") << seed;
  }
}

// The seeds alternate "0" and "" for MESSAGE, and each also runs SELECT with "0". Equality with
// the four titles also fails if any pick showed nothing, since "" would be in the set.
TEST_F(DisplayTest, EveryWayOfAskingForARandomPickReachesEveryAnnouncement) {
  PostPattern("cccc");
  std::set<std::string> shown;
  for (uint32_t seed = 0; seed < 64; ++seed) {
    host_.seed = seed;
    Message(seed % 2 ? "0" : "");
    shown.insert(ShownTitle());
    console_.ClearPlainOutput();
    desk().Session.CommandKeyword = "SELECT";
    desk().Store.settings().SelectedMessage = "0";
    ShowSelectedAnnouncement(desk());
    shown.insert(ShownTitle());
  }
  EXPECT_EQ(shown, (std::set<std::string>{"Title 1", "Title 2", "Title 3", "Title 4"}));
}

// SELECT reads "3" from the settings and ignores the argument "1". Record 3 is expired, so the
// nearest current record below it is 2.
TEST_F(DisplayTest, SelectTakesItsNumberFromTheSelectedMessage) {
  PostPattern("ccxc");
  desk().Session.CommandKeyword = "SELECT";
  desk().Session.Arguments = {"SELECT", "1"};  // a second argument does not count for SELECT
  desk().Store.settings().SelectedMessage = "3";
  ShowSelectedAnnouncement(desk());
  EXPECT_EQ(ShownTitle(), "Title 2");
}

// Of 40 records, the last 23 are 18 to 40. Among them, 20 (expired) and 30 (removed) are left out
// of the list.
TEST_F(DisplayTest, TitlesListsTheCurrentOnesAmongTheLastTwentyThreeRecords) {
  std::string pattern(40, 'c');
  pattern[19] = 'x';  // record 20
  pattern[29] = 'r';  // record 30
  PostPattern(pattern);
  ShowCurrentTitles(desk());
  std::string expected = "          Current Announcement Titles from the Daily Board\n     " + std::string(70, '-') + "\n";
  for (int i = 18; i <= 40; ++i)
    if (i != 20 && i != 30) expected += "     Title " + std::to_string(i) + "\n";
  expected += "     " + std::string(70, '-') + "\n          Use the Daily Board program to read these announcements.\n";
  EXPECT_EQ(console_.PlainOutput(), expected);
  EXPECT_TRUE(desk().Session.DisplayShown);
}

TEST_F(DisplayTest, TitlesWithNothingCurrentSaysSoAndShowsNothing) {
  PostPattern("xur");
  ShowCurrentTitles(desk());
  EXPECT_EQ(console_.PlainOutput(), "     No announcements are available for the Daily Board program");
  EXPECT_FALSE(desk().Session.DisplayShown);
}

// ApprovalNeeded is first set to the opposite of the expected value, so each case shows the check
// writes the flag both ways. With false as the second argument, nothing is printed.
TEST_F(DisplayTest, ApprovalIsNeededOnlyForAPowerUserWhileOneWaits) {
  const struct {
    char flag;
    bool access;
    const char* pattern;
    bool needed;
  } cases[] = {
      {'Y', true, "ccuc", true},
      {'Y', true, "ccrc", false},  // removed ones do not count
      {'Y', false, "ccuc", false},
      {'N', true, "ccuc", false},
      {'Y', true, "", false},
  };
  for (const auto& c : cases) {
    FreshStore();
    PostPattern(c.pattern);
    desk().Store.settings().ApprovalFlag = c.flag;
    desk().Session.ManagementAccess = c.access;
    desk().Session.ApprovalNeeded = !c.needed;
    CheckApprovalNeeded(desk(), false);
    EXPECT_EQ(desk().Session.ApprovalNeeded, c.needed) << c.flag << c.access << c.pattern;
    EXPECT_EQ(console_.PlainOutput(), "");
  }
}

TEST_F(DisplayTest, TheApprovalNoticeRingsAroundItsLine) {
  PostPattern("cu");
  desk().Store.settings().ApprovalFlag = 'Y';
  desk().Session.ManagementAccess = true;
  // With true, the notice line is printed and the fake console counts two bells.
  CheckApprovalNeeded(desk(), true);
  EXPECT_EQ(console_.PlainOutput(), "           Some announcements need to be approved.     \n");
  EXPECT_EQ(console_.Bells(), 2);
}

class KeywordTest : public DisplayTest {
 protected:
  // Runs the whole program on the store as it is on disk.
  int Run(const std::vector<std::string>& arguments, const std::string& keys) {
    console_.ClearPlainOutput();
    console_.AddKeys(keys);
    return RunBoard(dir_.path(), arguments);
  }
};

// Each case gets a fresh FakeConsole, so keys, output and screen mode do not carry over; the
// fixture console is restored at the end. KeysLeft of 0 means the display and any menu took every
// key supplied.
TEST_F(KeywordTest, KeywordsInAnyCaseShowTheirDisplayAndLOpensTheMainMenu) {
  PostPattern("cc");
  const struct {
    std::vector<std::string> arguments;
    const char* keys;
    bool shows;
    bool menu;
  } cases[] = {
      {{"TITLES"}, "Lq", true, true},
      {{"titles"}, "x", true, false},
      {{"Message", "2"}, "l\x1b", true, true},
      {{"MESSAGE", "9"}, "", false, false},  // beyond the records: no prompt
      {{"select"}, "n", true, false},
      {{"HELLO"}, "", false, false},
      {{}, "q", false, true},
  };
  for (const auto& c : cases) {
    FakeConsole fresh;
    Env().console = &fresh;
    fresh.AddKeys(c.keys);
    EXPECT_EQ(RunBoard(dir_.path(), c.arguments), 0);
    const std::string name = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(fresh.KeysLeft(), 0u) << name;
    EXPECT_EQ(fresh.FullScreen(), c.menu) << name;
    // "MESSAGE 9" shows no prompt but still prints the not-available text, hence the two-argument
    // term.
    EXPECT_EQ(!fresh.PlainOutput().empty(), c.shows || c.arguments.size() == 2) << name;
    EXPECT_EQ(fresh.PlainOutput().find("Press  L  to load") != std::string::npos, c.shows) << name;
    Env().console = &console_;
  }
}

TEST_F(KeywordTest, AnythingButAKeywordEndsAtOnceShowingNothing) {
  PostPattern("c");
  // An unknown keyword ends the program with status 0, no output and no full screen.
  EXPECT_EQ(Run({"HELLO", "5"}, ""), 0);
  EXPECT_EQ(console_.PlainOutput(), "");
  EXPECT_FALSE(console_.FullScreen());
  desk().Session.Arguments = {"HELLO", "5"};
  RunCommandLine(desk());
  // Called directly, the dispatch also leaves Interactive false for an unknown keyword.
  EXPECT_FALSE(desk().Session.Interactive);
}

}  // namespace
}  // namespace vorn
