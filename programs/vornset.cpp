// The installer program. Installs the real platform, runs the installation, gives
// the terminal back and ends with the installation's exit code.
#include "console/screen_frame.h"
#include "installer/installation.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/posix_files.h"
#include "platform/posix_host.h"
#include "platform/terminal_console.h"

int main() {
  vorn::PosixFileSystem files;
  vorn::PosixHost host;
  vorn::TerminalConsole console;
  vorn::Env().files = &files;
  vorn::Env().host = &host;
  vorn::Env().console = &console;

  const int exitCode = vorn::RunInstaller();
  console.SetColours(vorn::ScreenStyle{}.NormalColour, 0);
  console.ClearScreen();
  vorn::EndProgram(exitCode);
}
