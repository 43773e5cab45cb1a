// The administrators' menu.
#pragma once

#include "desk/desk.h"

namespace vorn {

void ManagementMenu(Desk& desk);
// The notice of a store whose parameters were never saved.
void ShowParametersNotSetNotice(const Desk& desk);

}  // namespace vorn
