// The walks of the change and the removal over the records a user may alter: both
// follow the same turning rules, so every case runs through both.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "desk/adding.h"
#include "desk/desk.h"
#include "desk/removing.h"
#include "support/desk_user_fixture.h"

namespace vorn {
namespace {

struct Walk {
  const char* name;
  void (*run)(Desk&);
  const char* noneText;
};

const Walk kWalks[] = {
    {"Change", ChangeAnnouncements, "No announcements available for changing at this time."},
    {"Removal", RemoveAnnouncements, "No announcements available for removing at this time."},
};

struct WalkCase {
  const char* name;
  std::string records;  // see PostPattern
  bool powerUser;
  std::string keys;     // the walk's keys; ESC to leave is added when something is shown
  std::vector<int> shown;  // the record on screen at each key
};

const WalkCase kWalkCases[] = {
    {"OtherUsersRecordsAreSteppedOverInBothDirections", "ococo", false, "<F10><F10><F9><F9>", {2, 4, 4, 2, 2}},
    {"F9OnRecordOneAndF10OnRecordNKeepTheSameAnnouncement", "cc", false, "<F9><F10><F10>", {1, 1, 2, 2}},
    {"F10OnTheLastOwnRecordTurnsAtNAndComesBack", "cooo", false, "<F10>", {1, 1}},
    {"F9OnTheFirstOwnRecordTurnsAtOneAndComesBack", "oooc", false, "<F9>", {4, 4}},
    {"OwnRecordsAreShownWhateverTheirDatesAndMarks", "cfur", false, "<F10><F10><F10>", {1, 2, 3, 4}},
    {"OwnersCompareExactlyWithCase", "lcl", false, "<F10>", {2, 2}},
    {"PowerUsersSeeEveryRecord", "olc", true, "<F10><F10>", {1, 2, 3}},
    {"KeysWithoutAMeaningAreIgnored", "cc", false, "x<D><Enter><U>\t", {1, 1, 1, 1, 1, 1}},
    {"AWalkOverNothingOfTheUsersReadsNoKey", "ooo", false, "", {}},
    {"AWalkOverAnEmptyStoreReadsNoKey", "", false, "", {}},
};

void PrintTo(const Walk& walk, std::ostream* os) { *os << walk.name; }
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class RecordWalks : public testing::DeskUserTest,
                    public ::testing::WithParamInterface<std::tuple<Walk, WalkCase>> {};

TEST_P(RecordWalks, ShowTheUsersRecordsAndTurnAtTheEnds) {
  const auto& [walk, c] = GetParam();
  PostPattern(c.records);
  desk().Session.ManagementAccess = c.powerUser;
  NoteAtEveryKey([this] { return MsgShown(); });
  Keys(c.keys);
  if (!c.shown.empty()) Keys("<Esc>");
  walk.run(desk());
  std::vector<std::string> expected;
  for (int n : c.shown) expected.push_back("Msg " + std::to_string(n) + " of " + std::to_string(c.records.size()));
  EXPECT_EQ(Noted(), expected);
  EXPECT_EQ(con_.KeysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordWalks, ::testing::Combine(::testing::ValuesIn(kWalks), ::testing::ValuesIn(kWalkCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

class EveryWalk : public testing::DeskUserTest, public ::testing::WithParamInterface<Walk> {};

TEST_P(EveryWalk, SaysSoWhenTheUserHasNothingToAlter) {
  PostPattern("oo");
  std::string seen;
  con_.onDelay = [&](int ms) { seen += HelpBox() + " @" + std::to_string(ms) + ";"; };
  GetParam().run(desk());
  EXPECT_EQ(seen, std::string("||") + GetParam().noneText + "| @1500;");
  EXPECT_EQ(HelpBox(), "|||");
}

INSTANTIATE_TEST_SUITE_P(Walks, EveryWalk, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
