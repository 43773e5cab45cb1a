#include "console/menu.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
void RunMenu(const MenuDefinition&, int16_t& result) { result = 0; }
}  // namespace vorn
