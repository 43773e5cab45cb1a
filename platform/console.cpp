/*
 * Keeps the 80x25 cell grid and the cursor that every backend shares. Write keeps the cursor on
 * the grid by wrapping at column 80 and scrolling at row 25, so its unchecked cell index stays in
 * range as long as the cursor moves only through GotoXY and these calls.
 */
#include "platform/console.h"

namespace vorn {

Console::Console() = default;

Cell Console::CellAt(int column, int row) const {
  // Columns and rows count from 1, so indexing subtracts one. Any coordinate off the grid reads as
  // a default cell: a space in attribute 07h.
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return Cell{};
  return cells_[row - 1][column - 1];
}

void Console::PutCell(int column, int row, Cell c) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  cells_[row - 1][column - 1] = c;
}

void Console::GotoXY(int column, int row) {
  cursorColumn_ = column < 1 ? 1 : (column > kScreenColumns ? kScreenColumns : column);
  cursorRow_ = row < 1 ? 1 : (row > kScreenRows ? kScreenRows : row);
}

void Console::ScrollUp() {
  // Copies rows 2 to 25 up by one row, then blanks the last row in the current attribute; the top
  // row is lost.
  for (int r = 1; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) cells_[r - 1][c] = cells_[r][c];
  for (int c = 0; c < kScreenColumns; ++c) cells_[kScreenRows - 1][c] = Cell{' ', attr_};
}

void Console::Write(std::string_view bytes) {
  for (char raw : bytes) {
    const auto b = static_cast<uint8_t>(raw);
    switch (b) {
      // Control bytes move the cursor without drawing. BS only steps back and leaves that cell as
      // it was.
      case 0x0D: cursorColumn_ = 1; continue;
      case 0x0A:
        if (cursorRow_ == kScreenRows) ScrollUp(); else ++cursorRow_;
        continue;
      case 0x08:
        if (cursorColumn_ > 1) --cursorColumn_;
        continue;
      case 0x07: Bell(); continue;
      default: break;
    }
    cells_[cursorRow_ - 1][cursorColumn_ - 1] = Cell{b, attr_};
    // Example: a glyph written at column 80 of row 25 puts the cursor at column 1 and scrolls the
    // screen, and the row stays 25.
    if (++cursorColumn_ > kScreenColumns) {
      cursorColumn_ = 1;
      if (cursorRow_ == kScreenRows) ScrollUp(); else ++cursorRow_;
    }
  }
}

void Console::ClearScreen() {
  for (auto& row : cells_)
    for (auto& cell : row) cell = Cell{' ', attr_};
  cursorColumn_ = cursorRow_ = 1;
}

void Console::ClearToEndOfLine() {
  for (int c = cursorColumn_; c <= kScreenColumns; ++c) cells_[cursorRow_ - 1][c - 1] = Cell{' ', attr_};
}

std::string Console::RowText(int row, int from, int to) const {
  std::string text;
  // Columns outside the screen come back as spaces through CellAt.
  for (int c = from; c <= to; ++c) text.push_back(static_cast<char>(CellAt(c, row).ch));
  return text;
}

}  // namespace vorn
