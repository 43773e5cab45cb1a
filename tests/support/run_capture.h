// Runs a program as a child with standard input from /dev/null (no terminal) and
// collects its standard output, standard error and exit code.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "support/run_as.h"

namespace vorn::testing {

struct CapturedRun {
  int exitCode = -1;  // -1 when the program did not end by itself within the time allowed
  std::string out;
  std::string err;
};

// `arguments` exclude the program name. The program is killed after `timeoutMs`.
// It gets the test's environment without VORNBRD_DIR (so that a board keeps its store
// beside itself), with `env` set on top.
// With `runAs` the program runs as that user (the test must be root).
CapturedRun RunCaptured(const std::string& program, const std::vector<std::string>& arguments,
                        const std::string& workingDirectory = "", int timeoutMs = 30000,
                        const std::map<std::string, std::string>& env = {}, const RunAs* runAs = nullptr);

// Copies the file at `from` to `to`, keeping it executable.
bool CopyExecutable(const std::string& from, const std::string& to);

}  // namespace vorn::testing
