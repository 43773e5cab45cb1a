// A tiny program on the real terminal console, for the terminal tests: it draws a
// frame and text in several attributes, echoes every key it reads as hex codes, and
// sleeps in the console's waits.
//
//   console_demo [screen]       the screen; Ctrl+Q ends with 0, Ctrl+F ends with a
//                               fatal DOS error 5, Ctrl+U/Ctrl+B/Ctrl+N set the cursor
//                               to underline/block/hidden, Ctrl+E moves the place
//                               where keys are read to row 25 and back, Ctrl+W waits a second,
//                               Ctrl+G writes a BEL, Ctrl+P polls KeyPressed until a
//                               key waits
//   console_demo plain [MS]     plain lines, then waits up to MS (3000) ms for a key
//   console_demo section MS     full screen, then a store update of MS milliseconds
//                               that writes "begun" and "ended" into ./section.txt
//   --ignore-hangup (last)      keep SIGHUP ignored, to see a lost terminal by its reads
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/env.h"
#include "platform/terminal_console.h"

namespace {

using vorn::Con;

std::string Hex(uint8_t b) {
  char buffer[4];
  std::snprintf(buffer, sizeof buffer, "%02X", b);
  return buffer;
}

void Put(int column, int row, uint8_t attr, const std::string& text) {
  Con().GotoXY(column, row);
  Con().SetAttribute(attr);
  Con().Write(text);
}

void DrawScreen(uint8_t background) {
  const uint8_t normal = static_cast<uint8_t>(background << 4 | 0x07);
  const uint8_t inverse = static_cast<uint8_t>(0x70 | background);
  Con().SetAttribute(normal);
  Con().ClearScreen();
  Put(4, 1, normal, "\xC9" + std::string(73, '\xCD') + "\xBB");
  for (int row = 2; row <= 4; ++row) {
    Put(4, row, normal, "\xBA");
    Put(78, row, normal, "\xBA");
  }
  Put(4, 5, normal, "\xC8" + std::string(73, '\xCD') + "\xBC");
  Put(10, 3, normal, "Normal text");
  Put(30, 3, inverse, " Inverse ");
  Put(10, 7, normal, "Glyphs: \x01\x03\xB0\xDB\x82\xE1\x9C\xFA");
  Put(10, 8, 0x4E, "Yellow on red");
  Put(10, 9, normal, "Keys:");
  Put(10, 24, normal, "Row 24");
  Put(9, 25, normal, "\xC8" + std::string(20, '\xCD') + "\xBC");
  Put(1, 25, normal, "Ready");
}

int RunScreen() {
  auto& con = Con();
  const uint8_t background = con.ColourDisplay() ? 1 : 0;
  const uint8_t normal = static_cast<uint8_t>(background << 4 | 0x07);
  con.UseFullScreen();
  DrawScreen(background);
  std::string keys;
  int count = 0;
  bool readOnLastRow = false;
  for (;;) {
    if (readOnLastRow) con.GotoXY(7, 25); else con.GotoXY(10, 12);
    uint8_t k = con.ReadKey();
    std::string code = Hex(k);
    if (k == 0) code += " " + Hex(con.ReadKey());
    ++count;
    keys += code + " ";
    if (keys.size() > 60) keys.erase(0, keys.size() - 60);
    Put(16, 9, normal, keys + std::string(61 - keys.size(), ' '));
    Put(10, 10, normal, "Last " + code + "   ");
    Put(10, 11, normal, "Count " + std::to_string(count) + "   ");
    switch (k) {
      case 0x11: vorn::EndProgram(0);
      case 0x06: vorn::FatalDosError(5, "console demo");
      case 0x15: con.SetCursorShape(vorn::CursorShape::Underline); break;
      case 0x02: con.SetCursorShape(vorn::CursorShape::Block); break;
      case 0x0E: con.SetCursorShape(vorn::CursorShape::Hidden); break;
      case 0x05: readOnLastRow = !readOnLastRow; break;
      case 0x07: con.Write("\x07"); break;
      case 0x10:
        Put(10, 13, normal, "Polling ");
        // Slept outside the console, so that only KeyPressed itself looks for keys.
        while (!con.KeyPressed()) usleep(20000);
        Put(10, 13, normal, "Pressed ");
        break;
      case 0x17:
        Put(10, 13, normal, "Waiting");
        Put(10, 13, normal, con.WaitForKey(1000) ? "Key came" : "Time up ");
        break;
      default: break;
    }
  }
}

int RunPlain(int milliseconds) {
  auto& con = Con();
  con.PlainWrite("Plain \x01 text \xC9\xCD\xBB\r\n");
  con.PlainInverse(true);
  con.PlainWrite("inverse");
  con.PlainInverse(false);
  con.PlainWrite(" normal\n");
  con.PlainWrite(con.KeyboardAttached() ? "Keyboard\n" : "No keyboard\n");
  con.PlainWrite("Press a key\n");
  if (con.WaitForKey(milliseconds)) {
    uint8_t k = con.ReadKey();
    std::string code = Hex(k);
    if (k == 0) code += " " + Hex(con.ReadKey());
    con.PlainWrite("Key " + code + "\n");
  } else {
    con.PlainWrite("No key\n");
  }
  return 0;
}

int RunSection(int milliseconds) {
  auto& con = Con();
  con.UseFullScreen();
  DrawScreen(0);
  Put(10, 13, 0x07, "In section");
  con.Delay(0);
  {
    vorn::CriticalSection section;
    std::FILE* f = std::fopen("section.txt", "w");
    std::fputs("begun\n", f);
    std::fflush(f);
    for (int waited = 0; waited < milliseconds; waited += 50) con.Delay(50);
    std::fputs("ended\n", f);
    std::fclose(f);
  }
  Put(10, 13, 0x07, "Out of section");
  for (;;) con.ReadKey();
}

}  // namespace

int main(int argc, char** argv) {
  vorn::TerminalConsole console;
  vorn::Env().console = &console;
  std::string mode = argc > 1 ? argv[1] : "screen";
  if (std::string(argv[argc - 1]) == "--ignore-hangup") signal(SIGHUP, SIG_IGN);
  int result = 0;
  if (mode == "plain") result = RunPlain(argc > 2 ? std::atoi(argv[2]) : 3000);
  else if (mode == "section") result = RunSection(argc > 2 ? std::atoi(argv[2]) : 1000);
  else result = RunScreen();
  vorn::EndProgram(result);
}
