// The board program. Installs the real platform and runs the board.
#include <string>
#include <vector>

#include "app/board_program.h"
#include "desk/startup.h"
#include "platform/env.h"
#include "platform/posix_files.h"
#include "platform/posix_host.h"
#include "platform/terminal_console.h"

int main(int argc, char** argv) {
  vorn::PosixFileSystem files;
  vorn::PosixHost host;
  vorn::TerminalConsole console;
  vorn::Env().files = &files;
  vorn::Env().host = &host;
  vorn::Env().console = &console;

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int exitCode = vorn::RunBoard(vorn::ProgramDirectory(), arguments);
  vorn::EndProgram(exitCode);
}
