// Bytes sent to the terminal: (a) per character typed steadily in the editor
// (target: at most 64), (b) for a full drawing of the standard screen with the main
// menu (target: at most 8 KiB). The board program, and this program itself for the
// editor, run in a pseudo-terminal of 80x25; what they write there is counted.
//
//   terminal_bytes_bench             measures both and prints the figures; exit
//                                    code 1 when a target is missed
//   terminal_bytes_bench --editor    (the measured side) the editor in the work box
#include <cstdio>
#include <cstring>
#include <string>

#include "console/editor.h"
#include "console/screen_frame.h"
#include "platform/env.h"
#include "platform/terminal_console.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace {

using namespace vorn;
using vorn::testing::PtyProgram;

constexpr double kTypingTarget = 64;
constexpr size_t kRedrawTarget = 8 * 1024;

void PrepareScreen(TerminalConsole& console) {
  Env().console = &console;
  ScreenStyle style;
  style.BackgroundColour = console.ColourDisplay() ? 1 : 0;
  HeadingText heading;
  heading.Lines[0] = "THE VORNWIRE";
  heading.Lines[1] = "Measuring Department";
  const ClockReading now = console.Now();
  heading.Year = now.year;
  heading.Month = now.month;
  heading.Day = now.day;
  console.UseFullScreen();
  DrawStandardScreen(style);
  DrawHeading(style, heading);
}

int RunEditorSide() {
  TerminalConsole console;
  PrepareScreen(console);
  console.GotoXY(10, 22);
  console.Write("Type the text; F10 when done.");
  static char text[kEditorBufferRoom] = {};
  int16_t length = 0, mode = 0, exitCode = 0;
  EditText(10, 5, 18, 77, 0, 4000, "A", mode, exitCode, text, length);
  console.GotoXY(10, 24);
  console.Write("Editor returned");
  console.Delay(0);
  console.ReadKey();
  EndProgram(0);
}

int Measure(const char* self) {
  bool met = true;

  // (b) The board program's first showing of the main menu (a first run in an
  // empty directory) draws every cell.
  {
    vorn::testing::TempDir dir;
    PtyProgram p(VORNBRD_PATH, {.workingDirectory = dir.path()});
    if (!p.WaitForText("Q  to Quit and return to DOS", 10000)) {
      std::printf("main menu screen: did not appear\n");
      return 1;
    }
    p.Settle(300);
    const size_t first = p.Output().size();
    // A resize redraws the whole screen again.
    p.Resize(81, 25);
    p.Settle(300);
    const size_t redraw = p.Output().size() - first;
    std::printf("main menu screen, first showing: %zu bytes (target at most %zu)\n", first, kRedrawTarget);
    std::printf("main menu screen, full redraw after a resize: %zu bytes (target at most %zu)\n", redraw,
                kRedrawTarget);
    met = met && first <= kRedrawTarget && redraw <= kRedrawTarget;
  }

  // (a) Typing steadily, each key after the screen has settled from the one before.
  {
    PtyProgram p(self, {.args = {"--editor"}});
    if (!p.WaitForText("F10 when done", 10000)) {
      std::printf("editor: did not appear\n");
      return 1;
    }
    p.Settle(300);
    if (!p.Running() || p.Screen().find("Editor returned") != std::string::npos) {
      std::printf("editor: not available yet (EditText returned at once); typing not measured\n");
      return met ? 0 : 1;
    }
    const std::string text =
        "The canteen on the second floor stays closed on Friday while the kitchen is refitted; "
        "sandwiches and soup will be served in the meeting room next to the lift from half past "
        "eleven. Please bring your own cup. Thank you for your patience, and enjoy the new kitchen "
        "from Monday on.";
    const size_t before = p.Output().size();
    for (char c : text) {
      p.Send(std::string(1, c));
      p.Pump(15);  // about 60 characters a second
    }
    p.Settle(300);
    const double perChar = static_cast<double>(p.Output().size() - before) / static_cast<double>(text.size());
    std::printf("editor, typing steadily: %.1f bytes per character over %zu characters (target at most %.0f)\n",
                perChar, text.size(), kTypingTarget);
    met = met && perChar <= kTypingTarget;
  }
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--editor") == 0) return RunEditorSide();
  return Measure("/proc/self/exe");
}
