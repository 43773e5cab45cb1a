// What both programs answer the way programs on this host are expected to: the
// options --help and --version, and a plain refusal, instead of a silent end, when
// a full-screen run finds no terminal to show its screen on.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The version of the programs, as --version shows it.
std::string_view ProgramVersion();

// When the first argument is --help or --version, writes `usage` or the version line
// of `program` to standard output and answers true: the program then ends with 0.
// Any other command line is left to the program.
bool AnswerStandardOption(const std::vector<std::string>& arguments, std::string_view program,
                          std::string_view usage);

// Why the full-screen screen cannot be shown here, or empty when it can: standard
// input and standard output must be a terminal whose type the terminal database
// knows and which can place the cursor.
std::string MissingTerminal();

// Writes "<program>: needs a terminal: <reason>" as one line to standard error;
// gives the exit code the program then ends with.
int RefuseWithoutTerminal(std::string_view program, std::string_view reason);

// Writes "<program>: <problem>" as one line to standard error, for a run without a
// screen that ends because of it.
void ReportProblem(std::string_view program, std::string_view problem);

}  // namespace vorn
