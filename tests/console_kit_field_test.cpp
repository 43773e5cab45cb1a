/*
 * Checks the console field kit by queuing scripted keys on a fake console and reading back the
 * text, result code, screen cells, colours and cursor that each call leaves. EditField takes plain
 * characters up to a maximum and ends on ENTER, DOWN, UP or ESC. PickDate steps a date by days or
 * weeks and shows its weekday. The announcement password prompt echoes asterisks and returns a
 * scrambled upper-case answer, and it asks only when the clearance rule calls for it. The help
 * helpers each write four lines into the help box.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/field_entry.h"
#include "console/screen_frame.h"
#include "desk/identity.h"
#include "desk/session.h"
#include "store/scramble.h"
#include "store/settings_header.h"
#include "support/console_kit_fixture.h"

namespace vorn {
namespace {

// A script of keys written as text: "<U>" UP, "<D>" DOWN, "<L>" LEFT, "<R>" RIGHT,
// "<H>" HOME, "<F10>" F10, "<Del>" DEL; every other byte is a character key.
void AddScript(FakeConsole& con, const std::string& script) {
  // PC scan codes of the named extended keys, which reach the console as scans rather than as
  // characters.
  static const struct {
    const char* name;
    uint8_t scanCode;
  } kNames[] = {{"<U>", 0x48}, {"<D>", 0x50}, {"<L>", 0x4B}, {"<R>", 0x4D},
                {"<H>", 0x47}, {"<F10>", 0x44}, {"<Del>", 0x53}};
  size_t i = 0;
  while (i < script.size()) {
    bool named = false;
    for (const auto& n : kNames) {
      const std::string name = n.name;
      // Names are tried at each position in table order and the first whole match wins; a byte
      // that starts no name, such as a lone '<', is queued as one character key.
      if (script.compare(i, name.size(), name) == 0) {
        con.AddScan(n.scanCode);
        i += name.size();
        named = true;
        break;
      }
    }
    if (!named) con.AddKeys(script.substr(i++, 1));
  }
}

class FieldTest : public ConsoleKitTest {
 protected:
  void SetUp() override {
    ConsoleKitTest::SetUp();
    style.BackgroundColour = 1;
    SetNormalColours(style);
  }
  DayNumber today = 0;  // the day the date picker falls back on
};

// ---- EditField ----

TEST_F(FieldTest, EditFieldAppendsAndTakesOffAtTheEndUntilAnEndingKey) {
  struct Case {
    const char* name;
    std::string text;
    int16_t maxLength;
    std::string keys;
    std::string expected;
    int16_t result;
  };
  // The last case traces the over-long rule. With ten allowed, 'abcdefghijkl' refuses x, two
  // BACKSPACEs leave ten letters, and x is refused again. Each later BACKSPACE then makes room for
  // exactly one character, which ends at abcdefghiz.
  const Case cases[] = {
      {"typing then ENTER", "", 10, "abc\r", "abc", ResultNext},
      {"DOWN moves on", "", 10, "ab<D>", "ab", ResultNext},
      {"UP keeps what was typed", "", 10, "ab<U>", "ab", ResultPrevious},
      {"ESC keeps what was typed", "old", 10, "er\x1B", "older", ResultQuit},
      {"BACKSPACE takes off the last character", "hello", 10, "\b\b\r", "hel", ResultNext},
      {"LEFT takes off the last character too", "hello", 10, "<L><L>p\r", "help", ResultNext},
      {"BACKSPACE on an empty field does nothing", "", 10, "\b<L>\b\r", "", ResultNext},
      {"characters beyond the maximum are dropped", "", 3, "abcdef\r", "abc", ResultNext},
      {"other keys without a character are ignored", "ab", 10, "<H><R><F10><Del>c\r", "abc", ResultNext},
      {"control characters are not taken", "", 10, "a\x07\x0A\x1A\t\x0B" "b\r", "ab", ResultNext},
      {"characters of the PC set are taken", "", 10, "\x82t\xE9\r", "\x82t\xE9", ResultNext},
      {"a long text takes nothing until below the maximum", "abcdefghijkl", 10, "x\b\bx\by\bz\r", "abcdefghiz",
       ResultNext},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The work box is cleared each time, so the row check below sees only this case's drawing.
    ClearWorkBox(style);
    AddScript(con, k.keys);
    std::string text = k.text;
    int16_t result = 0;
    EditField(12, 30, k.maxLength, text, result);
    EXPECT_EQ(text, k.expected);
    EXPECT_EQ(result, k.result);
    EXPECT_EQ(con.KeysLeft(), 0u);
    // The screen holds what the text holds, blanks after it.
    EXPECT_EQ(con.RowText(12, 30, 29 + 14), k.expected + std::string(14 - k.expected.size(), ' '));
    EXPECT_EQ(con.WhereX(), 30 + static_cast<int>(k.expected.size()));
    EXPECT_EQ(con.WhereY(), 12);
  }
}

TEST_F(FieldTest, CharactersThatFindTheFieldFullAreReportedOnceInTheHelpBox) {
  struct Case {
    const char* name;
    int16_t maxLength;
    std::string keys;
    std::string expected;
    std::string notice;  // empty: none
  };
  const Case cases[] = {
      {"a paste that fits says nothing", 5, "abcde\r", "abcde", ""},
      {"a paste longer than the field", 5, "abcdefgh\r", "abcde",
       "Only 5 characters fit in this field: the rest was left out."},
      {"a one-character field", 1, "yes\r", "y", "Only 1 character fits in this field: the rest was left out."},
      {"control characters are not counted as lost", 5, "ab\x07\r", "ab", ""},
  };
  // Row 23 is watched because the full-field notice appears there during a timed delay, captured
  // in SeenInDelays rather than left on the screen.
  con.WatchRow(23);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ShowFieldHelp(style);
    const std::vector<std::string> seenBefore = con.SeenInDelays();
    AddScript(con, k.keys);
    std::string text;
    int16_t result = 0;
    EditField(12, 30, k.maxLength, text, result);
    EXPECT_EQ(text, k.expected);
    // Only images seen since this case began count, because the seen list still holds earlier
    // cases' images.
    std::vector<std::string> notices(con.SeenInDelays().begin() + static_cast<long>(seenBefore.size()),
                                     con.SeenInDelays().end());
    if (k.notice.empty()) {
      EXPECT_TRUE(notices.empty());
    } else {
      ASSERT_EQ(notices.size(), 1u);
      // The notice starts at column 10, index 9, of the watched row. There is one notice for a
      // whole paste, with the singular wording when only one character fits.
      EXPECT_EQ(notices[0].substr(9, k.notice.size()), k.notice);
    }
    EXPECT_EQ(con.RowText(21, 10, 56), "Enter the information requested for each field.") << "the help box came back";
    EXPECT_EQ(con.WhereX(), 30 + static_cast<int>(k.expected.size()));
    EXPECT_EQ(con.WhereY(), 12);
  }
}

TEST_F(FieldTest, EditFieldErasesItsPlaceAndShowsAnOverlongTextWhole) {
  FillScreen('.', 0x17);
  con.AddKeys("\r");
  std::string text = "abcdefghijkl";
  int16_t result = 0;
  EditField(5, 20, 15, text, result);
  // The field's fifteen columns, 20 to 34, are blanked in the field colour; a twelve-letter text
  // leaves three of them blank and the dots outside untouched.
  EXPECT_EQ(con.RowText(5, 19, 35), ".abcdefghijkl   .");
  EXPECT_EQ(RowAttribute(5, 20, 34), 0x17);

  con.AddKeys("\r");
  EditField(6, 20, 10, text, result);
  // With a maximum of ten, all twelve letters still show over columns 20 to 31. Only ten columns
  // were blanked, so the dots from column 32 on remain.
  EXPECT_EQ(con.RowText(6, 19, 33), ".abcdefghijkl..");
}

TEST_F(FieldTest, EditFieldEchoesEveryTypedCharacterAtOnce) {
  con.WatchRow(7);
  AddScript(con, "ab\bc\r");
  std::string text;
  int16_t result = 0;
  EditField(7, 40, 5, text, result);
  // One image comes before any key and one after each of a, b, BACKSPACE and c; ENTER changes
  // nothing and adds none.
  const std::vector<std::string> expected = {"     ", "a    ", "ab   ", "a    ", "ac   "};
  ASSERT_EQ(con.Seen().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(con.Seen()[i].substr(39, 5), expected[i]) << "key " << i;
}

// ---- PickDate ----

TEST_F(FieldTest, PickDateStepsByDaysAndWeeksAndShowsTheWeekday) {
  struct Case {
    const char* name;
    uint16_t month, day, year;
    std::string keys;
    std::string shown;  // the date with its blanks and weekday, 15 columns
    int16_t result;
  };
  // RIGHT and LEFT move seven days, SPACE and BACKSPACE one. A step that would leave the calendar
  // stops on its edge day: from 3 January 1980, LEFT lands on 1 January, where BACKSPACE then does
  // nothing. From 1 June 2159, day 65531, RIGHT lands on 5 June, day 65535. The shown 15 columns
  // are the date padded with blanks, then the weekday and a blank.
  const Case cases[] = {
      {"as given", 3, 6, 1993, "\r", "3/6/1993   Sat ", ResultNext},
      {"RIGHT adds a week", 3, 6, 1993, "<R>\r", "3/13/1993  Sat ", ResultNext},
      {"LEFT takes a week", 3, 6, 1993, "<L><D>", "2/27/1993  Sat ", ResultNext},
      {"SPACE adds a day", 3, 6, 1993, "      \r", "3/12/1993  Fri ", ResultNext},
      {"BACKSPACE takes a day", 3, 6, 1993, "\b<U>", "3/5/1993   Fri ", ResultPrevious},
      {"two-digit year", 3, 6, 93, "\r", "3/6/1993   Sat ", ResultNext},
      {"a shorter date erases the longer one", 12, 31, 1993, " \r", "1/1/1994   Sat ", ResultNext},
      {"real weekday", 12, 12, 2026, "\r", "12/12/2026 Sat ", ResultNext},
      {"other keys are ignored", 3, 6, 1993, "<H><F10>x\t<Del>\r", "3/6/1993   Sat ", ResultNext},
      {"ESC", 3, 6, 1993, " \x1B", "3/7/1993   Sun ", ResultQuit},
      {"no step before the calendar's first day", 1, 3, 1980, "<L>\b\r", "1/1/1980   Tue ", ResultNext},
      {"no step past the calendar's last day", 6, 1, 2159, "<R> \r", "6/5/2159   Tue ", ResultNext},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FillScreen('#', 0x17);
    AddScript(con, k.keys);
    uint16_t month = k.month, day = k.day, year = k.year;
    std::string dateText = "junk";
    int16_t result = 0;
    PickDate(5, 34, today, month, day, year, dateText, result);
    EXPECT_EQ(result, k.result);
    EXPECT_EQ(con.KeysLeft(), 0u);
    EXPECT_EQ(con.RowText(5, 34, 48), k.shown);
    // Column 33, just left of the field, keeps its '#': the picker draws only from column 34 on.
    EXPECT_EQ(con.CellAt(33, 5).ch, '#');
    // The caller's variables hold the shown date with its full year, and the text is built from them.
    const std::string shownDate = k.shown.substr(0, k.shown.find(' '));
    // A two-digit 93 comes back as 1993 in the caller's year, and dateText is exactly the shown
    // date.
    EXPECT_EQ(std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year), shownDate);
    EXPECT_EQ(dateText, shownDate);
  }
}

TEST_F(FieldTest, PickDateWritesTheFullYearBackAtOnce) {
  con.WatchRow(5);
  con.AddKeys("\x1B");
  uint16_t month = 3, day = 6, year = 93;
  std::string dateText;
  int16_t result = 0;
  PickDate(5, 34, today, month, day, year, dateText, result);
  EXPECT_EQ(year, 1993);
  EXPECT_EQ(dateText, "3/6/1993");
  // The full year is in place from the first image, before any key is read.
  EXPECT_EQ(con.Seen().at(0).substr(33, 8), "3/6/1993");
}

TEST_F(FieldTest, PickDateOnADayTheCalendarCannotHoldStartsOnToday) {
  today = 4814;  // 6 March 1993
  struct Case {
    uint16_t month, day, year;
  };
  // Zero, day 0, 30 February and month 13 have no day number, so the picker starts from today,
  // 4814; one SPACE then gives 3/7/1993.
  const Case cases[] = {{0, 0, 0}, {1, 0, 1980}, {2, 30, 1993}, {13, 1, 1993}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.month << "/" << k.day << "/" << k.year);
    con.AddKeys(" \r");
    uint16_t month = k.month, day = k.day, year = k.year;
    std::string dateText;
    int16_t result = 0;
    PickDate(5, 34, today, month, day, year, dateText, result);
    EXPECT_EQ(dateText, "3/7/1993");
  }
}

// ---- The announcement password ----

class PasswordTest : public FieldTest {
 protected:
  void SetUp() override {
    FieldTest::SetUp();
    settings.ClearanceType = 1;
    // Only one power-user id is filled in; the public ids are the accounts that clearance type 2
    // asks.
    settings.PowerUserIds = {"HQ/ADMIN", "", "", ""};
    settings.PublicUserIds = {"HQ/GUEST", "HQ/KIOSK"};
    session.UserId = "HQ/ALICE";
  }
  static std::string Scrambled(std::string s) { return vorn::Scrambled(std::move(s), BuildScrambleKey()); }
  // The prompt as the desk runs it: asked when the password rule says so.
  void Ask(std::string& password) {
    // PasswordRequired decides from the settings and session whether to ask, and the prompt is
    // given that answer along with the scramble key.
    AskAnnouncementPassword(style, PasswordRequired(settings, session), BuildScrambleKey(), password);
  }
  Settings settings;
  Session session;
};

TEST_F(PasswordTest, PromptShowsOneAsteriskPerTypedCharacter) {
  con.WatchRow(22);
  // The typed keys are s, e, BACKSPACE, c, r, e, t, so five characters remain and come back as the
  // scrambled SCRET.
  AddScript(con, "se\bcret\r");
  std::string password = "stale";
  Ask(password);
  EXPECT_EQ(password, Scrambled("SCRET"));
  // One image comes before any key, then one per typed key. Each shows the prompt from column 22
  // and an eight-column field of asterisks from column 64.
  const std::vector<std::string> fields = {"        ", "*       ", "**      ", "*       ", "**      ",
                                           "***     ", "****    ", "*****   "};
  ASSERT_EQ(con.Seen().size(), fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& row = con.Seen()[i];
    EXPECT_EQ(row.substr(21, 42), "Enter a password for this announcement:   ") << "key " << i;
    EXPECT_EQ(row.substr(63), fields[i] + std::string(9, ' ')) << "key " << i;
  }
}

TEST_F(PasswordTest, AnswerIsTheScrambledUpperCaseOfWhatWasTyped) {
  struct Case {
    const char* name;
    std::string keys;
    std::string expected;
  };
  // An empty entry comes back as an empty string, not scrambled, and ESC returns PasswordCancelled
  // with or without typed text; anything past eight characters is dropped.
  const Case cases[] = {
      {"lower case", "pw1\r", Scrambled("PW1")},
      {"mixed case", "MiXeD\r", Scrambled("MIXED")},
      {"at most eight characters", "abcdefghijk\r", Scrambled("ABCDEFGH")},
      {"empty entry", "\r", ""},
      {"DOWN", "ab<D>", Scrambled("AB")},
      {"UP", "ab<U>", Scrambled("AB")},
      {"ESC", "ab\x1B", PasswordCancelled},
      {"ESC at once", "\x1B", PasswordCancelled},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AddScript(con, k.keys);
    std::string password;
    Ask(password);
    EXPECT_EQ(password, k.expected);
    EXPECT_EQ(con.KeysLeft(), 0u);
  }
}

TEST_F(PasswordTest, PromptLeavesTheHelpBoxClear) {
  DrawStandardScreen(style);
  ShowFieldHelp(style);
  AddScript(con, "abc\r");
  std::string password;
  Ask(password);
  for (int r = 21; r <= 24; ++r) EXPECT_EQ(con.RowText(r, 5, 77), std::string(73, ' ')) << "row " << r;
  // The frame cell at column 4 of row 22 keeps its character, so the clearing stays inside the
  // box.
  EXPECT_EQ(con.CellAt(4, 22).ch, 0xBA);
}

TEST_F(PasswordTest, ClearanceTypeDecidesWhoIsAsked) {
  struct Case {
    const char* name;
    uint16_t clearance;
    std::string user;
    bool management;
    bool asked;
  };
  // Type 1 asks everyone except power users and sessions with management access; type 2 asks only
  // the public accounts; type 3 asks none of these users.
  const Case cases[] = {
      {"type 1, ordinary user", 1, "HQ/ALICE", false, true},
      {"type 1, power user", 1, "HQ/ADMIN", false, false},
      {"type 1, management access", 1, "HQ/ALICE", true, false},
      {"type 2, ordinary user", 2, "HQ/ALICE", false, false},
      {"type 2, first public account", 2, "HQ/GUEST", false, true},
      {"type 2, second public account", 2, "HQ/KIOSK", false, true},
      {"type 3, ordinary user", 3, "HQ/ALICE", false, false},
      {"type 3, public account", 3, "HQ/GUEST", false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    settings.ClearanceType = k.clearance;
    session.UserId = k.user;
    session.ManagementAccess = k.management;
    FillScreen('.', 0x17);
    if (k.asked) con.AddKeys("\r");  // a prompt that is not due would find no key and stop the test
    std::string password = "stale";
    Ask(password);
    // When not asked, the password holds NoPasswordAsked and row 22 stays as filled. When asked
    // and answered with ENTER, the answer is empty and row 22 is blanked from column 5 to 77.
    EXPECT_EQ(password, k.asked ? "" : NoPasswordAsked);
    EXPECT_EQ(con.RowText(22), k.asked ? "...." + std::string(73, ' ') + "..." : std::string(80, '.'));
  }
}

TEST_F(PasswordTest, OneCharacterPasswordNeverReadsAsNotAskedOrCancelled) {
  // Every single character from space to 0xFF is tried, so no one-character password can scramble
  // to either reserved value.
  for (int c = 0x20; c <= 0xFF; ++c) {
    con.AddKeys(std::string(1, static_cast<char>(c)) + "\r");
    std::string password;
    Ask(password);
    EXPECT_NE(password, NoPasswordAsked) << "character " << c;
    EXPECT_NE(password, PasswordCancelled) << "character " << c;
  }
}

// ---- Help texts ----

TEST_F(FieldTest, HelpTextsReplaceTheHelpBoxAtColumnTen) {
  struct Case {
    const char* name;
    void (*show)(const ScreenStyle&);
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"field", ShowFieldHelp,
       {"Enter the information requested for each field.",
        "Press ENTER or the DOWN ARROW key to move to the next field.",
        "Or press the UP ARROW key to move to the previous field.",
        "Or press ESC to quit without saving this message."}},
      {"date", ShowDateHelp,
       {"Press the LEFT ARROW or RIGHT ARROW to change the date by a week.",
        "Or press BACKSPACE or SPACE to change the date by a day.",
        "Or press the UP ARROW key to move to the previous field.",
        "Or press ENTER or the DOWN ARROW key to move to the next field."}},
      {"message", ShowMessageHelp,
       {"Enter the text for your message. Press ENTER after each paragraph",
        "Press F10 when finished with the message.", "Or press F9 to change the previous fields above.",
        "Or press ESC to quit without saving this message."}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    DrawStandardScreen(style);
    for (int r = 21; r <= 24; ++r) {
      con.GotoXY(5, r);
      // The help rows are first filled with x, so any column the helper fails to rewrite would
      // show.
      con.Write(std::string(73, 'x'));
    }
    k.show(style);
    for (int i = 0; i < 4; ++i) {
      const int row = 21 + i;
      const std::string& line = k.lines[static_cast<size_t>(i)];
      // Columns 5 to 9 are blank, the line starts at column 10, and blanks pad the row to column
      // 77, all in attribute 0x17.
      EXPECT_EQ(con.RowText(row, 5, 77), "     " + line + std::string(68 - line.size(), ' ')) << "row " << row;
      EXPECT_EQ(RowAttribute(row, 5, 77), 0x17) << "row " << row;
    }
  }
}

}  // namespace
}  // namespace vorn
