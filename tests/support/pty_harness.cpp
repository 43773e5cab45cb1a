/*
 * Starts a program on a pseudo-terminal and shows the test what a user would see there. A forked
 * session leader, acting like a shell, owns the terminal and forks the program as its foreground
 * job. The test keeps the master side. Every byte the program writes goes both into a raw record
 * and into a libvterm screen, whose callbacks update cursor, alternate-screen and bell state on
 * the PtyProgram. Each wait polls the master, plus an optional standard-output pipe, in short
 * slices against a steady-clock deadline. Reaping the leader yields the exit status, because the
 * leader ends the same way the program does.
 */
#include "support/pty_harness.h"

#include "platform/cp437.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

extern char** environ;

namespace vorn::testing {
namespace {

// Uses the steady clock, so deadlines do not move when the wall clock is changed.
long long NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Returns -1 for the default colour of that side, the palette index for an indexed colour, and -2
// for anything else, such as RGB. Red set with ESC[31m gives 1.
int ColourIndex(const VTermColor& c, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;
}

// Reads the whole file in 1024-byte chunks and stops at end of file or on a read error. It gives
// an empty string when the file cannot be opened.
std::string ReadProcFile(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[1024];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

}  // namespace

// Returns the sequences of xterm's normal cursor-key mode, which a program reading raw terminal
// input receives unchanged.
std::string KeyBytes(TermKey key) {
  switch (key) {
    case TermKey::Up: return "\x1b[A";
    case TermKey::Down: return "\x1b[B";
    case TermKey::Right: return "\x1b[C";
    case TermKey::Left: return "\x1b[D";
    case TermKey::Home: return "\x1b[H";
    case TermKey::End: return "\x1b[F";
    case TermKey::PgUp: return "\x1b[5~";
    case TermKey::PgDn: return "\x1b[6~";
    case TermKey::Ins: return "\x1b[2~";
    case TermKey::Del: return "\x1b[3~";
    case TermKey::F7: return "\x1b[18~";
    case TermKey::F8: return "\x1b[19~";
    case TermKey::F9: return "\x1b[20~";
    case TermKey::F10: return "\x1b[21~";
    case TermKey::ShiftF7: return "\x1b[18;2~";
    case TermKey::Enter: return "\r";
    case TermKey::Esc: return "\x1b";
    case TermKey::Backspace: return "\x7f";
    case TermKey::Tab: return "\t";
    case TermKey::CtrlK: return "\x0b";
  }
  // This is reached only for a value outside the enum. Send then writes nothing.
  return "";
}

// Columns come first, so {80, 25} gives "80x25".
std::string SizeName(const TerminalSize& size) {
  return std::to_string(size.columns) + "x" + std::to_string(size.rows);
}

// GoogleTest calls this to name the parameter in its messages.
void PrintTo(const TerminalSize& size, std::ostream* os) { *os << SizeName(size); }

PtyOptions WithSize(PtyOptions options, const TerminalSize& size) {
  options.columns = size.columns;
  options.rows = size.rows;
  return options;
}

// Compares only the four flag words and the control characters. Line speeds and any other fields
// are ignored.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The emulated terminal, and the callbacks through which it reports what the
// program asked of it.
struct PtyProgram::Term {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  PtyProgram* owner = nullptr;
  VTermScreenCallbacks callbacks{};

  // `user` is the PtyProgram registered with the callbacks. everAltScreen_ latches, so it stays
  // true after the program leaves the alternate screen. Returning 1 tells libvterm the property
  // was handled.
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* p = static_cast<PtyProgram*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: p->cursorVisible_ = value->boolean != 0; break;
      case VTERM_PROP_CURSORSHAPE: p->cursorShape_ = value->number; break;
      case VTERM_PROP_ALTSCREEN:
        p->altScreen_ = value->boolean != 0;
        if (p->altScreen_) p->everAltScreen_ = true;
        break;
      default: break;
    }
    return 1;
  }
  // Counts every BEL the terminal receives.
  static int Bell(void* user) {
    ++static_cast<PtyProgram*>(user)->bells_;
    return 1;
  }
  // Replies the terminal owes the program (to its queries) go back as input.
  static void Output(const char* s, size_t len, void* user) {
    // After Hangup the master is -1, so replies are dropped.
    auto* p = static_cast<PtyProgram*>(user);
    if (p->master_ >= 0) {
      [[maybe_unused]] const ssize_t n = write(p->master_, s, len);
    }
  }
};

