#include "platform/terminal_console.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/cp437.h"
#include "platform/env.h"
#include "platform/termination.h"

namespace vorn {
namespace {

constexpr long long kForever = 1LL << 60;

long long MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

bool Usable(const char* capability) {
  return capability != nullptr && capability != reinterpret_cast<const char*>(-1);
}

bool NoColourAsked() {
  const char* v = std::getenv("NO_COLOR");
  return v != nullptr && *v != '\0';
}

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, -1);
      continue;
    }
    if (n <= 0) return;  // the terminal is gone: nothing more to do
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// tputs hands the expanded capability over one byte at a time.
std::string gCapabilityBytes;
int CollectByte(int c) {
  gCapabilityBytes.push_back(static_cast<char>(c));
  return c;
}

void SendCapability(int fd, const char* capability) {
  if (fd < 0 || !Usable(capability)) return;
  gCapabilityBytes.clear();
  tputs(capability, 1, CollectByte);
  WriteAll(fd, gCapabilityBytes.data(), gCapabilityBytes.size());
}

// Whether the terminal described by TERM shows colours, asked of terminfo before
// the screen is set up (setting it up would already switch the screen).
bool TerminfoHasColours(int fd) {
  TERMINAL* before = cur_term;
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) {
    set_curterm(before);
    return false;
  }
  const int colours = tigetnum(const_cast<char*>("colors"));
  const int pairs = tigetnum(const_cast<char*>("pairs"));
  const bool settable = Usable(tigetstr(const_cast<char*>("setaf"))) || Usable(tigetstr(const_cast<char*>("setf")));
  TERMINAL* probe = cur_term;
  set_curterm(before);
  del_curterm(probe);
  return colours >= 8 && pairs > 0 && settable;
}

// PC colour numbers 0-7 as curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The terminal's own line-drawing characters for the frames, blocks and arrows of
// code page 437, for locales that cannot show their Unicode glyphs. Double lines
// become single ones.
chtype LineDrawing(uint8_t b) {
  switch (b) {
    case 0xB3: case 0xBA: return ACS_VLINE;
    case 0xC4: case 0xCD: return ACS_HLINE;
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return ACS_ULCORNER;
    case 0xBF: case 0xBB: case 0xB7: case 0xB8: return ACS_URCORNER;
    case 0xC0: case 0xC8: case 0xD3: case 0xD4: return ACS_LLCORNER;
    case 0xD9: case 0xBC: case 0xBD: case 0xBE: return ACS_LRCORNER;
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return ACS_LTEE;
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return ACS_RTEE;
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return ACS_TTEE;
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return ACS_BTEE;
    case 0xC5: case 0xCE: case 0xD7: case 0xD8: return ACS_PLUS;
    case 0xB0: case 0xB1: case 0xB2: return ACS_CKBOARD;
    case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: case 0xFE: return ACS_BLOCK;
    case 0x18: case 0x1E: return ACS_UARROW;
    case 0x19: case 0x1F: return ACS_DARROW;
    case 0x10: case 0x1A: return ACS_RARROW;
    case 0x11: case 0x1B: return ACS_LARROW;
    case 0x04: return ACS_DIAMOND;
    case 0x07: case 0xF9: case 0xFA: return ACS_BULLET;
    case 0xF8: return ACS_DEGREE;
    case 0xF1: return ACS_PLMINUS;
    case 0xF2: return ACS_GEQUAL;
    case 0xF3: return ACS_LEQUAL;
    case 0xE3: return ACS_PI;
    case 0x9C: return ACS_STERLING;
    default: return 0;
  }
}

// A terminal of 24 rows shows the 80x25 screen with row 25 folded into row 24.
constexpr int kFewestRows = kScreenRows - 1;

// Whether a cell of row 25 is shown on row 24 of a 24-row terminal: everything but
// blanks and frame lines, the only things the standard screen keeps on row 25.
bool ShownOnFoldedRow(Cell cell) {
  const bool blank = cell.ch == 0x00 || cell.ch == 0x20 || cell.ch == 0xFF;
  const bool frameLine = cell.ch >= 0xB3 && cell.ch <= 0xDA;
  return !blank && !frameLine;
}

