// The board program. Answers --help and --version, refuses a full-screen run
// without a terminal, installs the real platform and runs the board.
//
// Installed set-group-ID to a group of its own (a protected store), it keeps that
// group for the store's files alone: the files a user names are reached with the
// user's own group, and the run takes its store directory from the build only.
#include <cstdio>
#include <string>
#include <vector>

#include "app/board_program.h"
#include "distribution.h"
#include "platform/env.h"
#include "platform/group_privilege.h"
#include "platform/posix_files.h"
#include "platform/posix_host.h"
#include "platform/program_conventions.h"
#include "platform/terminal_console.h"
#include "platform/user_files.h"

// The store's directory fixed when the program is built; a build may name another.
#ifndef VORNBRD_BUILD_STORE_DIR
#define VORNBRD_BUILD_STORE_DIR VORN_STORE_DIR
#endif

namespace {

std::string Usage(vorn::Host& host) {
  const std::string store = host.StoreDirectory();
  return "Usage: vornbrd [TITLES | MESSAGE number | SELECT | CONDENSE]\n"
         "The Vornwire announcement board.\n"
         "\n"
         "Without a keyword the board runs full-screen in the terminal.\n"
         "  TITLES           print the titles of the current announcements\n"
         "  MESSAGE number   print that announcement, or the next current one\n"
         "  SELECT           print what the board's selected message setting names\n"
         "  CONDENSE         remove old announcements and condense the store, unattended\n"
         "  --help           show this help and end\n"
         "  --version        show the version and end\n"
         "TITLES, MESSAGE and SELECT offer to load the board afterwards; all four keywords\n"
         "also work without a terminal (login scripts, cron).\n"
         "\n"
         "The store is the directory named by VORNBRD_DIR, else the one fixed when the\n"
         "program was built, else the program's own directory; a board installed\n"
         "set-group-ID always keeps it in the directory fixed when it was built. Here: " +
         (store.empty() ? std::string(".") : store) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // The groups are taken before anything can change them.
  vorn::GroupPrivilege& groups = vorn::GroupPrivilege::OfProcess();
  const bool secure = vorn::SecureRun();
  const std::string refusal = vorn::ProtectedRunRefusal(VORNBRD_BUILD_STORE_DIR);
  if (!refusal.empty()) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return 1;
  }
  if (secure) groups.Harden();

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  vorn::PosixHost host(VORNBRD_BUILD_STORE_DIR);
  if (vorn::AnswerStandardOption(arguments, "vornbrd", Usage(host))) return 0;
  // Only the main menu needs the screen; the keywords write plain lines.
  if (arguments.empty()) {
    const std::string missing = vorn::MissingTerminal();
    if (!missing.empty()) return vorn::RefuseWithoutTerminal("vornbrd", missing);
  }

  // One file system for both, so that the program keeps one set of locks; the
  // user's files go through it with the user's own group.
  vorn::PosixFileSystem files;
  vorn::UserFiles userFiles(files, groups);
  vorn::TerminalConsole console;
  vorn::Env().storeFiles = &files;
  vorn::Env().files = groups.Protected() ? static_cast<vorn::FileSystem*>(&userFiles) : &files;
  vorn::Env().host = &host;
  vorn::Env().console = &console;

  const int exitCode = vorn::RunBoard(host.StoreDirectory(), arguments);
  vorn::EndProgram(exitCode);
}
