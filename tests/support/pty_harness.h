// Runs a real program in a pseudo-terminal and reads its screen the way a user
// sees it (through libvterm), for tests of whole user journeys.
//
//   PtyProgram p(VORNBRD_PATH, {.args = {"TITLES"}, .workingDirectory = dir.path()});
//   ASSERT_TRUE(p.WaitForText("Main Menu"));
//   p.Press(TermKey::Down);
//   p.Type("a");
//   EXPECT_EQ(p.Cell(5, 9).text, "╔");
//   ASSERT_TRUE(p.WaitForExit());
//   EXPECT_EQ(p.Status().code, 0);
//
// Places count from 1 (column, row), as on the program's own screen. Every wait is
// bounded and returns an AssertionResult that shows the screen when it fails, so a
// test fails instead of hanging. The program is killed when the object goes.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/run_as.h"

namespace vorn::testing {

inline constexpr int kDefaultWaitMs = 5000;

// Keys as an xterm sends them.
enum class TermKey {
  Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
  F7, F8, F9, F10, ShiftF7, Enter, Esc, Backspace, Tab, CtrlK,
};
std::string KeyBytes(TermKey key);

// A terminal's size in columns and rows.
struct TerminalSize {
  int columns = 80;
  int rows = 25;
};
// The sizes every journey runs at: the PC screen's 80x25, and the 80x24 that most
// terminal emulators open with, where row 25 of the screen shows on row 24.
inline constexpr TerminalSize kJourneySizes[] = {{80, 25}, {80, 24}};
// "80x25": a size as a test name and in messages.
std::string SizeName(const TerminalSize& size);
void PrintTo(const TerminalSize& size, std::ostream* os);

struct PtyOptions {
  std::vector<std::string> args;             // after the program name
  std::string workingDirectory;              // empty: the test's own
  std::map<std::string, std::string> env;    // set or replaced in the program's environment
  std::vector<std::string> unsetEnv;         // removed from it
  int columns = 80;
  int rows = 25;
  bool captureStdout = false;                // standard output to a pipe instead of the terminal
  bool stdinFromTerminal = true;             // false: standard input is /dev/null (no keyboard)
  std::optional<RunAs> runAs;                // another user than the test's (the test must be root)
};
// The environment always has TERM=xterm-256color and LC_ALL=C.UTF-8 unless `env`
// says otherwise; NO_COLOR, LINES, COLUMNS, ESCDELAY and VORNBRD_DIR are removed.

// `options` with the terminal size `size`.
PtyOptions WithSize(PtyOptions options, const TerminalSize& size);

// A journey run at each of kJourneySizes:
//   class MyJourney : public SizedJourney {};
//   TEST_P(MyJourney, ...) { PtyProgram p(path, Sized({.args = {...}})); ... }
//   INSTANTIATE_JOURNEY_SIZES(MyJourney);
// A fixture with a base of its own takes ::testing::WithParamInterface<TerminalSize>
// beside it and WithSize(options, GetParam()).
class SizedJourney : public ::testing::TestWithParam<TerminalSize> {
 protected:
  PtyOptions Sized(PtyOptions options) const { return WithSize(std::move(options), GetParam()); }
};
#define INSTANTIATE_JOURNEY_SIZES(suite)                                                      \
  INSTANTIATE_TEST_SUITE_P(Sizes, suite, ::testing::ValuesIn(::vorn::testing::kJourneySizes), \
                           [](const auto& info) { return ::vorn::testing::SizeName(info.param); })

struct ScreenCell {
  std::string text;         // the glyph as UTF-8; " " for a cell never written
  char32_t ch = U' ';
  bool reverse = false;
  bool bold = false;
  bool blink = false;
  int foreground = -1;      // palette index 0-255, -1 the default colour, -2 an RGB colour
  int background = -1;
};

struct ExitStatus {
  bool exited = false;      // ended by exit(); else by a signal
  int code = -1;            // exit code
  int signal = 0;           // ending signal
  double cpuSeconds = 0;    // user + system time the program used
};

// The cursor shape a terminal was asked for: block, underline or bar.
enum class TermCursorShape { Block = 1, Underline = 2, Bar = 3 };

class PtyProgram {
 public:
  explicit PtyProgram(const std::string& path, PtyOptions options = {});
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // ---- Input ----
  void Send(std::string_view bytes);
  void Press(TermKey key) { Send(KeyBytes(key)); }
  void Type(std::string_view text) { Send(text); }

