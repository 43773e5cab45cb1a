// How long a store operation keeps trying a call that failed, and what the caller
// shows meanwhile. The store tries each call once and then asks the caller's policy
// (the way SQLite's lock primitive tries once and leaves the waiting to its caller):
// the full-screen program shows the status in the corner and gives up on ESC, an
// unattended run waits within a bound, a test scripts it.
#pragma once
#include <cstdint>

namespace vorn {

// The letters that tell the failed calls apart: R a record read or write, L a lock,
// U an unlock, T a read of a message file.
inline constexpr char kRetryRead = 'R', kRetryLock = 'L', kRetryUnlock = 'U', kRetryText = 'T';

class RetryPolicy {
 public:
  virtual ~RetryPolicy() = default;
  // A call failed with `code`. True: the store tries it again at once (the policy
  // has paused as long as it means to). False: the operation gives up.
  virtual bool TryAgain(char letter, uint16_t code) = 0;
};

// Gives up at the first failure.
class NeverRetry : public RetryPolicy {
 public:
  bool TryAgain(char, uint16_t) override { return false; }
};

}  // namespace vorn
