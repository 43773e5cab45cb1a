#include "console/field_entry.h"

#include <string>

#include "console/screen_frame.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/calendar.h"
#include "store/scramble.h"

namespace vorn {
namespace {

constexpr char kWeekdayNames[] = "SunMonTueWedThuFriSat";
constexpr char kPasswordPrompt[] = "Enter a password for this announcement:  ";
constexpr int16_t kPasswordRow = 22, kPasswordColumn = 64, kPasswordLength = 8;
constexpr DayNumber kLastDay = 0xFFFF;
constexpr int kNoRoomMilliseconds = 2000;

// How a field shows what is typed: as typed, or one asterisk per character.
enum class Echo { AsTyped, Masked };

std::string Shown(const std::string& text, Echo echo) {
  return echo == Echo::Masked ? std::string(text.size(), '*') : text;
}

// The one-line field entry behind EditField and the password prompt. Text is only
// appended at the end or taken off the end; the field ends on ENTER, DOWN (next),
// UP (previous) or ESC (quit), and the text keeps what was typed in every case.
// Characters typed or pasted into a full field are lost; once the keyboard has run
// empty, or the field ends, a notice says so.
void EnterField(const ScreenStyle& style, int16_t row, int16_t column, int16_t maxLength, std::string& text,
                int16_t& result, Echo echo) {
  const size_t room = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
  WriteAt(column, row, std::string(room, ' '));
  WriteAt(column, row, Shown(text, echo));
  result = 0;
  Con().GotoXY(column + static_cast<int>(text.size()), row);
  bool lost = false;
  while (result == 0) {
    if (lost && !Con().KeyPressed()) {
      ShowNoRoomNotice(style, static_cast<int>(room), "this field");
      lost = false;
    }
    const KeyPress pressed = Con().ReadKeyPress();
    const uint8_t k = pressed.Char;
    bool takeOffLast = false;
    if (k == 0) {
      if (pressed.Is(scan::Up)) result = ResultPrevious;
      if (pressed.Is(scan::Down)) result = ResultNext;
      takeOffLast = pressed.Is(scan::Left);  // LEFT does not move through the text
    } else if (k == key::Backspace) {
      takeOffLast = true;
    } else if (k == key::Enter) {
      result = ResultNext;
    } else if (k == key::Esc) {
      result = ResultQuit;
    } else if (k >= key::Space) {
      // Control characters are not taken into a field: 07h or 08h at the front of a
      // title would read as an announcement's status mark.
      if (text.size() < room) {
        text.push_back(static_cast<char>(k));
        Con().Write(echo == Echo::Masked ? std::string("*") : std::string(1, static_cast<char>(k)));
      } else {
        lost = room > 0;
      }
    }
    if (takeOffLast && !text.empty()) {
      text.pop_back();
      const int p = column + static_cast<int>(text.size());
      WriteAt(p, row, " ");
      Con().GotoXY(p, row);
    }
  }
  if (lost) ShowNoRoomNotice(style, static_cast<int>(room), "this field");
}

// Shows day d at (column, row) with its weekday and hands its date back.
void ShowDate(int16_t row, int16_t column, DayNumber d, uint16_t& month, uint16_t& day, uint16_t& year) {
  uint16_t weekday = 0;
  DayNumberToDate(d, year, month, day, weekday);
  WriteAt(column, row, std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year) + "     ");
  WriteAt(column + 11, row, std::string(kWeekdayNames + 3 * weekday, 3) + " ");
}

// One step of the date picker; the date stays within the day numbers the calendar holds.
DayNumber StepDay(DayNumber d, int days) {
  const int stepped = static_cast<int>(d) + days;
  if (stepped < 1) return 1;
  if (stepped > kLastDay) return kLastDay;
  return static_cast<DayNumber>(stepped);
}

void WriteHelp(const ScreenStyle& style, const char* const (&lines)[4]) {
  ClearHelpBox(style);
  for (int i = 0; i < 4; ++i) WriteAt(10, 21 + i, lines[i]);
}

}  // namespace

void EditField(int16_t row, int16_t column, int16_t maxLength, std::string& text, int16_t& result,
               const ScreenStyle& style) {
  EnterField(style, row, column, maxLength, text, result, Echo::AsTyped);
}

void PickDate(int16_t row, int16_t column, DayNumber today, uint16_t& month, uint16_t& day, uint16_t& year,
              std::string& dateText, int16_t& result) {
  result = 0;
  DayNumber d = 0;
  uint16_t weekday = 0;
  DateToDayNumber(month, day, year, d, weekday);
  // A date the calendar cannot hold (no date, or a damaged one) starts the picker
  // on today rather than on a day that does not exist.
  if (d == 0) d = today != 0 ? today : 1;
  ShowDate(row, column, d, month, day, year);
  while (result == 0) {
    const KeyPress pressed = Con().ReadKeyPress();
    const uint8_t k = pressed.Char;
    int step = 0;
    if (k == 0) {
      if (pressed.Is(scan::Left)) step = -7;
      if (pressed.Is(scan::Right)) step = 7;
      if (pressed.Is(scan::Up)) result = ResultPrevious;
      if (pressed.Is(scan::Down)) result = ResultNext;
    } else if (k == key::Backspace) {
      step = -1;
    } else if (k == key::Space) {
      step = 1;
    } else if (k == key::Enter) {
      result = ResultNext;
    } else if (k == key::Esc) {
      result = ResultQuit;
    }
    if (step != 0) {
      d = StepDay(d, step);
      ShowDate(row, column, d, month, day, year);
    }
  }
  dateText = std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
}

void AskAnnouncementPassword(const ScreenStyle& style, bool required, std::string_view scrambleKey,
                             std::string& password) {
  password.clear();
  if (!required) {
    password = NoPasswordAsked;
    return;
  }
  ClearHelpBox(style);
  WriteAt(22, kPasswordRow, kPasswordPrompt);
  int16_t result = 0;
  EnterField(style, kPasswordRow, kPasswordColumn, kPasswordLength, password, result, Echo::Masked);
  ClearHelpBox(style);
  if (result == ResultQuit) {
    password = PasswordCancelled;
    return;
  }
  for (char& c : password)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  ScrambleString(password, scrambleKey);
}

void ShowNoRoomNotice(const ScreenStyle& style, int room, std::string_view place) {
  const std::string count = room == 1 ? "Only 1 character fits" : "Only " + std::to_string(room) + " characters fit";
  ShowPassingNotice(style, count + " in " + std::string(place) + ": the rest was left out.", kNoRoomMilliseconds);
}

void ShowFieldHelp(const ScreenStyle& style) {
  WriteHelp(style, {"Enter the information requested for each field.",
             "Press ENTER or the DOWN ARROW key to move to the next field.",
             "Or press the UP ARROW key to move to the previous field.",
             "Or press ESC to quit without saving this message."});
}

void ShowDateHelp(const ScreenStyle& style) {
  WriteHelp(style, {"Press the LEFT ARROW or RIGHT ARROW to change the date by a week.",
             "Or press BACKSPACE or SPACE to change the date by a day.",
             "Or press the UP ARROW key to move to the previous field.",
             "Or press ENTER or the DOWN ARROW key to move to the next field."});
}

void ShowMessageHelp(const ScreenStyle& style) {
  WriteHelp(style, {"Enter the text for your message. Press ENTER after each paragraph",
             "Press F10 when finished with the message.",
             "Or press F9 to change the previous fields above.",
             "Or press ESC to quit without saving this message."});
}

}  // namespace vorn