  // ---- Waiting (each reads the program's output meanwhile) ----
  ::testing::AssertionResult WaitForText(std::string_view text, int timeoutMs = kDefaultWaitMs);
  ::testing::AssertionResult WaitForTextAt(int column, int row, std::string_view text,
                                           int timeoutMs = kDefaultWaitMs);
  ::testing::AssertionResult WaitForTextGone(std::string_view text, int timeoutMs = kDefaultWaitMs);
  ::testing::AssertionResult WaitUntil(const std::function<bool()>& condition, std::string_view what,
                                       int timeoutMs = kDefaultWaitMs);
  ::testing::AssertionResult WaitForExit(int timeoutMs = kDefaultWaitMs);
  ::testing::AssertionResult WaitForStop(int timeoutMs = kDefaultWaitMs);  // stopped by a signal
  // Reads output until none came for `quietMs` (at most `timeoutMs`).
  void Settle(int quietMs = 150, int timeoutMs = kDefaultWaitMs);
  // Reads output for `ms` milliseconds.
  void Pump(int ms);

  // ---- The screen ----
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // The terminal row on which row `screenRow` of the program's 80x25 screen shows:
  // the same row, but row 25 on row 24 of a 24-row terminal.
  int RowOf(int screenRow) const { return screenRow < rows_ ? screenRow : rows_; }
  std::string Row(int row) const;  // the whole row as UTF-8, blanks as spaces
  std::string Text(int column, int row, int length) const;
  std::string Screen() const;      // every row, each ended by a line feed
  ScreenCell Cell(int column, int row) const;
  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }
  TermCursorShape CursorShape() const { return static_cast<TermCursorShape>(cursorShape_); }
  bool AlternateScreen() const { return altScreen_; }
  bool EverAlternateScreen() const { return everAltScreen_; }
  int Bells() const { return bells_; }

  // ---- The program and its terminal ----
  pid_t Pid() const { return pid_; }
  bool Running();
  bool Stopped() const;                  // stopped by a signal (SIGTSTP, SIGSTOP)
  const ExitStatus& Status() const { return status_; }
  void Resize(int columns, int rows);    // as a user dragging the window
  void Signal(int sig);
  void Hangup();                         // the terminal goes away (its master side is closed)
  termios InitialModes() const { return initialModes_; }
  termios Modes() const;                 // the terminal's settings now
  const std::string& Output() const { return output_; }  // every byte sent to the terminal
  const std::string& StandardOutput();   // what went to the captured standard output

 private:
  bool ReadOnce(int timeoutMs);
  void Feed(const char* data, size_t size);
  void Reap(bool block);

  struct Term;
  std::unique_ptr<Term> term_;
  int master_ = -1;
  int slave_ = -1;
  int stdoutPipe_ = -1;
  pid_t leader_ = -1;  // the session leader, standing in for a shell
  pid_t pid_ = -1;     // the program
  bool reaped_ = false;
  ExitStatus status_;
  termios initialModes_{};
  std::string output_;
  std::string stdout_;
  bool cursorVisible_ = true;
  int cursorShape_ = 1;
  bool altScreen_ = false;
  bool everAltScreen_ = false;
  int bells_ = 0;
  int rows_ = 25;
  int columns_ = 80;
};

// Whether two sets of terminal settings are the same in every flag and control character.
bool SameModes(const termios& a, const termios& b);

}  // namespace vorn::testing
