// Dropping removed announcements and renumbering the rest.
#pragma once
#include <cstdint>

namespace vorn {

void CondenseStore();
void DeleteMessageFile(int16_t n);
void RenameMessageFile(int16_t from, int16_t to);

}  // namespace vorn
