// The board program. Answers --help and --version, refuses a full-screen run
// without a terminal, installs the real platform and runs the board.
#include <string>
#include <vector>

#include "app/board_program.h"
#include "platform/env.h"
#include "platform/posix_files.h"
#include "platform/posix_host.h"
#include "platform/program_conventions.h"
#include "platform/terminal_console.h"

namespace {

std::string Usage(vorn::Host& host) {
  const std::string store = host.StoreDirectory();
  return "Usage: vornbrd [TITLES | MESSAGE number | SELECT | CONDENSE]\n"
         "       vornbrd PUBLISH [--show-phone] [--show-owner] DIR\n"
         "The Vornwire announcement board.\n"
         "\n"
         "Without a keyword the board runs full-screen in the terminal.\n"
         "  TITLES           print the titles of the current announcements\n"
         "  MESSAGE number   print that announcement, or the next current one\n"
         "  SELECT           print what the board's selected message setting names\n"
         "  CONDENSE         remove old announcements and condense the store, unattended\n"
         "  PUBLISH DIR      write the current announcements into the directory DIR as a\n"
         "                   web page (index.html) and an Atom feed (feed.atom)\n"
         "    --show-phone   also show each author's phone number\n"
         "    --show-owner   also show each author's network identity\n"
         "  --help           show this help and end\n"
         "  --version        show the version and end\n"
         "TITLES, MESSAGE and SELECT offer to load the board afterwards; all the keywords\n"
         "also work without a terminal (login scripts, cron, systemd).\n"
         "\n"
         "The store is the directory named by VORNBRD_DIR, else the one fixed when the\n"
         "program was built, else the program's own directory. Here: " +
         (store.empty() ? std::string(".") : store) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  vorn::PosixHost host;
  if (vorn::AnswerStandardOption(arguments, "vornbrd", Usage(host))) return 0;
  // Only the main menu needs the screen; the keywords write plain lines.
  if (arguments.empty()) {
    const std::string missing = vorn::MissingTerminal();
    if (!missing.empty()) return vorn::RefuseWithoutTerminal("vornbrd", missing);
  }

  vorn::PosixFileSystem files;
  vorn::TerminalConsole console;
  vorn::Env().files = &files;
  vorn::Env().host = &host;
  vorn::Env().console = &console;

  const int exitCode = vorn::RunBoard(host.StoreDirectory(), arguments);
  vorn::EndProgram(exitCode);
}
