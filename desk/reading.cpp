#include "desk/reading.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
bool IsCurrent(const IndexRecord&) { return false; }
void ShowAnnouncement(bool) {}
void ViewAnnouncements() {}
void BrowseTitles() {}
}  // namespace vorn
