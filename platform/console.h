// The text console: an 80x25 screen of cells kept in memory, the keyboard in the
// old key codes, the clock and the waits. Every screen routine draws only through
// this interface; a backend shows the cells on a terminal (real) or keeps them for
// a test to read (fake).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// One character cell: a code page 437 byte and a PC attribute (background << 4 | foreground).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  friend bool operator==(Cell, Cell) = default;
};

enum class CursorShape : uint8_t { Hidden, Block, Underline };

struct ClockReading {
  uint16_t year = 1980, month = 1, day = 1;
  uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
};

// Scan codes of keys without a character: ReadKey gives 0, then one of these.
namespace scan {
inline constexpr uint8_t F7 = 0x41, F8 = 0x42, F9 = 0x43, F10 = 0x44;
inline constexpr uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D;
inline constexpr uint8_t End = 0x4F, Down = 0x50, PgDn = 0x51, Ins = 0x52, Del = 0x53;
inline constexpr uint8_t ShiftF7 = 0x5A;
}  // namespace scan

// Characters with a meaning.
namespace key {
inline constexpr uint8_t Backspace = 0x08, Tab = 0x09, CtrlK = 0x0B, Enter = 0x0D, Esc = 0x1B, Space = 0x20;
}  // namespace key

// One key as the program acts on it: a character, or for a key without one its scan code.
struct KeyPress {
  uint8_t Char = 0;  // 0 for a key without a character
  uint8_t Scan = 0;  // the scan code of a key without a character
  bool Is(uint8_t scanCode) const { return Char == 0 && Scan == scanCode; }
  bool IsChar(uint8_t c) const { return Char == c && c != 0; }
};

class Console {
 public:
  Console();
  virtual ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // ---- The screen (shared by every backend). Columns and rows count from 1. ----
  Cell CellAt(int column, int row) const;    // a blank outside the screen
  void PutCell(int column, int row, Cell c);  // ignored outside the screen
  void GotoXY(int column, int row);           // clamped to the screen
  int WhereX() const { return cursorColumn_; }
  int WhereY() const { return cursorRow_; }
  void SetAttribute(uint8_t attr) { attr_ = attr; }
  uint8_t Attribute() const { return attr_; }
  void SetColours(uint8_t foreground, uint8_t background) {
    attr_ = static_cast<uint8_t>(((background & 0x07) << 4) | (foreground & 0x0F));
  }
  // Writes bytes at the cursor in the current attribute and moves the cursor on.
  // CR returns to column 1, LF goes down a row, BS goes back a column, BEL rings;
  // every other byte is put as its glyph. Past column 80 the text goes on at the
  // next row; past row 25 the screen scrolls up one row.
  void Write(std::string_view bytes);
  void ClearScreen();       // every cell blank in the current attribute; cursor to 1,1
  void ClearToEndOfLine();  // from the cursor to column 80, in the current attribute
  void SetCursorShape(CursorShape shape) { shape_ = shape; }
  CursorShape GetCursorShape() const { return shape_; }
  // Row text of columns [from, to] (1-based, inclusive) as raw bytes: handy for tests.
  std::string RowText(int row, int from = 1, int to = kScreenColumns) const;

  // ---- The backend. Every key test, key read and wait first shows the screen
  // (once full-screen use has begun), so no routine has to ask for that. ----
  virtual void UseFullScreen() = 0;        // begin showing the cell screen; idempotent
  virtual bool KeyPressed() = 0;           // a key byte waits; never blocks
  virtual uint8_t ReadKey() = 0;           // next key byte, waiting for it: 0 then the scan code for keys without a character
  // The next whole key: its character, or the 0 byte and the scan code after it
  // taken together. Every routine that acts on keys reads them through here.
  KeyPress ReadKeyPress() {
    KeyPress k;
    k.Char = ReadKey();
    if (k.Char == 0) k.Scan = ReadKey();
    return k;
  }
  virtual bool WaitForKey(int milliseconds) = 0;  // wait until a key waits or the time is up; true when a key waits
  virtual void Delay(int milliseconds) = 0;
  virtual ClockReading Now() = 0;          // date and time of day
  virtual bool ColourDisplay() = 0;        // false: draw on a black background
  virtual bool ShiftHeld() { return false; }
  virtual bool KeyboardAttached() = 0;     // somebody can press keys (standard input is a terminal)
  virtual void Bell() {}

  // ---- Plain line output, for the login displays and the notes before the screen is in use. ----
  // Code page 437 bytes; LF ends a line, CR is dropped, BEL rings, other bytes show as their glyphs.
  virtual void PlainWrite(std::string_view bytes) = 0;
  virtual void PlainInverse(bool on) = 0;  // swapped colours for the following plain text

  virtual void Shutdown() = 0;             // give the terminal back as it was; idempotent

 protected:
  void ScrollUp();
  Cell cells_[kScreenRows][kScreenColumns];
  int cursorColumn_ = 1;
  int cursorRow_ = 1;
  uint8_t attr_ = 0x07;
  CursorShape shape_ = CursorShape::Block;
};

}  // namespace vorn
