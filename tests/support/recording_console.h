// A fake console that keeps a copy of the screen each time the program waits or asks
// for a key, so that a test can see what stood on the screen during a pause that has
// long been cleared again by the time the routine returns.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/fake_console.h"

namespace vorn {

struct ScreenShot {
  int waitMs = 0;  // the length of the pause; 0 for a key read
  int cursorColumn = 0, cursorRow = 0;
  std::array<std::string, kScreenRows + 1> rows;  // rows[1]..rows[25]
  const std::string& Row(int row) const { return rows[static_cast<size_t>(row)]; }
  // Columns [from, to] of a row.
  std::string At(int row, int from, int to) const {
    return Row(row).substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
  }
  // `length` characters of a row from `column` on.
  std::string Text(int row, int column, size_t length) const {
    return Row(row).substr(static_cast<size_t>(column - 1), length);
  }
};

class RecordingConsole : public FakeConsole {
 public:
  uint8_t ReadKey() override {
    // A key without a character arrives in two reads; only the first one is a new key.
    if (!secondByte_) Shoot(0, keyShots_);
    const uint8_t b = FakeConsole::ReadKey();
    secondByte_ = b == 0 && !secondByte_;
    if (onKey) onKey(b);
    return b;
  }
  void Delay(int milliseconds) override {
    Shoot(milliseconds, pauses_);
    if (onPause) onPause(milliseconds);
    FakeConsole::Delay(milliseconds);
  }

  std::function<void(uint8_t)> onKey;  // called with each key byte handed out
  std::function<void(int)> onPause;    // called at each pause, with its length

  const std::vector<ScreenShot>& Pauses() const { return pauses_; }
  const std::vector<ScreenShot>& KeyShots() const { return keyShots_; }
  void ForgetShots() {
    pauses_.clear();
    keyShots_.clear();
  }

 private:
  void Shoot(int milliseconds, std::vector<ScreenShot>& into) {
    ScreenShot shot;
    shot.waitMs = milliseconds;
    shot.cursorColumn = WhereX();
    shot.cursorRow = WhereY();
    for (int r = 1; r <= kScreenRows; ++r) shot.rows[static_cast<size_t>(r)] = RowText(r);
    into.push_back(shot);
  }
  bool secondByte_ = false;
  std::vector<ScreenShot> pauses_;
  std::vector<ScreenShot> keyShots_;
};

}  // namespace vorn

// Expects `text` to stand on a screen shot at (column, row).
#define EXPECT_SHOWS(shot, column, row, text)                                 \
  do {                                                                        \
    const std::string expected_ = (text);                                     \
    EXPECT_EQ((shot).Text((row), (column), expected_.size()), expected_);     \
  } while (0)
