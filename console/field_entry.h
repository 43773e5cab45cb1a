// Entering one field: a text field, a date, the announcement password, and the help
// texts of the announcement form.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen_frame.h"
#include "store/calendar.h"

namespace vorn {

inline constexpr int16_t ResultNext = 50;
inline constexpr int16_t ResultPrevious = 51;
inline constexpr int16_t ResultQuit = 99;
inline const std::string NoPasswordAsked = "\x08";
inline const std::string PasswordCancelled = "\x1B";

// A text field of `maxLength` characters at (column, row). Characters that find the
// field full are lost, and a notice in the help box of the screen's `style` says so.
void EditField(int16_t row, int16_t column, int16_t maxLength, std::string& text, int16_t& result,
               const ScreenStyle& style = ScreenStyle{});
void PickDate(int16_t row, int16_t column, DayNumber today, uint16_t& month, uint16_t& day, uint16_t& year,
              std::string& dateText, int16_t& result);
void AskAnnouncementPassword(const ScreenStyle& style, bool required, std::string_view scrambleKey,
                             std::string& password);
// Says in the help box that only `room` characters fit in `place` ("the text",
// "this field") and that the rest was left out; the help box comes back after it.
void ShowNoRoomNotice(const ScreenStyle& style, int room, std::string_view place);
void ShowFieldHelp(const ScreenStyle& style);
void ShowDateHelp(const ScreenStyle& style);
void ShowMessageHelp(const ScreenStyle& style);

}  // namespace vorn