// If setup fails, the constructor returns early with leader_ and pid_ still -1. The destructor,
// Signal and Running then leave the processes alone.
PtyProgram::PtyProgram(const std::string& path, PtyOptions options)
    : term_(std::make_unique<Term>()), rows_(options.rows), columns_(options.columns) {
  term_->vt = vterm_new(rows_, columns_);
  vterm_set_utf8(term_->vt, 1);
  vterm_output_set_callback(term_->vt, &Term::Output, this);
  term_->screen = vterm_obtain_screen(term_->vt);
  vterm_screen_enable_altscreen(term_->screen, 1);
  term_->callbacks.settermprop = &Term::SetTermProp;
  term_->callbacks.bell = &Term::Bell;
  vterm_screen_set_callbacks(term_->screen, &term_->callbacks, this);
  // The hard reset clears the screen before any output arrives.
  vterm_screen_reset(term_->screen, 1);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows_);
  ws.ws_col = static_cast<unsigned short>(columns_);
  // The window size is passed here so the program sees the right size from its first query.
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return;
  }
  // FD_CLOEXEC keeps the master out of the program. O_NONBLOCK lets Send and ReadOnce poll instead
  // of blocking.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Taken before the program can change the settings, so a test can compare them with Modes()
  // afterwards.
  tcgetattr(slave_, &initialModes_);

  int outPipe[2] = {-1, -1};
  // Without captureStdout the pipe stays at -1 and standard output goes to the terminal.
  if (options.captureStdout && pipe2(outPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
  int errorPipe[2] = {-1, -1};  // carries errno when the program cannot be started
  // Because the pipe is close-on-exec, a successful execve closes the program's write end and the
  // parent's read sees end of file. A failure writes errno instead.
  if (pipe2(errorPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);

  // Everything the child needs is built before fork.
  std::map<std::string, std::string> env;
  // Copies the test's environment into a map, which sorts it and removes duplicates. Entries
  // without '=' are skipped.
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  for (const char* name : {"NO_COLOR", "LINES", "COLUMNS", "ESCDELAY", "LANG", "LANGUAGE", "VORNBRD_DIR"})
    env.erase(name);
  for (const auto& e : {"LC_CTYPE", "LC_MESSAGES", "LC_NUMERIC", "LC_TIME", "LC_COLLATE"}) env.erase(e);
  env["TERM"] = "xterm-256color";
  env["LC_ALL"] = "C.UTF-8";
  // options.env is applied after the defaults, so it can replace TERM or LC_ALL. unsetEnv comes
  // last and wins over both.
  for (const auto& [k, v] : options.env) env[k] = v;
  for (const auto& k : options.unsetEnv) env.erase(k);
  std::vector<std::string> envStrings;
  // envStrings and argStrings must outlive envp and argv, which point into them. All of this is
  // built before fork because the child may not allocate.
  for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{path};
  for (const auto& a : options.args) argStrings.push_back(a);
  std::vector<char*> argv;
  for (auto& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  const std::string dir = options.workingDirectory;
  const bool keyboard = options.stdinFromTerminal;
  const std::optional<RunAs> runAs = options.runAs;
  // The terminal is the user's, as login would make it.
  if (runAs && fchown(slave_, runAs->uid, static_cast<gid_t>(-1)) != 0)
    ADD_FAILURE() << "chown of the terminal: " << std::strerror(errno);

  // Only the leader learns the program's process id, so it sends the id back through this pipe.
  int pidPipe[2] = {-1, -1};  // carries the program's process id from the session leader
  if (pipe2(pidPipe, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);

  // As under a shell: a session leader owns the terminal and waits for the program,
  // which runs as the terminal's foreground job. (A program that led its own session
  // would be an orphaned process group, where the kernel drops SIGTSTP.)
  leader_ = fork();
  // On fork failure there is no leader and no program; leader_ stays negative.
  if (leader_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return;
  }
  if (leader_ == 0) {
    // Only async-signal-safe calls from here on. The terminal's master side stays
    // with the test alone, or closing it would not hang the terminal up.
    close(master_);
    // The read ends belong to the test; the leader and the program keep only the write ends.
    if (outPipe[0] >= 0) close(outPipe[0]);
    close(errorPipe[0]);
    close(pidPipe[0]);
    // setsid gives the leader a new session with no controlling terminal. TIOCSCTTY then makes the
    // slave that session's controlling terminal.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    // Resets every disposition, including ignored ones, which would otherwise survive execve.
    // Calls for SIGKILL and SIGSTOP simply fail.
    for (int s = 1; s < NSIG; ++s) sigaction(s, &dfl, nullptr);
    sigset_t none, ttou;
    sigemptyset(&none);
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigaddset(&ttou, SIGHUP);
    // SIGHUP is blocked so that sigtimedwait below can take it instead of it ending the leader.
    // The forked program inherits the blocked SIGTTOU.
    sigprocmask(SIG_SETMASK, &ttou, nullptr);
    const pid_t program = fork();
    if (program == 0) {
      // Both the child and the leader (below) set the group, so it exists whichever of them runs
      // first.
      setpgid(0, 0);
      // tcsetpgrp from a process group that is not yet in the foreground raises SIGTTOU. That
      // signal is blocked here, so the call succeeds rather than stopping the program.
      tcsetpgrp(slave_, getpid());
      // The program starts with no signals blocked.
      sigprocmask(SIG_SETMASK, &none, nullptr);
      int in = slave_;
      if (!keyboard) in = open("/dev/null", O_RDONLY);
      dup2(in, 0);
      // Standard error always goes to the terminal; standard output goes to the pipe when one was
      // made.
      dup2(outPipe[1] >= 0 ? outPipe[1] : slave_, 1);
      dup2(slave_, 2);
      // The user is changed before chdir, so the directory is entered with that user's
      // permissions.
      if ((runAs && !BecomeUser(*runAs)) || (!dir.empty() && chdir(dir.c_str()) != 0)) {
        const int e = errno;
        [[maybe_unused]] const ssize_t n = write(errorPipe[1], &e, sizeof e);
        _exit(127);
      }
      // argv[0] is the path itself; execve does not search PATH.
      execve(argv[0], argv.data(), envp.data());
      const int e = errno;
      [[maybe_unused]] const ssize_t n = write(errorPipe[1], &e, sizeof e);
      _exit(127);
    }
    setpgid(program, program);
    [[maybe_unused]] const ssize_t n = write(pidPipe[1], &program, sizeof program);
    // The leader must close its copies of the write ends. Otherwise the parent's read of errorPipe
    // would wait until the leader itself exits.
    close(errorPipe[1]);
    close(pidPipe[1]);
    if (outPipe[1] >= 0) close(outPipe[1]);
    // Pass a hang-up on to the program, as a shell does, and end as it ends.
    sigset_t hup;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    int status = 0;
    // Every 10 ms the loop takes a pending SIGHUP and forwards it, then polls without blocking. It
    // leaves only when the program has exited or been killed, not when it stops.
    for (;;) {
      struct timespec tick = {0, 10 * 1000 * 1000};
      if (sigtimedwait(&hup, nullptr, &tick) == SIGHUP) kill(program, SIGHUP);
      const pid_t r = waitpid(program, &status, WNOHANG);
      if (r == program && (WIFEXITED(status) || WIFSIGNALED(status))) break;
      // Any waitpid error other than EINTR ends the leader with code 126.
      if (r < 0 && errno != EINTR) _exit(126);
    }
    // The leader ends as the program did: with the same exit code, or by re-raising the same
    // signal with its default action and nothing blocked. Code 128 + sig is used only if that
    // signal does not end the leader.
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    const int sig = WTERMSIG(status);
    sigaction(sig, &dfl, nullptr);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    kill(getpid(), sig);
    _exit(128 + sig);
  }
  // The parent closes its write ends so that its reads can see end of file.
  if (outPipe[1] >= 0) close(outPipe[1]);
  stdoutPipe_ = outPipe[0];
  close(errorPipe[1]);
  close(pidPipe[1]);
  // This blocks until the leader sends the id. If the leader dies first, the read returns short
  // and the start is reported as failed.
  if (read(pidPipe[0], &pid_, sizeof pid_) != sizeof pid_) {
    pid_ = -1;
    ADD_FAILURE() << "the program did not start";
  }
  close(pidPipe[0]);
  int childErrno = 0;
  // This blocks until the program either execs, which gives end of file and 0 bytes, or writes the
  // errno of its failed setup or exec.
  if (read(errorPipe[0], &childErrno, sizeof childErrno) == sizeof childErrno) {
    ADD_FAILURE() << "cannot start " << path << ": " << std::strerror(childErrno);
  }
  close(errorPipe[0]);
}

// Kills the program, then the leader, and waits for the leader so that no zombie is left behind.
PtyProgram::~PtyProgram() {
  if (leader_ > 0 && !reaped_) {
    if (pid_ > 0) kill(pid_, SIGKILL);
    kill(leader_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (stdoutPipe_ >= 0) close(stdoutPipe_);
  if (term_ && term_->vt) vterm_free(term_->vt);
}

// Writes every byte, resuming after partial writes. One deadline of kDefaultWaitMs covers the
// whole call.
void PtyProgram::Send(std::string_view bytes) {
  if (master_ < 0) return;
  const char* p = bytes.data();
  size_t left = bytes.size();
  const long long end = NowMs() + kDefaultWaitMs;
  while (left > 0) {
    const ssize_t n = write(master_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      // The program is not reading: take its output meanwhile, so that neither side
      // waits for the other for ever.
      if (NowMs() >= end) {
        ADD_FAILURE() << "the program took no input for " << kDefaultWaitMs << " ms; the screen shows:\n" << Screen();
        return;
      }
      // Draining the program's output may unblock it, so it can go back to reading its input.
      ReadOnce(10);
      continue;
    }
    // A zero-length write is treated as an error as well.
    if (n <= 0) {
      ADD_FAILURE() << "writing to the terminal: " << std::strerror(errno);
      return;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

// Keeps the raw bytes for Output() before parsing. Parsing can fire the callbacks, which may write
// replies to the master.
void PtyProgram::Feed(const char* data, size_t size) {
  output_.append(data, size);
  vterm_input_write(term_->vt, data, size);
}

// Polls the master and the stdout pipe, if they are open, for at most timeoutMs. It returns true
// if either gave bytes. With nothing to poll it just sleeps, so callers' loops do not spin.
bool PtyProgram::ReadOnce(int timeoutMs) {
  pollfd fds[2];
  int count = 0;
  if (master_ >= 0) fds[count++] = pollfd{master_, POLLIN, 0};
  // The pipe's slot is 0 after a Hangup and 1 otherwise.
  const int outIndex = stdoutPipe_ >= 0 ? count : -1;
  if (stdoutPipe_ >= 0) fds[count++] = pollfd{stdoutPipe_, POLLIN, 0};
  if (count == 0) {
    if (timeoutMs > 0) usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    return false;
  }
  if (poll(fds, static_cast<nfds_t>(count), timeoutMs) <= 0) return false;
  bool got = false;
  char buffer[4096];
  // fds[0] is the master whenever master_ is open.
  if (master_ >= 0 && fds[0].revents != 0) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      Feed(buffer, static_cast<size_t>(n));
      got = true;
    } else if (!(fds[0].revents & POLLIN)) {
      // No program has the terminal open any more: nothing more will come.
      if (outIndex < 0 && timeoutMs > 0) usleep(static_cast<useconds_t>(std::min(timeoutMs, 10)) * 1000);
    }
  }
  if (outIndex >= 0 && fds[outIndex].revents != 0) {
    const ssize_t n = read(stdoutPipe_, buffer, sizeof buffer);
    if (n > 0) {
      stdout_.append(buffer, static_cast<size_t>(n));
      got = true;
    } else if (n == 0) {
      close(stdoutPipe_);
      stdoutPipe_ = -1;
    }
  }
  return got;
}

// Reads in slices of at most 20 ms until `ms` have passed, then drains whatever is already
// waiting. Pump(50) polls for 20, 20 and 10 ms.
void PtyProgram::Pump(int ms) {
  const long long end = NowMs() + ms;
  for (long long now = NowMs(); now < end; now = NowMs()) ReadOnce(static_cast<int>(std::min(end - now, 20LL)));
  while (ReadOnce(0)) {
  }
}

// Stops once quietMs pass with no output, or at timeoutMs. Output arriving every 100 ms keeps
// Settle(150) running until the timeout.
void PtyProgram::Settle(int quietMs, int timeoutMs) {
  const long long end = NowMs() + timeoutMs;
  long long lastOutput = NowMs();
  while (NowMs() < end && NowMs() - lastOutput < quietMs) {
    if (ReadOnce(10)) lastOutput = NowMs();
  }
}

::testing::AssertionResult PtyProgram::WaitUntil(const std::function<bool()>& condition, std::string_view what,
                                                 int timeoutMs) {
  // Drains everything pending before each check, so the condition sees the latest screen. The
  // condition is checked at least once, even with a zero timeout.
  const long long end = NowMs() + timeoutMs;
  for (;;) {
    while (ReadOnce(0)) {
    }
    if (condition()) return ::testing::AssertionSuccess();
    if (NowMs() >= end) break;
    ReadOnce(10);
  }
  return ::testing::AssertionFailure() << "waited " << timeoutMs << " ms for " << what << "; the screen shows:\n"
                                       << Screen();
}

::testing::AssertionResult PtyProgram::WaitForText(std::string_view text, int timeoutMs) {
  const std::string t(text);
  // Screen() ends each row with a line feed, so text split across rows is not found.
  return WaitUntil([&] { return Screen().find(t) != std::string::npos; }, "\"" + t + "\"", timeoutMs);
}

::testing::AssertionResult PtyProgram::WaitForTextAt(int column, int row, std::string_view text, int timeoutMs) {
  const std::string t(text);
  // The expected text is UTF-8: compare it with as many cells as it has characters.
  int cells = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). "╔a" is four bytes but
  // counts as 2 cells.
  for (unsigned char c : t) cells += (c & 0xC0) != 0x80;
  std::ostringstream what;
  what << "\"" << t << "\" at column " << column << ", row " << row;
  return WaitUntil([&] { return Text(column, row, cells) == t; }, what.str(), timeoutMs);
}

::testing::AssertionResult PtyProgram::WaitForTextGone(std::string_view text, int timeoutMs) {
  const std::string t(text);
  return WaitUntil([&] { return Screen().find(t) == std::string::npos; }, "\"" + t + "\" to go", timeoutMs);
}

// Waits for the leader, without blocking unless `block` is set. reaped_ makes sure it is waited
// for only once.
void PtyProgram::Reap(bool block) {
  if (leader_ <= 0 || reaped_) return;
  int wstatus = 0;
  rusage usage{};
  // The session leader ends as the program ends; its usage includes the program's.
  if (wait4(leader_, &wstatus, block ? 0 : WNOHANG, &usage) != leader_) return;
  reaped_ = true;
  status_.exited = WIFEXITED(wstatus);
  status_.code = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  // code is -1 and signal is set when a signal ended the leader.
  status_.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  // 1 s user plus 0 s system, with 500000 and 250000 µs, gives 1.75.
  status_.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool PtyProgram::Stopped() const {
  // The third field of /proc/<pid>/stat is the state; T is stopped by a signal.
  if (pid_ <= 0 || reaped_) return false;
  // The command name in parentheses may itself contain spaces or ')', so the state is found after
  // the last ')'. In "1234 (vorn) T 1 ..." the state is two characters after it: 'T'.
  const std::string stat = ReadProcFile("/proc/" + std::to_string(pid_) + "/stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

// A non-blocking reap first, so an ended program reads as not running and Status() is filled in.
bool PtyProgram::Running() {
  Reap(false);
  return leader_ > 0 && !reaped_;
}

::testing::AssertionResult PtyProgram::WaitForExit(int timeoutMs) {
  // Succeeds only after Reap has filled in Status().
  return WaitUntil([&] { return !Running(); }, "the program to end", timeoutMs);
}

::testing::AssertionResult PtyProgram::WaitForStop(int timeoutMs) {
  return WaitUntil([&] { return Stopped(); }, "the program to stop", timeoutMs);
}

// Walks cells, not bytes, and stops at the last column. Each cell contributes its UTF-8 text, at
// least " ".
std::string PtyProgram::Text(int column, int row, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= columns_; ++c) out += Cell(c, row).text;
  return out;
}

std::string PtyProgram::Row(int row) const { return Text(1, row, columns_); }

std::string PtyProgram::Screen() const {
  std::string out;
  for (int r = 1; r <= rows_; ++r) out += Row(r) + "\n";
  return out;
}

// Converts the 1-based column and row to libvterm's 0-based {row, column}. A place off the screen
// gives a blank default cell.
ScreenCell PtyProgram::Cell(int column, int row) const {
  ScreenCell cell;
  cell.text = " ";
  if (column < 1 || column > columns_ || row < 1 || row > rows_) return cell;
  VTermScreenCell vc;
  std::memset(&vc, 0, sizeof vc);
  vterm_screen_get_cell(term_->screen, VTermPos{row - 1, column - 1}, &vc);
  // A cell never written has chars[0] == 0 and keeps " ". Later code points, such as combining
  // marks, are appended after the first.
  if (vc.chars[0] != 0) {
    cell.ch = vc.chars[0];
    cell.text.clear();
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i] != 0; ++i) vorn::AppendUtf8(cell.text, static_cast<char32_t>(vc.chars[i]));
  }
  cell.reverse = vc.attrs.reverse != 0;
  cell.bold = vc.attrs.bold != 0;
  cell.blink = vc.attrs.blink != 0;
  cell.foreground = ColourIndex(vc.fg, true);
  cell.background = ColourIndex(vc.bg, false);
  return cell;
}

int PtyProgram::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(term_->vt), &pos);
  // libvterm counts from 0 and the harness from 1.
  return pos.col + 1;
}

int PtyProgram::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(term_->vt), &pos);
  return pos.row + 1;
}

// Output already sent is parsed at the old size before the terminal changes.
void PtyProgram::Resize(int columns, int rows) {
  while (ReadOnce(0)) {
  }
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(term_->vt, rows, columns);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
}

// Signals only the program, never the leader, and does nothing once the leader has been reaped.
void PtyProgram::Signal(int sig) {
  if (pid_ > 0 && !reaped_) kill(pid_, sig);
}

// Closing the master, which only the test holds, hangs the terminal up. The kernel sends SIGHUP to
// the session leader, which forwards it to the program. Afterwards ReadOnce sees only the pipe.
void PtyProgram::Hangup() {
  while (ReadOnce(0)) {
  }
  if (master_ >= 0) close(master_);
  master_ = -1;
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

termios PtyProgram::Modes() const {
  termios t{};
  // After Hangup the slave is closed and an all-zero termios is returned.
  if (slave_ >= 0) tcgetattr(slave_, &t);
  return t;
}

const std::string& PtyProgram::StandardOutput() {
  // Drains first, so the result includes everything the program has already written.
  while (ReadOnce(0)) {
  }
  return stdout_;
}

}  // namespace vorn::testing
