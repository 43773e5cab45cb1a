// The form that sets the installation's parameters.
#pragma once

namespace vorn {

void SetInitialParameters();

}  // namespace vorn
