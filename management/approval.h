// Approving new announcements and removing old ones.
#pragma once

#include "desk/desk.h"
#include "desk/session.h"

namespace vorn {

void ApproveAnnouncements(Desk& desk);
void RemoveOldAnnouncements(Desk& desk);

// The unattended clean-up runs where nobody watches (cron, a service): nothing is
// drawn, progress goes out as plain lines and the reading pauses are skipped.
bool UnattendedWithoutTerminal(const Session& session);

}  // namespace vorn
