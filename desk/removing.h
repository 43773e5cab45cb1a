// Removing one's own announcements.
#pragma once

#include "desk/desk.h"

namespace vorn {

void RemoveAnnouncements(Desk& desk);
void ShowRemoveKeys(const Desk& desk);

}  // namespace vorn
