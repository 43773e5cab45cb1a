#include "management/condense.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
void CondenseStore() {}
void DeleteMessageFile(int16_t) {}
void RenameMessageFile(int16_t, int16_t) {}
}  // namespace vorn
