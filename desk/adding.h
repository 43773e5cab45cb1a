// Posting a new announcement and changing one's own.
#pragma once
#include <cstdint>

namespace vorn {

void EditAnnouncementForm();  // leaves its last input result in LastFormResult
extern int16_t LastFormResult;
void AddAnnouncement();
void ChangeAnnouncements();
void ShowChangeKeys();

}  // namespace vorn
