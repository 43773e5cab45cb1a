// The console on a real terminal. The cell screen is shown through ncurses on
// /dev/tty; keys are read raw from /dev/tty and decoded by the KeyDecoder, so every
// form a terminal sends is understood; plain line output goes to standard output as
// UTF-8. A window of 24 rows shows the 25-row screen with row 25 folded into row 24
// (see TerminalCell). Ending signals, a lost terminal and a window that is too small
// are handled here (see termination.h); the terminal is given back on every way out.
#pragma once
#include <termios.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/key_decoder.h"

namespace vorn {

class TerminalConsole : public Console {
 public:
  TerminalConsole();
  ~TerminalConsole() override;

  void UseFullScreen() override;
  bool KeyPressed() override;
  uint8_t ReadKey() override;
  bool WaitForKey(int milliseconds) override;
  void Delay(int milliseconds) override;
  ClockReading Now() override;
  bool ColourDisplay() override;
  bool KeyboardAttached() override { return keyboard_; }
  void Bell() override;
  void PlainWrite(std::string_view bytes) override;
  void PlainInverse(bool on) override;
  void Shutdown() override;

 private:
  struct Curses;  // the ncurses side, kept out of this header

  // Acts on noted signals: ends the program (outside critical sections), stops and
  // resumes it, takes a new window size.
  void Service();
  // Sends the cells that differ from what the terminal shows, and the cursor.
  void Sync();
  // The cell the terminal shows at a row and column (from 0): the screen's own, but
  // on row 24 of a 24-row terminal the text of row 25 wherever row 25 has any.
  Cell TerminalCell(int row, int column) const;
  // Sleeps until a key is decoded (forKey), `deadlineMs` passes, or a signal needs
  // acting on; an ESC still waiting for its sequence is given its delay when
  // `settleEscape` even past the deadline. True when a key waits.
  bool WaitUntil(long long deadlineMs, bool forKey, bool settleEscape);
  void ReadTerminal(short revents);
  void LoseTerminal();
  void FilterKeysWhileTooSmall();
  bool CanReadKeys() const;
  void BeginPlainRaw();
  void EndPlainRaw();
  void Suspend();
  void Resume();
  void CheckSize();
  void ShowTooSmall();
  void SendCursorShape(CursorShape shape);
  // Plain output is gathered and written to standard output in one piece: before
  // every wait and key test, before the screen is taken over, on the way out, and
  // whenever kPlainFlushBytes have gathered.
  void QueuePlain(std::string_view bytes);
  void FlushPlain();

  int ttyIn_ = -1;   // /dev/tty for reading, non-blocking
  int ttyOut_ = -1;  // /dev/tty for ncurses' output and the terminal modes
  bool keyboard_ = false;
  bool stdoutTerminal_ = false;
  termios original_{};
  bool haveOriginal_ = false;
  termios plainSaved_{};
  bool plainRaw_ = false;

  static constexpr size_t kPlainFlushBytes = 16384;
  std::string plainOut_;

  KeyDecoder decoder_;
  long long lastByteMs_ = 0;

  std::unique_ptr<Curses> curses_;
  bool fullScreen_ = false;
  bool shutDown_ = false;
  bool lost_ = false;
  bool tooSmall_ = false;
  bool tooSmallShown_ = false;
  bool folded_ = false;  // 24 rows: row 25 is folded into row 24
  int colourDisplay_ = -1;  // unknown until first asked

  Cell shown_[kScreenRows][kScreenColumns];
  bool shownValid_ = false;
  bool shapeValid_ = false;
  bool shapeSent_ = false;
  CursorShape shownShape_ = CursorShape::Block;
};

}  // namespace vorn
