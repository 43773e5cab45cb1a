// Posting a new announcement and changing one's own.
#pragma once
#include <cstdint>

#include "desk/desk.h"

namespace vorn {

// The entry form over the desk's current announcement; answers its last input
// result (ResultQuit when the user left with ESC).
int16_t EditAnnouncementForm(Desk& desk);
void AddAnnouncement(Desk& desk);
void ChangeAnnouncements(Desk& desk);
void ShowChangeKeys(const Desk& desk);

}  // namespace vorn