TerminalConsole* gLiveConsole = nullptr;

void ShutdownAtExit() {
  if (gLiveConsole) gLiveConsole->Shutdown();
}

}  // namespace

// The ncurses screen and how each byte and attribute is drawn on it.
struct TerminalConsole::Curses {
  enum class Kind : uint8_t { Wide, LineDrawing, Narrow };

  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  bool colour = false;
  int colours = 0;
  short pairs[16][8] = {};  // curses colour pair of a foreground and background, 0 = none yet
  short nextPair = 1;
  bool normalIsPairZero = false;
  const char* setShape = nullptr;
  const char* resetShape = nullptr;
  Kind kind[256] = {};
  chtype lineDrawing[256] = {};
  char narrow[256] = {};

  void BuildGlyphs(bool utf8) {
    std::wctomb(nullptr, 0);
    for (int b = 0; b < 256; ++b) {
      const char32_t g = Cp437Glyph(static_cast<uint8_t>(b));
      char buffer[MB_LEN_MAX];
      if (utf8 || (g >= 0x20 && g < 0x7F)) {
        kind[b] = Kind::Wide;
      } else if (std::wctomb(buffer, static_cast<wchar_t>(g)) > 0) {
        kind[b] = Kind::Wide;  // the locale's own character set has it
      } else if (const chtype line = LineDrawing(static_cast<uint8_t>(b))) {
        kind[b] = Kind::LineDrawing;
        lineDrawing[b] = line;
      } else {
        kind[b] = Kind::Narrow;
        narrow[b] = '?';
      }
    }
  }

  short PairFor(short foreground, short background) {
    if (normalIsPairZero && foreground == COLOR_WHITE && background == COLOR_BLUE) return 0;
    short& p = pairs[foreground][background];
    if (p == 0 && nextPair < COLOR_PAIRS) {
      if (init_pair(nextPair, foreground, background) == OK) p = nextPair++;
    }
    return p;
  }

  void Put(int row, int column, Cell cell) {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    const int fg = cell.attr & 0x0F;
    const int bg = (cell.attr >> 4) & 0x07;
    if (cell.attr & 0x80) attrs |= A_BLINK;
    if (colour) {
      short f = kCursesColour[fg & 7];
      if (fg & 8) {
        if (colours >= 16) f = static_cast<short>(f + 8); else attrs |= A_BOLD;
      }
      pair = PairFor(f, kCursesColour[bg]);
    } else {
      // Without colours: a light background is shown swapped, a bright foreground bold.
      if (bg != 0) attrs |= A_REVERSE;
      if (fg & 8) attrs |= A_BOLD;
    }
    const uint8_t b = cell.ch;
    switch (kind[b]) {
      case Kind::Wide: {
        const wchar_t text[2] = {static_cast<wchar_t>(Cp437Glyph(b)), L'\0'};
        cchar_t c;
        setcchar(&c, text, attrs, pair, nullptr);
        mvadd_wch(row, column, &c);
        break;
      }
      case Kind::LineDrawing:
        mvaddch(row, column, lineDrawing[b] | attrs | COLOR_PAIR(pair));
        break;
      case Kind::Narrow:
        mvaddch(row, column, static_cast<chtype>(static_cast<unsigned char>(narrow[b])) | attrs | COLOR_PAIR(pair));
        break;
    }
  }
};

TerminalConsole::TerminalConsole() {
  // Only the character set is taken from the environment: ncurses, the glyph
  // table and the case of letters follow it. Every other category stays "C"
  // (numbers, for one, are always written the same way), and loading them would
  // only cost every start its files.
  std::setlocale(LC_CTYPE, "");
  keyboard_ = isatty(STDIN_FILENO) == 1;
  stdoutTerminal_ = isatty(STDOUT_FILENO) == 1;

  // The controlling terminal; failing that, the terminal standard input comes from.
  std::string path = "/dev/tty";
  ttyOut_ = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (ttyOut_ < 0) {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      const char* name = isatty(fd) ? ttyname(fd) : nullptr;
      if (name == nullptr) continue;
      path = name;
      ttyOut_ = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
      if (ttyOut_ >= 0) break;
    }
  }
  if (ttyOut_ >= 0) {
    ttyIn_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    haveOriginal_ = tcgetattr(ttyOut_, &original_) == 0;
  }
  // Before ncurses is set up, so that it leaves these signals to us.
  InstallSignalHandlers();
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(ShutdownAtExit);
  }
  gLiveConsole = this;
}

