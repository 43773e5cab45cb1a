/*
 * Checks which index records count as current, then drives the browse and view screens through
 * scripted keys. Each screen test lays out records with PostPattern, queues a key script with
 * Keys, and registers a snapshot with NoteAtEveryKey that is taken each time the screen reads a
 * key. It then runs BrowseTitles or ViewAnnouncements and compares Noted() with the expected
 * snapshots. The browse cases are data rows, each checked after the key that follows its step.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "desk/desk.h"
#include "desk/reading.h"
#include "support/desk_user_fixture.h"

namespace vorn {
namespace {

// A fixed day below 32767, so the ordinary cases do not depend on whether days compare signed or
// unsigned.
constexpr DayNumber kToday = 17000;

struct CurrentCase {
  const char* name;
  DayNumber firstDay;
  DayNumber lastDay;
  std::string title;
  bool current;
};

TEST(IsCurrent, TodayMustLieInThePeriodAndTheTitleMustCarryNoMark) {
  // Only the title's first byte is checked: 07h and 08h, and any byte below them, make a record
  // not current, while 09h and up do not. The NUL case gives its length, 5, because a string built
  // from the literal alone would stop at the NUL.
  const CurrentCase cases[] = {
      {"first day today", kToday, kToday + 5, "Fire drill", true},
      {"last day today", kToday - 5, kToday, "Fire drill", true},
      {"one day only, today", kToday, kToday, "Fire drill", true},
      {"first day tomorrow", kToday + 1, kToday + 5, "Fire drill", false},
      {"last day yesterday", kToday - 5, kToday - 1, "Fire drill", false},
      {"last day before first day", kToday + 1, kToday - 1, "Fire drill", false},
      {"unapproved", kToday, kToday, "\x07" "Fire drill", false},
      {"removed", kToday, kToday, "\x08" "Fire drill", false},
      {"led by a control byte below the marks", kToday, kToday, std::string("\x00" "Fire", 5), false},
      {"led by TAB, just above the marks", kToday, kToday, "\x09" "Fire drill", true},
      {"a mark further on counts for nothing", kToday, kToday, "Fire\x08", true},
      {"led by a byte above 7Fh", kToday, kToday, "\x82t\x82", true},
      {"empty title", kToday, kToday, "", true},
      {"empty title out of its period", kToday + 1, kToday + 1, "", false},
  };
  for (const CurrentCase& c : cases) {
    // Only the period and the title are set; every other field keeps its default.
    IndexRecord record;
    record.FirstDay = c.firstDay;
    record.LastDay = c.lastDay;
    record.Title = c.title;
    EXPECT_EQ(IsCurrent(record, kToday), c.current) << c.name;
  }
}

TEST(IsCurrent, DaysCompareAsUnsignedNumbers) {
  const DayNumber today = 40000;  // above 32767: a signed comparison would get these wrong
  IndexRecord record;
  record.Title = "Late in the calendar";
  // Read signed, 65535 would be -1 and fall before today; unsigned, 39999 to 65535 holds 40000.
  record.FirstDay = 39999;
  record.LastDay = 65535;
  EXPECT_TRUE(IsCurrent(record, today));
  // Read signed, 40000 would be negative and lie inside 0 to 32767; unsigned, the period ends
  // before today.
  record.FirstDay = 0;
  record.LastDay = 32767;
  EXPECT_FALSE(IsCurrent(record, today));
}

// ---- Browse ----

std::string Repeat(const std::string& keys, int times) {
  // A count of zero or less gives an empty script.
  std::string script;
  for (int i = 0; i < times; ++i) script += keys;
  return script;
}

// How many keys a script holds.
size_t KeyCount(const std::string& script) {
  // A name in angle brackets counts as one key and any other character as one, so "x<L>\t" holds 3
  // keys; every '<' must be closed by a '>'.
  size_t count = 0;
  for (size_t i = 0; i < script.size(); ++count) i = script[i] == '<' ? script.find('>', i) + 1 : i + 1;
  return count;
}

class BrowseTest : public testing::DeskUserTest {
 protected:
  // The titles on the page, the highlighted one in brackets: "01 [02] 03".
  std::string Page() const {
    // The highlight swaps the colours: the normal colour goes in the high four bits and the
    // background colour in the low four.
    const uint8_t inverse = static_cast<uint8_t>(style_.NormalColour << 4 | style_.BackgroundColour);
    std::string page;
    // The nine title rows, 10 to 18, hold one page; blank rows are skipped, so a short last page
    // yields fewer entries.
    for (int row = 10; row <= 18; ++row) {
      const std::string title = Row(row, 20, 59);
      if (title.empty()) continue;
      if (!page.empty()) page += " ";
      // The highlight is judged by the attribute of the row's first title cell, column 20.
      page += con_.CellAt(20, row).attr == inverse ? "[" + title + "]" : title;
    }
    return page;
  }
};

struct BrowseStep {
  std::string keys;  // pressed after the page before is seen
  std::string page;  // the page at the next key
};

struct BrowseCase {
  const char* name;
  std::string records;  // see PostPattern
  std::vector<BrowseStep> steps;
};

// From row 1, eight downs reach row 9, the last row of a page.
const std::string kDownTo9 = Repeat("<D>", 8);
const std::string kAllNine = "01 02 03 04 05 06 07 08 [09]";

// Titles are two-digit numbers by place in the pattern. Only current records fill pages, so 'f',
// 'u' and 'r' records leave gaps in the numbering. At the end of the records a page is left short
// and the highlight stops instead of wrapping.
const BrowseCase kBrowseCases[] = {
    {"NineCurrentFillOnePageAndTheScanHasReachedTheEnd",
     "ccccccccc",
     {{"", "[01] 02 03 04 05 06 07 08 09"},
      {kDownTo9, kAllNine},
      {"<D>", kAllNine},
      {"<PgDn>", kAllNine},
      {"<PgUp>", kAllNine}}},
    {"DownOnTheLastRowScrollsByOneOntoAShorterLastPage",
     "cccccccccfff",
     {{kDownTo9 + "<D>", "02 03 04 05 06 07 08 [09]"},
      {"<D><PgDn>", "02 03 04 05 06 07 08 [09]"},
      {Repeat("<U>", 7), "[02] 03 04 05 06 07 08 09"},
      {"<U>", "[01] 02 03 04 05 06 07 08 09"}}},
    {"FirstScrollByOneLooksUnchangedWhenRecordOneIsNotCurrent",
     "fccccccccccc",
     {{"", "[02] 03 04 05 06 07 08 09 10"},
      {kDownTo9 + "<D>", "02 03 04 05 06 07 08 09 [10]"},
      {"<D>", "03 04 05 06 07 08 09 10 [11]"}}},
    {"FirstPageDownStartsWithTheOldLastRowWhenRecordOneIsNotCurrent",
     "fccccccccccc",
     {{"<PgDn>", "[10] 11 12"}, {"<PgUp>", "02 03 04 05 06 07 08 09 [10]"}}},
    {"PagesCountCurrentRecordsOnly",
     "cfcfcfcfcfcfcfcfcfcfc",
     {{"", "[01] 03 05 07 09 11 13 15 17"},
      {"<PgDn>", "[19] 21"},
      {"<D><D>", "19 [21]"},
      {"<PgUp>", "01 03 05 07 09 11 13 15 [17]"}}},
    {"UnapprovedRemovedAndFutureRecordsAreLeftOut",
     "cucrcfc",
     {{"", "[01] 03 05 07"}, {"<D><D><D><D>", "01 03 05 [07]"}, {"<U><U><U><U>", "[01] 03 05 07"}}},
    {"KeysWithoutAMeaningChangeNothing", "cc", {{"x<L><R><F10>\t", "[01] 02"}}},
};

// Lets gtest name a failing case instead of dumping its bytes.
void PrintTo(const BrowseCase& c, std::ostream* os) { *os << c.name; }

class BrowsePaging : public BrowseTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(BrowsePaging, PageAndHighlightFollowTheKeys) {
  const BrowseCase& c = GetParam();
  PostPattern(c.records);
  NoteAtEveryKey([this] { return Page(); });
  // checkAt[i] indexes the snapshot taken at the key read after step i. For steps "" and kDownTo9
  // it holds {0, 8}: snapshot 0 comes before any key and snapshot 8 is taken at the Esc.
  std::vector<size_t> checkAt;
  size_t keys = 0;
  for (const BrowseStep& step : c.steps) {
    Keys(step.keys);
    keys += KeyCount(step.keys);
    checkAt.push_back(keys);
  }
  // Esc ends the browse, so BrowseTitles returns and the snapshot count is the script's keys plus
  // this one.
  Keys("<Esc>");
  BrowseTitles(desk());
  ASSERT_EQ(Noted().size(), keys + 1);
  for (size_t i = 0; i < c.steps.size(); ++i) EXPECT_EQ(Noted()[checkAt[i]], c.steps[i].page) << "step " << i;
  // No queued key may be left unread, so a screen that stops early fails here.
  EXPECT_EQ(con_.KeysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowsePaging, ::testing::ValuesIn(kBrowseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrowseTest, ShowsTheBoardTitleAndTheKeysWithTheCursorBesideTheHighlight) {
  PostPattern("cc");
  NoteAtEveryKey([this] {
    return Row(4, 34, 45) + "|" + Row(5, 30, 48) + "|" + HelpBox() + "|" + std::to_string(con_.WhereX()) + "," +
           std::to_string(con_.WhereY());
  });
  Keys("<D><Esc>");
  BrowseTitles(desk());
  const std::string screen =
      "THE VORNWIRE|Announcement Titles|Press the ARROW keys to highlight an announcement|"
      "Press PAGE UP or PAGE DOWN to scroll|Press ENTER to read the highlighted announcement|"
      "Press ESC to return to the main menu|";
  // The cursor sits at column 18, two left of the titles, on the highlighted row, so one down
  // moves it from row 10 to 11.
  EXPECT_EQ(Noted(), (std::vector<std::string>{screen + "18,10", screen + "18,11"}));
}

TEST_F(BrowseTest, WithNothingCurrentItSaysSoAndReadsNoKey) {
  PostPattern("fur");
  BrowseTitles(desk());
  // The notice stays up for 1500 ms and the screen returns without reading a key.
  EXPECT_EQ(con_.ElapsedMilliseconds(), 1500);
  EXPECT_EQ(HelpBox(), "|||");  // the notice is cleared again after its time
}

TEST_F(BrowseTest, WithAnEmptyStoreItSaysSoAndReadsNoKey) {
  BrowseTitles(desk());
  EXPECT_EQ(con_.ElapsedMilliseconds(), 1500);
}

// ---- View ----

struct ViewCase {
  const char* name;
  std::string records;  // see PostPattern
  std::string keys;     // ESC to leave is added when the walk does not run out by itself
  bool leaveWithEsc;
  std::vector<int> shown;  // the record on screen at each key
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

// When leaveWithEsc is false, the walk must end by itself: F10 past the last current record
// leaves. In "fcc", F9 from record 2 steps back to record 1, which is not current, turns there and
// comes forward to 2 again.
const ViewCase kViewCases[] = {
    {"F10RunsPastTheLastCurrentAnnouncementAndLeaves", "cfcu", "<F10><F10>", false, {1, 3}},
    {"F9WalksBackToRecordOneTurnsAndComesForward", "fcc", "<F10><F9><F9>", true, {2, 3, 2, 2}},
    {"F9OnRecordOneShowsItAgain", "cc", "<F9>", true, {1, 1}},
    {"ScrollingKeysStayWithinTheAnnouncement", "cc", "<D><U><PgDn><PgUp>", true, {1, 1, 1, 1, 1}},
    {"EscLeavesAtOnce", "ccc", "", true, {1}},
    {"OtherUsersAnnouncementsAreShownToo", "oc", "<F10>", true, {1, 2}},
};

class ViewWalk : public testing::DeskUserTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ViewWalk, ShowsTheCurrentAnnouncementsInRecordOrder) {
  const ViewCase& c = GetParam();
  PostPattern(c.records);
  NoteAtEveryKey([this] { return MsgShown(); });
  Keys(c.keys);
  // Esc is queued only where the walk would otherwise wait for another key.
  if (c.leaveWithEsc) Keys("<Esc>");
  ViewAnnouncements(desk());
  std::vector<std::string> expected;
  for (int n : c.shown) expected.push_back("Msg " + std::to_string(n));
  EXPECT_EQ(Noted(), expected);
  EXPECT_EQ(con_.KeysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewWalk, ::testing::ValuesIn(kViewCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ViewTest = testing::DeskUserTest;

TEST_F(ViewTest, ShowsTheTitleCentredTheTextAndTheKeys) {
  testing::Posting p;
  p.Title = "Fire drill";  // 10 characters: from column 35
  p.Text = "Leave by the east stairs.\r\nDo not use the lifts.\r\n";
  Post(p);
  NoteAtEveryKey([this] {
    return Row(4) + "|" + Row(10, 5, 77) + "|" + Row(11, 5, 77) + "|" + HelpBox();
  });
  Keys("<Esc>");
  ViewAnnouncements(desk());
  // Ten characters centred in 80 columns leave 34 blanks before the title.
  EXPECT_EQ(Noted(), (std::vector<std::string>{
                         std::string(34, ' ') + "Fire drill|Leave by the east stairs.|Do not use the lifts.|"
                         "Press the ARROW keys or PAGE UP and PAGE DOWN to scroll|"
                         "Press F10 to read the next announcement|"
                         "Press F9  to read the previous announcement|"
                         "Press ESC to return to the main menu"}));
}

TEST_F(ViewTest, WithNothingCurrentItSaysSoAndReadsNoKey) {
  PostPattern("furo");
  desk().Session.Today.Number = static_cast<DayNumber>(desk().Session.Today.Number + 8);  // past every last day
  std::string notices;
  // The help box is read when the delay starts, while the notice is still shown.
  con_.onDelay = [&](int ms) { notices += HelpBox() + " @" + std::to_string(ms) + ";"; };
  ViewAnnouncements(desk());
  EXPECT_EQ(notices, "||No announcements available for viewing at this time.| @1500;");
}

TEST_F(ViewTest, LeavesTheSharedEditorModeAsItWas) {
  PostPattern("c");
  desk().Editor.EditMode = 1;  // as the form leaves it after a changed text
  Keys("<Esc>");
  ViewAnnouncements(desk());
  // The viewer must hand the shared editor mode back unchanged, or the form would lose its
  // changed-text state.
  EXPECT_EQ(desk().Editor.EditMode, 1);
}

// ---- Browse: reading the highlighted announcement ----

TEST_F(BrowseTest, EveryWayOutOfAnAnnouncementReturnsToTheSamePageAndRow) {
  // Record 2 is not current, so pages hold 1 and 3 to 10, then 11 to 14.
  PostPattern("cfcccccccccccc");  // 13 current: two pages
  for (const std::string leave : {"<Esc>", "<F9>", "<F10>"}) {
    SCOPED_TRACE(leave);
    NoteAtEveryKey([this] { return Page() + "|" + MsgShown(); });
    // Snapshots build up over the loop, so each pass reads from its own starting index.
    const size_t before = Noted().size();
    // Six key reads: PgDn, D, D and Enter on the page, the way out in the viewer, then Esc back on
    // the page.
    Keys("<PgDn><D><D><Enter>" + leave + "<Esc>");
    BrowseTitles(desk());
    ASSERT_EQ(Noted().size(), before + 6);
    // PGDN from the first page: the ninth current record after record 1, 11, starts the page.
    EXPECT_EQ(Noted()[before + 3], "11 12 [13] 14|");
    // At the viewer's key read the page rows are empty and record 13 is shown.
    EXPECT_EQ(Noted()[before + 4], "|Msg 13 of 14");
    // After leaving the viewer, page and highlight are as they were before Enter.
    EXPECT_EQ(Noted()[before + 5], "11 12 [13] 14|");
  }
}

TEST_F(BrowseTest, ReadingShowsTheKeysOfTheViewer) {
  PostPattern("c");
  NoteAtEveryKey([this] { return HelpBox(); });
  Keys("<Enter><Esc><Esc>");
  BrowseTitles(desk());
  // Three key reads: Enter on the page, Esc in the viewer, Esc on the page; snapshot 1 belongs to
  // the viewer.
  ASSERT_EQ(Noted().size(), 3u);
  EXPECT_EQ(Noted()[1], "|Use ARROW keys, PGUP and PGDN to read announcement|"
                        "Press ESC to browse through the titles again.|");
}

TEST_F(BrowseTest, AMissingMessageFileShowsTheHighlightedRecordsOwnTitle) {
  PostPattern("ccc");
  // Removes the message file of record 1, the highlighted record; the index keeps its entry.
  ASSERT_EQ(files_.Delete(Path("VORNMSG.001")), 0);
  NoteAtEveryKey([this] { return Row(4) + "|" + Row(10, 5, 77); });
  Keys("<Enter><Esc><Esc>");  // the page scan read record 3 last
  BrowseTitles(desk());
  ASSERT_EQ(Noted().size(), 3u);
  // Two characters centred leave 38 blanks, so the title shown is record 1's "01", not that of
  // record 3, the last record the scan read.
  EXPECT_EQ(Noted()[1], std::string(38, ' ') + "01|  <<< This Message file is not available. >>>");
}

}  // namespace
}  // namespace vorn
