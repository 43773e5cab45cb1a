#include "console/retry_policies.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/env.h"

namespace vorn {

bool ScreenRetry::TryAgain(char letter, uint16_t code) {
  Console& con = Con();
  uint8_t key = 0;
  if (con.KeyPressed()) key = con.ReadKey();
  // Letter and code in the bottom right corner, written cell by cell so that the
  // last column never scrolls the screen; a shorter code blanks what a longer one left.
  std::string status = letter + std::to_string(code);
  status.resize(std::max<size_t>(status.size(), 3), ' ');
  for (size_t i = 0; i < status.size() && 77 + static_cast<int>(i) <= kScreenColumns; ++i)
    con.PutCell(77 + static_cast<int>(i), kScreenRows, Cell{static_cast<uint8_t>(status[i]), con.Attribute()});
  con.GotoXY(11, 24);
  if (key == 0x1B) return false;
  // Rest a moment before the next try, but wake at once for a key such as ESC.
  con.WaitForKey(kRetryPauseMilliseconds);
  return true;
}

bool UnattendedRetry::TryAgain(char, uint16_t) {
  if (limit_ > 0 && waited_ >= limit_) {
    gaveUp_ = true;
    return false;
  }
  Con().Delay(kRetryPauseMilliseconds);
  waited_ += kRetryPauseMilliseconds;
  return true;
}

}  // namespace vorn