TerminalConsole::~TerminalConsole() {
  Shutdown();
  if (gLiveConsole == this) gLiveConsole = nullptr;
}

bool TerminalConsole::CanReadKeys() const { return keyboard_ && ttyIn_ >= 0 && !lost_ && !shutDown_; }

bool TerminalConsole::ColourDisplay() {
  if (colourDisplay_ < 0) {
    bool colour = false;
    // Without a terminal the cells are shown nowhere and the answer changes
    // nothing that anybody sees: terminfo is not read for it.
    if (ttyOut_ >= 0 && !NoColourAsked()) {
      if (curses_ && curses_->screen) colour = has_colors();
      else colour = TerminfoHasColours(ttyOut_);
    }
    colourDisplay_ = colour ? 1 : 0;
  }
  return colourDisplay_ == 1;
}

void TerminalConsole::UseFullScreen() {
  if (fullScreen_ || shutDown_) return;
  fullScreen_ = true;
  FlushPlain();
  EndPlainRaw();
  if (ttyOut_ < 0 || lost_) return;  // no terminal: the cells are kept, shown nowhere

  const bool colour = ColourDisplay();
  curses_ = std::make_unique<Curses>();
  Curses& c = *curses_;
  const int outFd = fcntl(ttyOut_, F_DUPFD_CLOEXEC, 0);
  const int inFd = fcntl(ttyOut_, F_DUPFD_CLOEXEC, 0);
  c.out = outFd >= 0 ? fdopen(outFd, "w") : nullptr;
  c.in = inFd >= 0 ? fdopen(inFd, "r") : nullptr;
  if (c.out && c.in) {
    c.screen = newterm(nullptr, c.out, c.in);
    if (c.screen == nullptr) c.screen = newterm(const_cast<char*>("ansi"), c.out, c.in);
  }
  if (c.screen == nullptr) {
    if (c.out) std::fclose(c.out); else if (outFd >= 0) close(outFd);
    if (c.in) std::fclose(c.in); else if (inFd >= 0) close(inFd);
    curses_.reset();
    const char* term = std::getenv("TERM");
    std::fprintf(stderr, "vornwire: the terminal type \"%s\" is not known on this system\n", term ? term : "");
    EndProgram(1);
  }
  set_term(c.screen);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  // Every byte reaches the program as typed: no flow control, no signals from
  // keys, no CR to LF translation.
  termios t{};
  if (tcgetattr(ttyOut_, &t) == 0) {
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    t.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(ttyOut_, TCSANOW, &t);
  }
  def_prog_mode();

  c.colour = colour && has_colors();
  if (c.colour) {
    start_color();
    c.colours = COLORS;
    // The normal colours, light grey on blue, are curses' own pair 0: ncurses goes
    // back to pair 0 after every update, and most cells are in normal colours, so
    // typing a character then costs the character alone.
    assume_default_colors(COLOR_WHITE, COLOR_BLUE);
    c.normalIsPairZero = true;
  }
  c.BuildGlyphs(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
  c.setShape = tigetstr(const_cast<char*>("Ss"));
  c.resetShape = tigetstr(const_cast<char*>("Se"));
  // The cells are shown at the first key test or wait, as always: by then the
  // caller has drawn its screen, which then goes to the terminal once.
  CheckSize();
}

void TerminalConsole::CheckSize() {
  if (!curses_ || !curses_->screen) return;
  winsize ws{};
  if (ioctl(ttyOut_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS)) {
    resize_term(ws.ws_row, ws.ws_col);
  }
  tooSmall_ = LINES < kFewestRows || COLS < kScreenColumns;
  folded_ = !tooSmall_ && LINES < kScreenRows;
  tooSmallShown_ = false;
  // Whatever the terminal shows now, the next sync draws all of it again.
  shownValid_ = false;
  shapeValid_ = false;
  clearok(curscr, TRUE);
}

void TerminalConsole::ShowTooSmall() {
  const std::string message = "The window is too small: this program needs " + std::to_string(kScreenColumns) +
                              " columns and " + std::to_string(kFewestRows) + " rows, and the window has " +
                              std::to_string(COLS) + " columns and " + std::to_string(LINES) +
                              " rows. Make the window larger, or press ESC to end.";
  erase();
  attrset(A_NORMAL);
  // Word-wrapped to the window's width.
  const size_t width = static_cast<size_t>(std::max(COLS - 1, 10));
  int row = 0;
  size_t start = 0;
  while (start < message.size() && row < LINES) {
    size_t end = std::min(message.size(), start + width);
    if (end < message.size()) {
      const size_t blank = message.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank;
    }
    mvaddnstr(row++, 0, message.c_str() + start, static_cast<int>(end - start));
    start = end;
    while (start < message.size() && message[start] == ' ') ++start;
  }
  curs_set(1);
  wnoutrefresh(stdscr);
  doupdate();
  tooSmallShown_ = true;
}

void TerminalConsole::Sync() {
  if (!fullScreen_ || shutDown_ || lost_ || !curses_ || !curses_->screen) return;
  if (tooSmall_) {
    if (!tooSmallShown_) ShowTooSmall();
    return;
  }
  Curses& c = *curses_;
  const bool full = !shownValid_;
  if (full) erase();
  const int rows = folded_ ? kFewestRows : kScreenRows;
  for (int r = 0; r < rows; ++r) {
    for (int col = 0; col < kScreenColumns; ++col) {
      const Cell cell = TerminalCell(r, col);
      if (full || !(cell == shown_[r][col])) {
        c.Put(r, col, cell);
        shown_[r][col] = cell;
      }
    }
  }
  shownValid_ = true;
  const CursorShape shape = shape_;
  if (shape == CursorShape::Hidden) curs_set(0);
  move(std::min(cursorRow_, rows) - 1, cursorColumn_ - 1);
  wnoutrefresh(stdscr);
  doupdate();
  if (shape != CursorShape::Hidden) {
    curs_set(1);
    if (!shapeValid_ || shape != shownShape_) {
      SendCursorShape(shape);
      shownShape_ = shape;
      shapeValid_ = true;
    }
  }
}

Cell TerminalConsole::TerminalCell(int row, int column) const {
  if (folded_ && row == kFewestRows - 1) {
    const Cell below = cells_[kScreenRows - 1][column];
    if (ShownOnFoldedRow(below)) return below;
  }
  return cells_[row][column];
}

void TerminalConsole::SendCursorShape(CursorShape shape) {
  if (!curses_ || !Usable(curses_->setShape)) return;
  // DECSCUSR: 2 steady block, 4 steady underline.
  SendCapability(ttyOut_, tiparm(curses_->setShape, shape == CursorShape::Underline ? 4 : 2));
  shapeSent_ = true;
}

void TerminalConsole::Service() {
  HonourTerminationRequest();  // ends the program here unless a store update is under way
  // A stop waits for the end of a store update too: the records it holds locked
  // would stay locked for everybody while the program is stopped.
  if (!InCriticalSection() && TakeStopSignal()) Suspend();
  if (TakeContinueSignal()) Resume();
  if (TakeResizeSignal() && fullScreen_) {
    CheckSize();
    Sync();
  }
}

void TerminalConsole::Suspend() {
  const bool screenActive = fullScreen_ && curses_ && curses_->screen && !lost_;
  if (screenActive) {
    if (shapeSent_) SendCapability(ttyOut_, curses_->resetShape);
    endwin();
  } else if (plainRaw_) {
    tcsetattr(ttyOut_, TCSANOW, &plainSaved_);
  }
  FlushPlain();
  StopProcess();
  TakeContinueSignal();
  Resume();
}

void TerminalConsole::Resume() {
  if (plainRaw_) {
    // The shell may have set its own modes while the program was stopped.
    termios saved = plainSaved_;
    plainRaw_ = false;
    BeginPlainRaw();
    plainSaved_ = saved;
  }
  if (fullScreen_ && curses_ && curses_->screen && !lost_ && !shutDown_) {
    reset_prog_mode();
    CheckSize();
    Sync();
  }
}

void TerminalConsole::BeginPlainRaw() {
  if (fullScreen_ || plainRaw_ || !CanReadKeys()) return;
  if (tcgetattr(ttyOut_, &plainSaved_) != 0) return;
  termios t = plainSaved_;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  t.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(ttyOut_, TCSANOW, &t) == 0) plainRaw_ = true;
}

