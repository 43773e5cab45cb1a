// The administrators' menu.
#pragma once
#include "console/menu.h"

namespace vorn {

void ManagementMenu();
void ShowParametersNotSetNotice();
// The seven lines of the management menu and its title, as start-up fills them.
void FillManagementMenuDefinition(MenuDefinition& menu);

}  // namespace vorn
