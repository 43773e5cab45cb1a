// How the board waits for a store call that failed (a record another station holds
// locked, a network error): on the screen, or with nobody at the keyboard.
#pragma once
#include <cstdint>

#include "store/retry_policy.h"

namespace vorn {

inline constexpr int kRetryPauseMilliseconds = 10;
// How long, in all, a run without a keyboard (a login script, cron) waits for
// records that other stations hold locked before it gives up: five minutes.
inline constexpr long long kUnattendedWaitMilliseconds = 5 * 60 * 1000;

// The full-screen program's retry step: takes a waiting key (one byte of it: a key
// without a character gives its 0 here and its scan code at the next failure),
// shows the letter and the error code at column 77, row 25 in the current colours,
// puts the cursor at column 11, row 24, and gives up when the key was ESC; otherwise
// it rests up to kRetryPauseMilliseconds, waking at once for a key, and tries again.
class ScreenRetry : public RetryPolicy {
 public:
  bool TryAgain(char letter, uint16_t code) override;
};

// With nobody at the keyboard (a login script, cron): rests kRetryPauseMilliseconds
// between tries and gives up once the rests add up to more than `limitMilliseconds`
// (no limit when it is 0). Shows nothing.
class UnattendedRetry : public RetryPolicy {
 public:
  explicit UnattendedRetry(long long limitMilliseconds = 0) : limit_(limitMilliseconds) {}
  bool TryAgain(char letter, uint16_t code) override;
  long long WaitedMilliseconds() const { return waited_; }
  // The limit was reached: every call that fails from now on is given up at once.
  bool GaveUp() const { return gaveUp_; }

 private:
  long long limit_;
  long long waited_ = 0;
  bool gaveUp_ = false;
};

}  // namespace vorn