void TerminalConsole::EndPlainRaw() {
  if (!plainRaw_) return;
  plainRaw_ = false;
  tcsetattr(ttyOut_, TCSANOW, &plainSaved_);
}

void TerminalConsole::LoseTerminal() {
  if (lost_) return;
  lost_ = true;
  RequestTermination(1);  // returns only while a store update is under way
}

void TerminalConsole::FilterKeysWhileTooSmall() {
  if (!(fullScreen_ && tooSmall_)) return;
  // Nobody can see what a key would do: only ESC counts, and it ends the program.
  while (decoder_.HasKey()) {
    const uint8_t k = decoder_.TakeKey();
    if (k == 0) {
      decoder_.TakeKey();
    } else if (k == key::Esc) {
      RequestTermination(1);
    }
  }
}

void TerminalConsole::ReadTerminal(short revents) {
  uint8_t buffer[256];
  bool first = true;
  for (;;) {
    const ssize_t n = read(ttyIn_, buffer, sizeof buffer);
    if (n > 0) {
      decoder_.Feed(std::string_view(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n)));
      lastByteMs_ = MonotonicMs();
      FilterKeysWhileTooSmall();
      if (static_cast<size_t>(n) < sizeof buffer) return;
      first = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const bool nothingMore = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (nothingMore && !(revents & (POLLHUP | POLLERR | POLLNVAL))) return;
    // End of file where poll promised bytes, a hang-up, or a read error: the
    // terminal is gone.
    if (n == 0 && !first) return;
    LoseTerminal();
    return;
  }
}

