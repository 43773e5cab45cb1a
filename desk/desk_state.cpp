#include "desk/desk_state.h"

namespace vorn {

DeskState Desk;

}  // namespace vorn
