// The installer program. Answers --help and --version, refuses to run without a
// terminal, installs the real platform, runs the installation, gives the terminal
// back and ends with the installation's exit code.
#include <string>
#include <vector>

#include "console/screen_frame.h"
#include "installer/installation.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/posix_files.h"
#include "platform/posix_host.h"
#include "platform/program_conventions.h"
#include "platform/terminal_console.h"

namespace {

constexpr char kUsage[] =
    "Usage: vornset\n"
    "The Vornwire installer: copies the board program, the installer and the documents\n"
    "into a directory for a shared board, writes the start-up script vornbrd.sh there,\n"
    "and converts or removes an index file of the earlier version found there.\n"
    "It runs full-screen in a terminal and asks for the directory.\n"
    "\n"
    "  --help      show this help and end\n"
    "  --version   show the version and end\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (vorn::AnswerStandardOption(arguments, "vornset", kUsage)) return 0;
  const std::string missing = vorn::MissingTerminal();
  if (!missing.empty()) return vorn::RefuseWithoutTerminal("vornset", missing);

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
