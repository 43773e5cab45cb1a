// The highlight menu in the work box.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "console/screen_frame.h"

namespace vorn {

struct MenuDefinition {
  std::string Title;                 // at most 40 characters
  std::array<std::string, 10> Items; // each at most 40 characters
  int16_t Count = 0;                 // 1..10
};

// result: the chosen line 1..Count, or 0 for ESC.
void RunMenu(const ScreenStyle& style, const MenuDefinition& menu, int16_t& result);

}  // namespace vorn
