#include "desk/login_displays.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
void ShowSelectedAnnouncement() {}
void ShowCurrentTitles() {}
int PauseForKey() { return -1; }
}  // namespace vorn
