// Running the text editor in-process on a scripted console, for the editor's tests.
#pragma once
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/fake_console.h"

namespace vorn::testing {

// Marks inside a key script (bytes no test types as keys).
inline constexpr char kPause = '\xFF';  // the keyboard runs empty here, as when the typist pauses
inline constexpr char kSnap = '\xFE';   // the screen is recorded here, before the next key is read

// A key without a character: 0, then its scan code.
inline std::string Scan(uint8_t code) { return std::string{'\0', static_cast<char>(code)}; }

inline const std::string kLeft = Scan(scan::Left), kRight = Scan(scan::Right), kUp = Scan(scan::Up);
inline const std::string kDown = Scan(scan::Down), kHome = Scan(scan::Home), kEnd = Scan(scan::End);
inline const std::string kPgUp = Scan(scan::PgUp), kPgDn = Scan(scan::PgDn), kIns = Scan(scan::Ins);
inline const std::string kDel = Scan(scan::Del), kF7 = Scan(scan::F7), kF8 = Scan(scan::F8);
inline const std::string kF9 = Scan(scan::F9), kF10 = Scan(scan::F10), kShiftF7 = Scan(scan::ShiftF7);
inline const std::string kBackspace = "\x08", kEnter = "\r", kEsc = "\x1b", kCtrlK = "\x0b";

// A FakeConsole whose script may hold pauses and snapshots.
class PacedConsole : public FakeConsole {
 public:
  void Load(std::string_view script);
  bool KeyPressed() override;
  uint8_t ReadKey() override;
  // The screen rows (1 to 25) as recorded at each snapshot mark.
  const std::vector<std::array<std::string, kScreenRows + 1>>& Snapshots() const { return snapshots_; }

 private:
  size_t added_ = 0, read_ = 0;
  std::set<size_t> pauses_, snaps_;
  std::vector<std::array<std::string, kScreenRows + 1>> snapshots_;
};

struct EditCall {
  int16_t top = 10, left = 5, bottom = 18, right = 77;
  int16_t startAtEnd = 0;
  int16_t capacity = 4000;
  std::string literalKeys = "A";
  int16_t mode = 0;
};

struct EditOutcome {
  std::string text;  // the caller's text after the call, length bytes
  int16_t exitCode = -1;
  int16_t mode = -1;
};

// Runs EditText on `text` with the keys of `script`, as the program's callers do:
// the window is blanked beforehand (filled with `fill`) in `attr`.
EditOutcome RunEditor(PacedConsole& con, const std::string& text, std::string_view script, const EditCall& call = {},
                      uint8_t attr = 0x17, char fill = ' ');

// Puts a console in place for the program for as long as it lives.
class InstalledConsole {
 public:
  explicit InstalledConsole(Console& con);
  ~InstalledConsole();
  InstalledConsole(const InstalledConsole&) = delete;
  InstalledConsole& operator=(const InstalledConsole&) = delete;

 private:
  Console* saved_;
};

// A window row between the call's columns, without its trailing blanks.
std::string WindowRow(const Console& con, const EditCall& call, int rowOfWindow);
std::string SnapshotRow(const PacedConsole& con, size_t snapshot, const EditCall& call, int rowOfWindow);

}  // namespace vorn::testing
