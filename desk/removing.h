// Removing one's own announcements.
#pragma once

namespace vorn {

void RemoveAnnouncements();
void ShowRemoveKeys();

}  // namespace vorn
