#include "console/field_entry.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
void EditField(int16_t, int16_t, int16_t, std::string&, int16_t& result) { result = ResultQuit; }
void PickDate(int16_t, int16_t, uint16_t&, uint16_t&, uint16_t&, std::string&, int16_t& result) { result = ResultQuit; }
void AskAnnouncementPassword(std::string& password) { password = PasswordCancelled; }
void ShowFieldHelp() {}
void ShowDateHelp() {}
void ShowMessageHelp() {}
}  // namespace vorn
