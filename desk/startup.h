// The program entry of the board: start-up, the command line, the load prompt and
// the main menu.
#pragma once
#include <string>
#include <vector>

namespace vorn {

// Runs the whole program with the platform already installed; returns the exit code.
int RunBoard(const std::vector<std::string>& arguments);
// The start-up steps up to identifying the user; false when the program must end
// (exitCode then holds its code).
bool StartUp(int& exitCode);
void RunCommandLine();
void RunLoadPrompt();
void CheckApprovalNeeded(bool writeNotice);
void MainMenu();
// The board title as used in running text: itself when it begins with "the" in any
// case, otherwise "the " and the title.
std::string TitleWithThe(const std::string& boardTitle);
// The texts of the main and the management menu.
void FillMenuDefinitions();

}  // namespace vorn
