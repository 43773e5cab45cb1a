#include "console/editor.h"

#include <algorithm>
#include <cstring>

#include "console/editor_file_commands.h"
#include "console/field_entry.h"
#include "platform/console.h"
#include "platform/env.h"

namespace vorn {
namespace {

// The editor runs in the board's work box: its notices use the board's help box.
const ScreenStyle kEditorScreen{};

constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kLF = 0x0A;
constexpr uint8_t kBlank = 0x20;

// Exit codes of bad arguments, in the order they are tested.
constexpr int16_t kBadTop = 501, kBadBottom = 502, kBadLeft = 503, kBadRight = 504;
constexpr int16_t kBadCapacity = 505, kNoLiteralKeys = 506;

// One display line: it shows positions start to last (none when last < start),
// and the line after it starts at next.
struct DisplayLine {
  int last;
  int next;
};

// A line may break where the following byte is a blank or a control byte; the
// place after the end of the text counts as such a byte.
bool BreaksAfter(const EditorSession& s, int k) { return k + 1 > s.length || s.text[k + 1] <= kBlank; }

DisplayLine LayOutLine(const EditorSession& s, int start) {
  int j = start;
  for (int c = 1;; ++j, ++c) {
    if (j > s.length) return {s.length, s.length + 2};  // the text's last line
    if (s.text[j] == kCR) return {j - 1, j + 2};       // the paragraph ends here
    if (c == s.width) break;                           // the line is full
  }
  int k = j;
  while (k >= start && !BreaksAfter(s, k)) --k;
  if (k < start) k = j;  // a word longer than the width is cut at the width
  if (k + 1 <= s.length && s.text[k + 1] == kBlank) return {k, k + 2};  // one blank at a break is swallowed
  if (k + 1 <= s.length && s.text[k + 1] == kCR) return {k, k + 3};     // the paragraph ends at the break
  return {k, k + 1};
}

// Steps the top index back by (an estimate of) one display line.
void StepBack(EditorSession& s) {
  const int t = s.topIndex;
  if (t <= 1) {
    s.topIndex = 1;
    return;
  }
  const int e = (s.text[t - 1] == kLF) ? t - 2 : t - 1;
  if (e < 1) {
    s.topIndex = 1;
    return;
  }
  int lowestBlank = 0;      // lowest blank met so far
  int nearestPrintable = 0; // the first printable character met, the one nearest to e
  for (int q = e;; --q) {
    if (q <= 1) {
      s.topIndex = 1;
      return;
    }
    const uint8_t b = s.text[q];
    if (b == kLF) {
      s.topIndex = q + 1;
      return;
    }
    if (b == kBlank) lowestBlank = q;
    if (b >= 0x21 && b <= 0x7D && nearestPrintable == 0) nearestPrintable = q;
    if (e - q > s.width) {
      s.topIndex = (lowestBlank != 0 && nearestPrintable != 0 && lowestBlank < nearestPrintable) ? lowestBlank + 1 : q;
      return;
    }
  }
}

// Lays out the window from the top index: fills rowStarts and finds the cursor's
// place, scrolling the top index so that the cursor is inside the window. Writes
// no cell, so the key handlers may call it to bring a stale layout up to date.
void LayOutWindow(EditorSession& s) {
  if (s.topIndex > s.length + 1) s.topIndex = s.length + 1;
  // The step back is an estimate; repeat it until the cursor is no longer above the window.
  while (s.pos < s.topIndex) StepBack(s);
  for (;;) {
    int start = s.topIndex;
    int cursorRow = -1, cursorOffset = 0;
    int fallbackRow = 0, fallbackOffset = 0;
    for (int r = 0; r < s.rows; ++r) {
      s.rowStarts[r] = start;
      const DisplayLine line = LayOutLine(s, start);
      // When two rows qualify (a word cut at the width), the later row wins.
      if (start <= s.pos && s.pos <= line.last + 1) {
        cursorRow = r;
        cursorOffset = s.pos - start;
      }
      if (start <= s.pos) {
        fallbackRow = r;
        fallbackOffset = std::min(s.pos - start, s.width);
      }
      start = line.next;
    }
    s.rowStarts[s.rows] = start;
    if (s.pos >= start) {
      s.topIndex = s.rowStarts[1];  // the cursor is below the window: scroll one line
      continue;
    }
    if (cursorRow < 0) {
      // Only a stray LF under the cursor gets here: show the cursor where that byte would be.
      cursorRow = fallbackRow;
      cursorOffset = fallbackOffset;
    }
    s.cursorRow = s.top + cursorRow;
    s.cursorColumn = s.left + cursorOffset;
    return;
  }
}

void ShowCursor(const EditorSession& s) {
  Con().GotoXY(s.cursorColumn, s.cursorRow);
  Con().SetCursorShape(s.insertMode ? CursorShape::Block : CursorShape::Underline);
}

// The row of the window (0 = top) on which the cursor stands.
int CursorRowIndex(const EditorSession& s) { return s.cursorRow - s.top; }
int CursorColumnOffset(const EditorSession& s) { return s.cursorColumn - s.left; }

void DeleteAt(EditorSession& s, int at, int count) {
  std::memmove(&s.text[at], &s.text[at + count], static_cast<size_t>(s.length - at - count + 1));
  s.length -= count;
}

void OpenGapAt(EditorSession& s, int at, int count) {
  std::memmove(&s.text[at + count], &s.text[at], static_cast<size_t>(s.length - at + 1));
  s.length += count;
}

// ---- Typing and deleting ----

// Shows a typed character while a full redraw is pending: only its cell is written.
void EchoTyped(EditorSession& s, uint8_t c) {
  if (s.cursorColumn <= s.right) {
    PutEditorCell(s, s.cursorColumn, s.cursorRow, c);
    ++s.cursorColumn;
  } else if (s.cursorRow < s.bottom) {
    // At the right edge: the character shows at the start of the next row, under the cursor.
    s.cursorColumn = s.left;
    ++s.cursorRow;
    PutEditorCell(s, s.cursorColumn, s.cursorRow, c);
  } else {
    s.cursorColumn = s.left;
  }
  ShowCursor(s);
}

void TypeCharacter(EditorSession& s, uint8_t c) {
  if (s.readOnly) return;
  if (s.pos > s.length) {
    if (s.length >= s.capacity) {
      s.keysLost = true;  // the text is full: the key is lost
      return;
    }
    s.text[++s.length] = c;
  } else if (!s.insertMode && s.text[s.pos] != kCR) {
    s.text[s.pos] = c;  // a paragraph end is never overwritten; typing over it inserts
  } else {
    if (s.length >= s.capacity) {
      s.keysLost = true;
      return;
    }
    OpenGapAt(s, s.pos, 1);
    s.text[s.pos] = c;
  }
  ++s.pos;
  s.modified = true;
  // A burst of typing costs one full drawing at its start and one when the keyboard
  // runs empty; in between each character is only echoed.
  if (s.redrawPending) {
    EchoTyped(s, c);
  } else {
    DrawWindow(s);
    s.redrawPending = true;
  }
}

void Backspace(EditorSession& s) {
  if (s.readOnly || s.pos == 1) return;
  s.modified = true;
  --s.pos;
  DeleteAt(s, s.pos, 1);
  // Only one paragraph end goes per key: the LF went first, its CR follows.
  while (s.pos > 1 && s.text[s.pos - 1] == kCR) {
    --s.pos;
    DeleteAt(s, s.pos, 1);
  }
  if (!s.insertMode && s.pos <= s.length) {
    // Overwrite mode blanks the character before the cursor instead of removing it.
    OpenGapAt(s, s.pos, 1);
    s.text[s.pos] = kBlank;
  }
  DrawWindow(s);
}

void DeleteUnderCursor(EditorSession& s) {
  if (s.readOnly || s.pos > s.length) return;
  s.modified = true;
  DeleteAt(s, s.pos, 1);
  if (s.pos <= s.length && s.text[s.pos] == kLF) DeleteAt(s, s.pos, 1);  // a CR took its LF along
  DrawWindow(s);
}

// ---- Movements ----

void MoveDown(EditorSession& s);

void Enter(EditorSession& s) {
  if (s.readOnly) {
    MoveDown(s);
    return;
  }
  LayOutWindow(s);
  if (!s.insertMode && s.pos <= s.length) {
    const int next = s.rowStarts[CursorRowIndex(s) + 1];
    if (next <= s.length) {
      s.pos = next;  // overwrite mode only moves to the next display line
    } else if (s.length + 2 <= s.capacity) {
      s.text[s.length + 1] = kCR;
      s.text[s.length + 2] = kLF;
      s.length += 2;
      s.pos = s.length + 1;
    } else {
      s.keysLost = true;
    }
  } else if (s.length + 2 <= s.capacity) {
    s.modified = true;
    OpenGapAt(s, s.pos, 2);
    s.text[s.pos] = kCR;
    s.text[s.pos + 1] = kLF;
    s.pos += 2;
  } else {
    s.keysLost = true;
  }
  DrawWindow(s);
}

void MoveLeft(EditorSession& s) {
  if (s.pos == 1) return;
  LayOutWindow(s);
  const int rowStart = s.rowStarts[CursorRowIndex(s)];
  --s.pos;
  if (s.pos > 1 && s.text[s.pos] == kLF) --s.pos;
  // Staying on its row the cursor only moves; while typing has left the screen
  // behind the text (redraw pending) the window is drawn instead.
  if (s.pos >= rowStart && !s.redrawPending) {
    s.cursorColumn = s.left + (s.pos - rowStart);
    ShowCursor(s);
  } else {
    DrawWindow(s);
  }
}

void MoveRight(EditorSession& s) {
  if (s.pos > s.length) return;
  LayOutWindow(s);
  const int row = CursorRowIndex(s);
  ++s.pos;
  if (s.pos <= s.length && s.text[s.pos] == kLF) ++s.pos;
  if (s.pos < s.rowStarts[row + 1] && !s.redrawPending) {
    s.cursorColumn = s.left + (s.pos - s.rowStarts[row]);
    ShowCursor(s);
  } else {
    DrawWindow(s);
  }
}

void MoveUp(EditorSession& s) {
  LayOutWindow(s);
  const int row = CursorRowIndex(s);
  const int lineStart = s.rowStarts[row];
  if (lineStart <= 1) return;  // the text's first display line
  const int column = CursorColumnOffset(s);
  if (row == 0) StepBack(s);
  // The line above: the last display line, laid out from the top index, that starts before this one.
  int above = s.topIndex;
  for (int start = s.topIndex; start < lineStart;) {
    above = start;
    start = LayOutLine(s, start).next;
  }
  s.pos = std::min(above + column, lineStart - 1);
  if (s.text[s.pos] == kLF) --s.pos;
  DrawWindow(s);
}

void MoveDown(EditorSession& s) {
  LayOutWindow(s);
  const int row = CursorRowIndex(s);
  const int next = s.rowStarts[row + 1];
  if (next > s.length) return;  // no display line follows
  const int column = CursorColumnOffset(s);
  int p = next;
  for (int c = 0; c < column && p <= s.length && s.text[p] != kCR; ++c) ++p;
  p = std::min(p, LayOutLine(s, next).next - 1);
  if (p <= s.length && s.text[p] == kLF) --p;
  s.pos = p;
  DrawWindow(s);
}

void MoveHome(EditorSession& s) {
  LayOutWindow(s);
  s.pos = s.rowStarts[CursorRowIndex(s)];
  DrawWindow(s);
}

void MoveEnd(EditorSession& s) {
  LayOutWindow(s);
  int p = s.rowStarts[CursorRowIndex(s) + 1] - 1;
  if (p <= s.length && s.text[p] == kLF) --p;
  s.pos = p;
  DrawWindow(s);
}

void PageDown(EditorSession& s) {
  LayOutWindow(s);
  // The bottom row's line becomes the top line, or the text's last line when the text ends higher up.
  int row = s.rows - 1;
  while (row > 0 && s.rowStarts[row] > s.length + 1) --row;
  s.topIndex = s.rowStarts[row];
  s.pos = s.topIndex;
  DrawWindow(s);
}

void StepBackWindow(EditorSession& s) {
  for (int i = 1; i < s.rows && s.topIndex > 1; ++i) StepBack(s);
}

void PageUp(EditorSession& s) {
  LayOutWindow(s);
  StepBackWindow(s);
  s.pos = s.topIndex;
  DrawWindow(s);
}

void ToggleInsert(EditorSession& s) {
  s.insertMode = !s.insertMode;
  Con().SetCursorShape(s.insertMode ? CursorShape::Block : CursorShape::Underline);
}

// ESC while editing: asks on the bottom row. True when the user confirmed.
bool ConfirmAbort(EditorSession& s) {
  BlankBottomRows(s);
  PutEditorText(s, s.left, s.bottom, s.width < 20 ? " (Y/N): " : " ABORT EDIT (Y/N): ");
  Con().GotoXY(s.left + 20, s.bottom);
  uint8_t answer = 0;
  while (answer != 'Y' && answer != 'N') {
    const uint8_t k = Con().ReadKeyPress().Char;
    if (k == 0) continue;  // a key without a character is no answer
    answer = (k == 'y' || k == 'n') ? static_cast<uint8_t>(k - 0x20) : k;
  }
  BlankBottomRows(s);
  if (answer == 'N') DrawWindow(s);
  return answer == 'Y';
}

// Handles one key. Returns the exit code when the key ends the call, else 0.
int16_t HandleKey(EditorSession& s, const std::string& literalKeys, bool shiftHeld) {
  const KeyPress pressed = Con().ReadKeyPress();
  const uint8_t c = pressed.Char;
  if (c != 0) {
    if (c == '\\' && s.pos == 1) return 0;  // a backslash cannot start the text
    if ((c == '2' || c == '8') && shiftHeld) return 0;
    if (literalKeys.find(static_cast<char>(c)) != std::string::npos) {
      TypeCharacter(s, c);
      return 0;
    }
    switch (c) {
      case key::Backspace: Backspace(s); return 0;
      case key::Enter: Enter(s); return 0;
      case key::Esc:
        if (s.readOnly || ConfirmAbort(s)) return ResultQuit;
        return 0;
      case key::Tab: return 0;
      case key::CtrlK: RunCtrlKCommand(s); return 0;
      default: TypeCharacter(s, c); return 0;
    }
  }
  switch (pressed.Scan) {
    case scan::Left: MoveLeft(s); break;
    case scan::Right: MoveRight(s); break;
    case scan::Up: MoveUp(s); break;
    case scan::Down: MoveDown(s); break;
    case scan::Home: MoveHome(s); break;
    case scan::End: MoveEnd(s); break;
    case scan::PgUp: PageUp(s); break;
    case scan::PgDn: PageDown(s); break;
    case scan::Ins: ToggleInsert(s); break;
    case scan::Del: DeleteUnderCursor(s); break;
    case scan::F7: InsertFileIntoText(s); break;
    case scan::F8: WriteTextToFile(s); break;
    case scan::F9: return ResultPrevious;
    case scan::F10: return ResultNext;
    case scan::ShiftF7: s.biosRoute = !s.biosRoute; break;
    default: break;
  }
  return 0;
}

int16_t CheckArguments(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t capacity,
                       const std::string& literalKeys) {
  if (top < 1 || top > 24) return kBadTop;
  if (bottom <= top || bottom > 25) return kBadBottom;
  if (left < 2 || left > 70) return kBadLeft;
  if (right <= left || right < 10 || right > 78) return kBadRight;
  if (capacity < 1 || capacity > kEditorBufferRoom) return kBadCapacity;
  if (literalKeys.empty()) return kNoLiteralKeys;
  return 0;
}

}  // namespace

void PutEditorCell(EditorSession& s, int column, int row, uint8_t ch) {
  if (column < s.left || column > s.right || row < s.top || row > s.bottom) return;
  if (s.biosRoute) {
    // Through the cursor: write at it, then move it one column on.
    Con().GotoXY(column, row);
    Con().PutCell(column, row, Cell{ch, s.attr});
    Con().GotoXY(column + 1, row);
  } else {
    Con().PutCell(column, row, Cell{ch, s.attr});
  }
  int& shown = s.shown[row - s.top];
  if (ch != kBlank) shown = std::max(shown, column - s.left + 1);
}

void PutEditorText(EditorSession& s, int column, int row, const std::string& text) {
  for (char ch : text) PutEditorCell(s, column++, row, static_cast<uint8_t>(ch));
}

void BlankBottomRows(EditorSession& s) {
  for (int row = s.bottom - 1; row <= s.bottom; ++row)
    for (int column = s.left; column <= s.right; ++column) PutEditorCell(s, column, row, kBlank);
}

void DrawWindow(EditorSession& s) {
  Con().SetCursorShape(CursorShape::Hidden);
  LayOutWindow(s);
  for (int r = 0; r < s.rows; ++r) {
    const int start = s.rowStarts[r];
    const int count = std::max(0, LayOutLine(s, start).last - start + 1);
    const int row = s.top + r;
    const int wasShown = s.shown[r];
    for (int i = 0; i < count; ++i) PutEditorCell(s, s.left + i, row, s.text[start + i]);
    // The rest of the row is blanked only as far as it showed something before.
    for (int i = count; i < wasShown; ++i) PutEditorCell(s, s.left + i, row, kBlank);
    s.shown[r] = count;
  }
  ShowCursor(s);
}

void EditText(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t startAtEnd, int16_t capacity,
              const std::string& literalKeys, int16_t& mode, int16_t& exitCode, char* text, int16_t& length,
              const RefuseFileName& refuseWrite) {
  const int16_t argumentError = CheckArguments(top, left, bottom, right, capacity, literalKeys);
  if (argumentError != 0) {
    exitCode = argumentError;
    return;
  }
  const int16_t entryMode = mode;
  EditorSession s;
  s.top = top;
  s.left = left;
  s.bottom = bottom;
  s.right = right;
  s.width = right - left + 1;
  s.rows = bottom - top + 1;
  s.capacity = capacity;
  s.readOnly = entryMode == 4;
  s.refuseWrite = refuseWrite;
  // A length outside 0 to the capacity is taken as the nearest of the two, so the
  // buffer is never overrun and the text handed back fits the caller's room.
  s.length = std::clamp<int>(length, 0, capacity);
  if (s.length > 0) std::memcpy(&s.text[1], text, static_cast<size_t>(s.length));
  s.shown.fill(s.width);  // nothing is known of what the window shows before the first drawing

  Con().GotoXY(left, top);
  s.attr = Con().CellAt(left, top).attr;
  DrawWindow(s);
  if (entryMode == 1) {
    mode = 0;
    exitCode = 0;
    return;
  }
  if (startAtEnd == 1) {
    s.pos = s.length + 1;
    s.topIndex = s.length + 1;
    StepBackWindow(s);
    DrawWindow(s);
  }

  int16_t code = 0;
  while (code == 0) {
    // The deferred redraw of typing is done once the keyboard has run empty.
    if (s.redrawPending && !Con().KeyPressed()) {
      DrawWindow(s);
      s.redrawPending = false;
    }
    // Characters that found the text full are reported once the keyboard has run empty.
    if (s.keysLost && !Con().KeyPressed()) {
      ShowNoRoomNotice(kEditorScreen, s.capacity, "the text");
      s.keysLost = false;
    }
    const bool shiftHeld = Con().ShiftHeld();
    code = HandleKey(s, literalKeys, shiftHeld);
  }
  if (s.keysLost) ShowNoRoomNotice(kEditorScreen, s.capacity, "the text");  // lost in the burst that ended the call

  // Leaving: trailing blanks and paragraph ends go, one CR LF closes the text.
  int n = s.length;
  while (n > 0 && (s.text[n] == kCR || s.text[n] == kLF || s.text[n] == kBlank)) --n;
  if (n > 0) {
    s.text[n + 1] = kCR;
    s.text[n + 2] = kLF;
    n += 2;
    if (code != ResultQuit) {
      std::memcpy(text, &s.text[1], static_cast<size_t>(n));
      length = static_cast<int16_t>(n);
    }
  }
  mode = s.modified ? 1 : 0;
  exitCode = code;
}

}  // namespace vorn
