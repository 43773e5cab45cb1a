/*
 * Holds the conventions the programs share: answering --help or --version given as the first
 * argument, checking that standard input and output are terminals whose TERM type the terminfo
 * database knows and that can place the cursor, and writing one-line reports to standard error
 * prefixed with the program name. An empty string from MissingTerminal means the terminal is
 * usable; a non-empty one is the reason to pass to RefuseWithoutTerminal.
 */
#include "platform/program_conventions.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "distribution.h"

namespace vorn {
namespace {

bool Usable(const char* capability) {
  // tigetstr gives null for an absent capability and (char*)-1 for a name that is not a string
  // capability; both, and an empty string, are unusable.
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1) && *capability != '\0';
}

// What the terminal database says of the terminal type in TERM, for standard output:
// empty when the type is known and can place the cursor.
std::string TerminalTypeProblem() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return "TERM is not set";
  const std::string name = type;
  // setupterm replaces cur_term, so the earlier terminal is saved and put back after a failure and
  // after probing, and the probe is freed.
  TERMINAL* before = cur_term;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
    set_curterm(before);
    // The error codes are terminfo's: 1 for hard copy, -1 for no database, 0 for an unknown type.
    if (error == 1) return "terminal type \"" + name + "\" is a hard-copy terminal";
    if (error == -1) return "no terminal database found";
    return "terminal type \"" + name + "\" is unknown here";
  }
  const bool addressable = Usable(tigetstr(const_cast<char*>("cup")));
  TERMINAL* probe = cur_term;
  set_curterm(before);
  del_curterm(probe);
  if (!addressable) return "terminal type \"" + name + "\" cannot move the cursor";
  return std::string();
}

}  // namespace

std::string_view ProgramVersion() { return VORN_VERSION; }

bool AnswerStandardOption(const std::vector<std::string>& arguments, std::string_view program,
                          std::string_view usage) {
  if (arguments.empty()) return false;
  std::string answer;
  // Only the first argument is checked, so "--help" in a later place is not answered here.
  if (arguments[0] == "--help") {
    answer = std::string(usage);
    // A usage text without a final newline gets one, so the shell prompt starts on its own line.
    if (!answer.empty() && answer.back() != '\n') answer += '\n';
  } else if (arguments[0] == "--version") {
    answer = std::string(program) + " (The Vornwire) " + std::string(ProgramVersion()) + "\n";
  } else {
    return false;
  }
  std::fwrite(answer.data(), 1, answer.size(), stdout);
  std::fflush(stdout);
  return true;
}

std::string MissingTerminal() {
  if (isatty(STDIN_FILENO) != 1) return "standard input is not a terminal";
  if (isatty(STDOUT_FILENO) != 1) return "standard output is not a terminal";
  return TerminalTypeProblem();
}

int RefuseWithoutTerminal(std::string_view program, std::string_view reason) {
  // Standard output is flushed first, so earlier output appears before the report.
  std::fflush(stdout);
  std::fprintf(stderr, "%.*s: needs a terminal: %.*s\n", static_cast<int>(program.size()),
               program.data(), static_cast<int>(reason.size()), reason.data());
  return 1;
}

void ReportProblem(std::string_view program, std::string_view problem) {
  std::fflush(stdout);
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.size()), program.data(),
               static_cast<int>(problem.size()), problem.data());
  std::fflush(stderr);
}

}  // namespace vorn
