// The form that sets the installation's parameters.
#pragma once
#include <cstdint>
#include <string>

namespace vorn {

void SetInitialParameters();

// A number typed into a field: leading blanks are skipped, then an optional sign and
// decimal digits up to the end of the text. Any other text (empty, letters, trailing
// characters, out of 16-bit range) gives 0.
int16_t WholeNumberOrZero(const std::string& text);

}  // namespace vorn
