#include "desk/removing.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
void RemoveAnnouncements() {}
void ShowRemoveKeys() {}
}  // namespace vorn