bool TerminalConsole::WaitUntil(long long deadlineMs, bool forKey, bool settleEscape) {
  // The terminal is looked at at least once, even when the time is already up.
  for (bool looked = false;; looked = true) {
    Service();
    if (forKey && decoder_.HasKey()) return true;
    const long long now = MonotonicMs();
    long long wake = deadlineMs;
    if (decoder_.Incomplete()) {
      const long long escapeAt = lastByteMs_ + kEscapeDelayMs;
      if (now >= escapeAt) {
        decoder_.Expire();
        FilterKeysWhileTooSmall();
        continue;
      }
      wake = settleEscape && deadlineMs <= now ? escapeAt : std::min(deadlineMs, escapeAt);
    }
    if (now >= wake && looked) return forKey && decoder_.HasKey();

    pollfd fds[2];
    int count = 0;
    const int signalFd = SignalWakeFd();
    if (signalFd >= 0) fds[count++] = pollfd{signalFd, POLLIN, 0};
    int ttyIndex = -1;
    if (CanReadKeys() && (fullScreen_ || plainRaw_)) {
      ttyIndex = count;
      fds[count++] = pollfd{ttyIn_, POLLIN, 0};
    }
    const long long span = std::clamp<long long>(wake - now, 0, INT_MAX);
    if (poll(fds, static_cast<nfds_t>(count), static_cast<int>(span)) <= 0) continue;
    if (signalFd >= 0 && fds[0].revents != 0) DrainSignalWake();
    if (ttyIndex >= 0 && fds[ttyIndex].revents != 0) ReadTerminal(fds[ttyIndex].revents);
  }
}

bool TerminalConsole::KeyPressed() {
  FlushPlain();
  Service();
  Sync();
  if (decoder_.HasKey()) return true;
  if (!CanReadKeys()) return false;
  BeginPlainRaw();
  const bool pressed = WaitUntil(MonotonicMs(), true, false);
  EndPlainRaw();
  return pressed;
}

