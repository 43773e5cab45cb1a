/*
 * Turns the process's signals into flags that the program's own loop takes and acts on, so no real
 * work runs inside a handler. InstallSignalHandlers sets this up once; it also opens a
 * non-blocking pipe whose read end a poll can watch. Each signal sets its flag and writes one byte
 * to that pipe. The caller then drains the pipe and takes each flag, which clears it. StopProcess
 * stops the process for real and puts the handler back once it continues.
 */
#include "platform/termination.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace vorn {
namespace {

volatile sig_atomic_t gEndingSignal = 0;
volatile sig_atomic_t gStop = 0;
volatile sig_atomic_t gContinue = 0;
volatile sig_atomic_t gResize = 0;
int gWake[2] = {-1, -1};
bool gInstalled = false;

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr int kNotedSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// Only async-signal-safe work here: flags and write(2).
void OnSignal(int sig) {
  const int savedErrno = errno;
  switch (sig) {
    case SIGTSTP: gStop = 1; break;
    case SIGCONT: gContinue = 1; break;
    case SIGWINCH: gResize = 1; break;
    default:
      // Only the first ending signal is kept until taken: SIGINT followed by SIGTERM still reports
      // SIGINT.
      if (gEndingSignal == 0) gEndingSignal = sig;
      break;
  }
  if (gWake[1] >= 0) {
    const char b = 0;
    [[maybe_unused]] const ssize_t n = write(gWake[1], &b, 1);  // a full pipe already wakes
  }
  errno = savedErrno;
}

bool Take(volatile sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}

}  // namespace

void InstallSignalHandlers() {
  if (gInstalled) return;
  gInstalled = true;
  // If the pipe cannot be made, both ends are -1 and SignalWakeFd reports -1, so no wake is
  // written or polled.
  if (pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  for (int s : kEndingSignals) sigaddset(&sa.sa_mask, s);
  for (int s : kNotedSignals) sigaddset(&sa.sa_mask, s);
  for (int s : kEndingSignals) {
    // A signal the caller chose to ignore (nohup) stays ignored.
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &sa, nullptr);
  }
  for (int s : kNotedSignals) sigaction(s, &sa, nullptr);
}

int SignalWakeFd() { return gWake[0]; }

void DrainSignalWake() {
  if (gWake[0] < 0) return;
  char buffer[64];
  while (read(gWake[0], buffer, sizeof buffer) > 0) {
  }
}

int TakeEndingSignal() {
  const int sig = gEndingSignal;
  gEndingSignal = 0;
  return sig;
}

bool TakeStopSignal() { return Take(gStop); }
bool TakeContinueSignal() { return Take(gContinue); }
bool TakeResizeSignal() { return Take(gResize); }

void StopProcess() {
  struct sigaction dfl {}, old {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  // The default action is needed so that raise stops the process instead of only setting gStop
  // again.
  sigaction(SIGTSTP, &dfl, &old);
  sigset_t set, before;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, &before);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &old, nullptr);
}

}  // namespace vorn
