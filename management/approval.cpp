#include "management/approval.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
void ApproveAnnouncements() {}
void RemoveOldAnnouncements() {}
}  // namespace vorn
