// Signals that end, stop, resume or resize the program. Their handlers only note
// the signal (a sig_atomic_t flag) and write a byte to a pipe, so that a console
// sleeping in poll() wakes up; the console then acts on the note outside the
// handler: it ends the program through RequestTermination (which waits for an open
// CriticalSection), gives the terminal back before stopping, and redraws after a
// resize or a resume.
//
// Ending signals: SIGTERM, SIGINT, SIGHUP and SIGQUIT, with exit code 128 + the
// signal number. Noted only: SIGTSTP, SIGCONT, SIGWINCH.
#pragma once

namespace vorn {

// Installs the handlers and the wake-up pipe; later calls do nothing.
void InstallSignalHandlers();

// Readable while a noted signal waits; -1 before InstallSignalHandlers.
int SignalWakeFd();
// Empties the wake-up pipe.
void DrainSignalWake();

// Each returns the note and clears it.
int TakeEndingSignal();  // the first ending signal that arrived, or 0
bool TakeStopSignal();
bool TakeContinueSignal();
bool TakeResizeSignal();

// Stops the process the way SIGTSTP does by default; returns once it is continued.
void StopProcess();

}  // namespace vorn
