// The board program above the desk and the management functions: start-up, the
// command line's keywords, the load prompt and the main menu's dispatch.
#pragma once
#include <string>
#include <vector>

#include "desk/desk.h"

namespace vorn {

// Runs the whole board with the platform already installed; returns the exit code.
// The store lies in `directory` (as the host chooses it: Host::StoreDirectory).
int RunBoard(const std::string& directory, const std::vector<std::string>& arguments);
// The keyword of the command line: a login display, or the unattended clean-up.
void RunCommandLine(Desk& desk);
// The main menu loop, until Q or ESC.
void MainMenu(Desk& desk);

}  // namespace vorn
