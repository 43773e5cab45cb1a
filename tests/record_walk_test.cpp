// The walks of the change and the removal over the records a user may alter: both
// follow the same turning rules, so every case runs through both.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "desk/adding.h"
#include "desk/desk_state.h"
#include "desk/removing.h"
#include "support/desk_user_fixture.h"

namespace vorn {
namespace {

struct Walk {
  const char* name;
  void (*run)();
  const char* noneText;
  const char* actionKey;  // the letter that changes or removes the shown record
};

const Walk kWalks[] = {
    {"Change", ChangeAnnouncements, "No announcements available for changing at this time.", "C"},
    {"Removal", RemoveAnnouncements, "No announcements available for removing at this time.", "R"},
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
  Desk.ManagementAccess = c.powerUser;
  NoteAtEveryKey([this] { return MsgShown(); });
  Keys(c.keys);
  if (!c.shown.empty()) Keys("<Esc>");
  walk.run();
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
  GetParam().run();
  EXPECT_EQ(seen, std::string("||") + GetParam().noneText + "| @1500;");
  EXPECT_EQ(HelpBox(), "|||");
}

INSTANTIATE_TEST_SUITE_P(Walks, EveryWalk, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

// Answers to the password prompt of a record whose password is SECRET. The prompt
// upper-cases what is typed before it scrambles it, as the record's password was
// when it was stored, so case does not matter; anything else must match exactly.
struct AnswerCase {
  const char* name;
  std::string typed;
  bool accepted;
};

const AnswerCase kAnswerCases[] = {
    {"TheRightOneInLowerCase", "secret", true},
    {"AnEmptyAnswer", "", false},
    {"AProperPrefix", "SEC", false},
    {"OneCharacterMore", "SECRETS", false},
    {"OneCharacterDifferent", "SECRES", false},
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class WalkPasswords : public testing::DeskUserTest,
                      public ::testing::WithParamInterface<std::tuple<Walk, AnswerCase>> {};

TEST_P(WalkPasswords, OnlyTheRecordsOwnPasswordOpensIt) {
  const auto& [walk, c] = GetParam();
  Desk.Settings.ClearanceType = 1;  // every user but the power users is asked
  testing::Posting p;
  p.Password = "secret";
  Post(p);
  const std::string before = IndexBytes();
  // A fresh prompt shows its text with an empty field.
  NoteAtEveryKey([this] { return Row(22, 10, 79); });
  // The answer, then ESC at a prompt that comes back (or in the form the change
  // opens), then ESC to leave the walk where it is still running.
  Keys(std::string(walk.actionKey) + c.typed + "<Enter><Esc><Esc>");
  walk.run();
  const auto noted = [this](const std::string& row) { return std::count(Noted().begin(), Noted().end(), row); };
  EXPECT_EQ(noted("            Enter a password for this announcement:"), c.accepted ? 1 : 2);
  // An accepted answer opens the change's form, or marks the record removed.
  const bool formShown = noted("Press ENTER or the DOWN ARROW key to move to the next field.") > 0;
  EXPECT_EQ(formShown || IndexBytes() != before, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(Answers, WalkPasswords,
                         ::testing::Combine(::testing::ValuesIn(kWalks), ::testing::ValuesIn(kAnswerCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace vorn
