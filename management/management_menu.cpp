#include "management/management_menu.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
void ManagementMenu() {}
void ShowParametersNotSetNotice() {}
}  // namespace vorn
