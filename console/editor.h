// The word-wrapping text editor and viewer that works inside a window of the screen.
#pragma once
#include <cstdint>
#include <string>

namespace vorn {

inline constexpr int kEditorBufferRoom = 20000;

struct EditorSettings {
  int16_t TextCapacity = 4000;
  int16_t StartAtEnd = 0;
  int16_t EditMode = 0;     // 0 edit, 1 draw once and return, 4 view read-only
  std::string LiteralKeys = "A";
};

// text must have room for capacity + 2 bytes. See the exit codes: 50 F10, 51 F9,
// 99 ESC, 0 mode 1, 501..506 bad arguments.
void EditText(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t startAtEnd, int16_t capacity,
              const std::string& literalKeys, int16_t& mode, int16_t& exitCode, char* text, int16_t& length);

}  // namespace vorn
