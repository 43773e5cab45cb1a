// The administrators' menu.
#pragma once

namespace vorn {

void ManagementMenu();
void ShowParametersNotSetNotice();

}  // namespace vorn
