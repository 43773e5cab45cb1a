// Helpers for tests in which several processes act as stations on one store.
#pragma once
#include <unistd.h>

#include "platform/fake_console.h"

namespace vorn::testing {

// One byte through a pipe, both ways. Send answers whether the byte went.
inline bool Send(int fd, char c) { return write(fd, &c, 1) == 1; }
inline char Receive(int fd) {
  char c = 0;
  return read(fd, &c, 1) == 1 ? c : '\0';
}

// A console whose waits really pass a little, so that a station waiting for a lock
// leaves the processor to the one holding it.
class SleepingConsole : public FakeConsole {
 public:
  bool WaitForKey(int milliseconds) override {
    usleep(1000);
    return FakeConsole::WaitForKey(milliseconds);
  }
};

}  // namespace vorn::testing
