// Entering one field: a text field, a date, the announcement password, and the help
// texts of the announcement form.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr int16_t ResultNext = 50;
inline constexpr int16_t ResultPrevious = 51;
inline constexpr int16_t ResultQuit = 99;
inline const std::string NoPasswordAsked = "\x08";
inline const std::string PasswordCancelled = "\x1B";

void EditField(int16_t row, int16_t column, int16_t maxLength, std::string& text, int16_t& result);
void PickDate(int16_t row, int16_t column, uint16_t& month, uint16_t& day, uint16_t& year, std::string& dateText,
              int16_t& result);
void AskAnnouncementPassword(std::string& password);
// Says in the help box that only `room` characters fit in `place` ("the text",
// "this field") and that the rest was left out; the help box comes back after it.
void ShowNoRoomNotice(int room, std::string_view place);
void ShowFieldHelp();
void ShowDateHelp();
void ShowMessageHelp();

}  // namespace vorn
