#include "console/editor.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
void EditText(int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, const std::string&, int16_t& mode, int16_t& exitCode,
              char*, int16_t&) { mode = 0; exitCode = 99; }
}  // namespace vorn
