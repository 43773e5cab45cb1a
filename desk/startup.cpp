#include "desk/startup.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
int RunBoard(const std::vector<std::string>&) { return 0; }
bool StartUp(int& exitCode) { exitCode = 0; return false; }
void RunCommandLine() {}
void RunLoadPrompt() {}
void CheckApprovalNeeded(bool) {}
void MainMenu() {}
}  // namespace vorn
