// Approving new announcements and removing old ones.
#pragma once

namespace vorn {

void ApproveAnnouncements();
void RemoveOldAnnouncements();

}  // namespace vorn
