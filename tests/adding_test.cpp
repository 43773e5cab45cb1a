#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "desk/adding.h"
#include "desk/desk_state.h"
#include "store/index_record.h"
#include "support/desk_user_fixture.h"

namespace vorn {
namespace {

using AddingTest = testing::DeskUserTest;

struct ScheduleCase {
  const char* name;
  uint16_t distributionDay;
  uint16_t cutoffHour;
  uint16_t distributionHour;
  std::string notice;  // rows 14 and 15 from column 10, joined by '|'
};

TEST_F(AddingTest, TheScheduleNoticeShowsTheComingDatesAndHours) {
  // Today is Saturday 12/12/2026; the first-run schedule collects and distributes on Mondays.
  const ScheduleCase cases[] = {
      {"morning and afternoon", 1, 9, 13,
       "Announcements will be collected on 12/14/2026 at 9:00 am|and distributed on 12/14/2026 at 1:00 pm"},
      {"one in the morning and eleven at night", 1, 1, 23,
       "Announcements will be collected on 12/14/2026 at 1:00 am|and distributed on 12/14/2026 at 11:00 pm"},
      {"noon and midnight", 1, 12, 0,
       "Announcements will be collected on 12/14/2026 at 12:00 noon|and distributed on 12/14/2026 at 12:00 midnight"},
      {"an hour beyond the day reads midnight", 1, 24, 11,
       "Announcements will be collected on 12/14/2026 at 12:00 midnight|and distributed on 12/14/2026 at 11:00 am"},
      {"no distribution day: no notice", 9, 9, 13, "|"},
  };
  for (const ScheduleCase& c : cases) {
    Desk.Settings.DistributionDay = c.distributionDay;
    Desk.Settings.CutoffHour = c.cutoffHour;
    Desk.Settings.DistributionHour = c.distributionHour;
    con_.ClearScreen();
    std::string notice;
    con_.onKey = [&] { notice = Row(14, 10, 79) + "|" + Row(15, 10, 79); };
    Keys("<Esc>");  // leaves the form at its first field
    AddAnnouncement();
    EXPECT_EQ(notice, c.notice) << c.name;
  }
}

TEST_F(AddingTest, TheFormStartsEmptyWithTheUsersIdAndDefaultDates) {
  NoteAtEveryKey([this] {
    std::string rows;
    for (int row = 2; row <= 7; ++row) rows += Row(row, 10, 79) + "\n";
    return rows;
  });
  Keys("<Enter><Enter><Enter><Esc>");  // name, phone, first date; ESC at the last date
  AddAnnouncement();
  ASSERT_EQ(Noted().size(), 4u);
  EXPECT_EQ(Noted()[0],
            "USER1\n"
            " Enter your full name:\n"
            "             Phone no:\n"
            "First date to publish:\n"
            " Last date to publish:\n"
            "Title for the message:\n");
  // Today, and the coming distribution date, each with its weekday.
  EXPECT_EQ(Noted()[2].substr(Noted()[2].find("First")), "First date to publish:  12/12/2026 Sat\n"
                                                         " Last date to publish:\n"
                                                         "Title for the message:\n");
  EXPECT_EQ(Noted()[3].substr(Noted()[3].find(" Last")), " Last date to publish:  12/14/2026 Mon\n"
                                                         "Title for the message:\n");
}

TEST_F(AddingTest, TheFormWalksItsFieldsBothWaysWithTheMatchingHelp) {
  NoteAtEveryKey([this] { return std::to_string(con_.WhereY()) + " " + Row(21, 10, 30); });
  // name, phone, back to name, phone, first date, back to phone, first date, last
  // date, back to the first date, ESC.
  Keys("<Enter><U><D><Enter><U><Enter><Enter><U><Esc>");
  AddAnnouncement();
  const std::string field = "Enter the information", date = "Press the LEFT ARROW";
  EXPECT_EQ(Noted(), (std::vector<std::string>{"3 " + field, "4 " + field, "3 " + field, "4 " + field, "5 " + date,
                                               "4 " + field, "5 " + date, "6 " + date, "5 " + date}));
}

TEST_F(AddingTest, UpInTheFirstFieldStaysThere) {
  NoteAtEveryKey([this] { return std::to_string(con_.WhereY()); });
  Keys("<U><U><Esc>");
  AddAnnouncement();
  EXPECT_EQ(Noted(), (std::vector<std::string>{"3", "3", "3"}));
}

TEST_F(AddingTest, EscInTheFormStoresNothing) {
  for (const std::string keys : {"<Esc>", "Ann<Enter>555<Enter><Esc>", "<Enter><Enter><Enter><Esc>",
                                 "<Enter><Enter><Enter><Enter>Title<Esc>"}) {
    const std::string before = IndexBytes();
    Keys(keys);
    AddAnnouncement();
    EXPECT_EQ(IndexBytes(), before) << keys;
    EXPECT_EQ(con_.KeysLeft(), 0u);
  }
  EXPECT_FALSE(files_.Exists(Path("VORNMSG.001")));
}

TEST_F(AddingTest, AFullStoreSaysSoAndAsksNothing) {
  SetCountInStore(kMaxAnnouncements);
  const std::string before = IndexBytes();
  std::string notices;
  con_.onDelay = [&](int ms) { notices += HelpBox() + " @" + std::to_string(ms) + ";"; };
  AddAnnouncement();  // reads no key
  EXPECT_EQ(notices, "||Sorry, the board is full: no announcement can be added now.| @3000;");
  EXPECT_EQ(HelpBox(), "|||");
  EXPECT_EQ(IndexBytes(), before);
}

}  // namespace
}  // namespace vorn
