// The one place through which the program reaches the platform. The program entry
// installs the real services; tests install fakes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class Console;
class FileSystem;
class Host;

struct Platform {
  FileSystem* files = nullptr;       // the files a user names (F7, F8, exports, news sheets, ...)
  Console* console = nullptr;
  Host* host = nullptr;
  FileSystem* storeFiles = nullptr;  // the store's own files; null: the same as `files`
};

Platform& Env();
inline FileSystem& Files() { return *Env().files; }
// The file system that a board opens its store with. Apart from Files() only where
// the program runs with a group of its own for the store (a protected store).
inline FileSystem& StoreFiles() { return Env().storeFiles ? *Env().storeFiles : *Env().files; }
inline Console& Con() { return *Env().console; }
inline Host& TheHost() { return *Env().host; }

// Ends the program: gives the terminal back and exits with `exitCode`.
[[noreturn]] void EndProgram(int exitCode);

// A fatal error on one of the program's own files: the terminal is given back, one
// line naming the DOS error code goes to standard error, and the program exits with
// that code.
[[noreturn]] void FatalDosError(uint16_t dosError, std::string_view what);

// Reports what went wrong to the person who reads the program's errors: the
// terminal is given back, and each line goes to standard error after the program's
// name. The program goes on; its caller chooses the exit code.
void ReportProblems(const std::vector<std::string>& problems);

// Store updates that must not be cut short (an append, a removal, a settings save,
// a condense) run inside a CriticalSection. A request to end the program (SIGTERM,
// SIGHUP, a lost terminal) that arrives meanwhile takes effect when the outermost
// section ends; outside any section it takes effect at once.
class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
};
bool InCriticalSection();
// Asks the program to end with `exitCode`; safe to call from a signal handler only
// through the async-safe flag the real console keeps (see termination.h).
void RequestTermination(int exitCode);
// Ends the program now if a termination was requested and no critical section is open.
void HonourTerminationRequest();

}  // namespace vorn
