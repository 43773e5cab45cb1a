// The word-wrapping text editor and viewer that works inside a window of the screen.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace vorn {

inline constexpr int kEditorBufferRoom = 20000;

struct EditorSettings {
  int16_t TextCapacity = 4000;
  int16_t StartAtEnd = 0;
  int16_t EditMode = 0;     // 0 edit, 1 draw once and return, 4 view read-only
  std::string LiteralKeys = "A";
};

// Names the editor's file commands must not write (the files of the announcement
// store): a name for which it answers true is refused with a notice.
using RefuseFileName = std::function<bool(const std::string& name)>;

// text must have room for capacity + 2 bytes. See the exit codes: 50 F10, 51 F9,
// 99 ESC, 0 mode 1, 501..506 bad arguments.
void EditText(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t startAtEnd, int16_t capacity,
              const std::string& literalKeys, int16_t& mode, int16_t& exitCode, char* text, int16_t& length,
              const RefuseFileName& refuseWrite = {});

// ---- The state of one EditText call, shared with the file commands
// (console/editor_file_commands.h). Nothing of it survives the call. ----

inline constexpr int kEditorMaxRows = 25;

struct EditorSession {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  int width = 0;   // right - left + 1
  int rows = 0;    // bottom - top + 1
  int capacity = 0;
  // The text at positions 1 to length; room for the buffer plus the CR LF of leaving.
  std::array<uint8_t, kEditorBufferRoom + 3> text{};
  int length = 0;
  int pos = 1;       // the cursor's text position, 1 to length + 1
  int topIndex = 1;  // the first text position the window shows
  bool insertMode = true;
  bool modified = false;
  bool redrawPending = false;
  bool biosRoute = false;  // Shift+F7: cells go through the cursor instead of straight into the screen
  bool readOnly = false;
  RefuseFileName refuseWrite;
  bool keysLost = false;   // characters found the text full since the last notice
  uint8_t attr = 0x07;
  // For each row of the window the start of the display line it shows, and one
  // more entry for the line that would follow the bottom row.
  std::array<int, kEditorMaxRows + 1> rowStarts{};
  // For each row of the window, how many columns from the left may show
  // something other than a blank; rows below the text are blanked only that far.
  std::array<int, kEditorMaxRows> shown{};
  // Where the cursor stands on the screen (the column may be right + 1).
  int cursorColumn = 1, cursorRow = 1;
};

// Writes one cell of the window in the editor's attribute through the current
// output route; cells outside the window are left alone.
void PutEditorCell(EditorSession& session, int column, int row, uint8_t ch);
void PutEditorText(EditorSession& session, int column, int row, const std::string& text);
// Blanks the window's two bottom rows, where the prompts appear.
void BlankBottomRows(EditorSession& session);
void DrawWindow(EditorSession& session);

}  // namespace vorn
