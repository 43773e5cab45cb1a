#include "desk/adding.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
int16_t LastFormResult = 0;
void EditAnnouncementForm() {}
void AddAnnouncement() {}
void ChangeAnnouncements() {}
void ShowChangeKeys() {}
}  // namespace vorn
