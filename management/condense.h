// Dropping removed announcements and renumbering the rest.
#pragma once
#include "desk/desk.h"

namespace vorn {

// Line C of the management menu and the unattended clean-up: condenses the store,
// showing each record dropped or moved on row 14 of the work box (as plain lines
// where nobody watches the screen).
void CondenseStore(Desk& desk);

}  // namespace vorn