uint8_t TerminalConsole::ReadKey() {
  FlushPlain();
  Service();
  Sync();
  for (;;) {
    if (decoder_.HasKey()) return decoder_.TakeKey();
    if (!CanReadKeys()) {
      // Nobody can answer: end the program rather than wait for ever.
      RequestTermination(1);
      return key::Esc;
    }
    BeginPlainRaw();
    WaitUntil(kForever, true, true);
    EndPlainRaw();
  }
}

bool TerminalConsole::WaitForKey(int milliseconds) {
  FlushPlain();
  Service();
  Sync();
  const long long deadline = MonotonicMs() + std::max(milliseconds, 0);
  if (decoder_.HasKey()) return true;
  if (!CanReadKeys()) {
    WaitUntil(deadline, false, false);
    return false;
  }
  BeginPlainRaw();
  const bool pressed = WaitUntil(deadline, true, true);
  EndPlainRaw();
  return pressed;
}

void TerminalConsole::Delay(int milliseconds) {
  FlushPlain();
  Service();
  Sync();
  WaitUntil(MonotonicMs() + std::max(milliseconds, 0), false, false);
}

ClockReading TerminalConsole::Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  ClockReading r;
  r.year = static_cast<uint16_t>(local.tm_year + 1900);
  r.month = static_cast<uint16_t>(local.tm_mon + 1);
  r.day = static_cast<uint16_t>(local.tm_mday);
  r.hour = static_cast<uint16_t>(local.tm_hour);
  r.minute = static_cast<uint16_t>(local.tm_min);
  r.second = static_cast<uint16_t>(std::min(local.tm_sec, 59));  // a leap second counts as 59
  r.hundredths = static_cast<uint16_t>(ts.tv_nsec / 10000000);
  return r;
}

void TerminalConsole::Bell() {
  if (fullScreen_ && curses_ && curses_->screen && !lost_ && !shutDown_) {
    FlushPlain();  // the bell comes after the plain text before it
    beep();
  } else if (stdoutTerminal_) {
    QueuePlain("\a");
  }
}

void TerminalConsole::QueuePlain(std::string_view bytes) {
  plainOut_.append(bytes);
  if (shutDown_ || plainOut_.size() >= kPlainFlushBytes) FlushPlain();
}

void TerminalConsole::FlushPlain() {
  std::fflush(stdout);  // anything written through stdio goes first
  if (plainOut_.empty()) return;
  WriteAll(STDOUT_FILENO, plainOut_.data(), plainOut_.size());
  plainOut_.clear();
}

void TerminalConsole::PlainWrite(std::string_view bytes) {
  Service();
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Printable ASCII and line ends are their own UTF-8: taken a run at a time.
    size_t end = i;
    while (end < bytes.size() && ((bytes[end] >= 0x20 && bytes[end] < 0x7F) || bytes[end] == '\n')) ++end;
    plainOut_.append(bytes.substr(i, end - i));
    if (end == bytes.size()) break;
    const auto b = static_cast<uint8_t>(bytes[end]);
    if (b == 0x07) Bell();
    else if (b != '\r') AppendUtf8(plainOut_, Cp437Glyph(b));
    i = end;
  }
  QueuePlain({});
}

void TerminalConsole::PlainInverse(bool on) {
  if (!stdoutTerminal_) return;
  QueuePlain(on ? "\x1b[7m" : "\x1b[27m");
}

void TerminalConsole::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  EndPlainRaw();
  FlushPlain();
  if (curses_ && curses_->screen) {
    if (shapeSent_ && !lost_) SendCapability(ttyOut_, curses_->resetShape);
    endwin();
    delscreen(curses_->screen);
    curses_->screen = nullptr;
    std::fclose(curses_->out);
    std::fclose(curses_->in);
  }
  curses_.reset();
  if (haveOriginal_ && !lost_) tcsetattr(ttyOut_, TCSANOW, &original_);
  if (ttyIn_ >= 0) close(ttyIn_);
  if (ttyOut_ >= 0) close(ttyOut_);
  ttyIn_ = ttyOut_ = -1;
}

}  // namespace vorn
