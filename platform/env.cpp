#include "platform/env.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"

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

CriticalSection::CriticalSection() { ++gSectionDepth; }

CriticalSection::~CriticalSection() {
  if (--gSectionDepth == 0) HonourTerminationRequest();
}

bool InCriticalSection() { return gSectionDepth > 0; }

void RequestTermination(int exitCode) {
  if (!gTerminationRequested) gTerminationCode = exitCode;
  gTerminationRequested = true;
  HonourTerminationRequest();
}

void HonourTerminationRequest() {
  if (gTerminationRequested && gSectionDepth == 0) EndProgram(gTerminationCode);
}

}  // namespace vorn
