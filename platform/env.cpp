/*
 * Owns the one Platform record and the ways the program ends. It counts nested critical sections
 * so that a request to end waits until the outermost section closes, and the first requested exit
 * code is the one used.
 */
#include "platform/env.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/termination.h"

namespace vorn {
namespace {
int gSectionDepth = 0;
bool gTerminationRequested = false;
int gTerminationCode = 0;
}  // namespace

Platform& Env() {
  static Platform platform;
  return platform;
}

void EndProgram(int exitCode) {
  // Con() dereferences the console pointer, so shutdown is skipped until a console is installed.
  if (Env().console) Con().Shutdown();
  std::fflush(stdout);
  std::exit(exitCode);
}

void FatalDosError(uint16_t dosError, std::string_view what) {
  if (Env().console) Con().Shutdown();
  std::fflush(stdout);
  std::fprintf(stderr, "vornwire: %.*s: DOS error %u\n", static_cast<int>(what.size()), what.data(),
               static_cast<unsigned>(dosError));
  std::exit(dosError);
}

void ReportProblems(const std::vector<std::string>& problems) {
  if (Env().console) Con().Shutdown();
  std::fflush(stdout);
  for (const std::string& line : problems) std::fprintf(stderr, "vornwire: %s\n", line.c_str());
  std::fflush(stderr);
}

CriticalSection::CriticalSection() { ++gSectionDepth; }

CriticalSection::~CriticalSection() {
  // Only the end of the outermost section acts on a pending request.
  if (--gSectionDepth == 0) HonourTerminationRequest();
}

bool InCriticalSection() { return gSectionDepth > 0; }

namespace {
void NoteTermination(int exitCode) {
  // A later request does not replace the exit code of the first one.
  if (!gTerminationRequested) gTerminationCode = exitCode;
  gTerminationRequested = true;
}
}  // namespace

void RequestTermination(int exitCode) {
  NoteTermination(exitCode);
  HonourTerminationRequest();
}

void HonourTerminationRequest() {
  // An ending signal is only noted by its handler; it is taken up here.
  if (const int sig = TakeEndingSignal()) NoteTermination(128 + sig);
  if (gTerminationRequested && gSectionDepth == 0) EndProgram(gTerminationCode);
}

}  // namespace vorn
