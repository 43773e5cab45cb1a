// Approving new announcements and removing old ones.
#pragma once

namespace vorn {

void ApproveAnnouncements();
void RemoveOldAnnouncements();

// The unattended clean-up runs where nobody watches (cron, a service): nothing is
// drawn, progress goes out as plain lines and the reading pauses are skipped.
bool UnattendedWithoutTerminal();

}  // namespace vorn
