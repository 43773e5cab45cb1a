// The form that sets the installation's parameters.
#pragma once

#include "desk/desk.h"

namespace vorn {

void SetInitialParameters(Desk& desk);

}  // namespace vorn
