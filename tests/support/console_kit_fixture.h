// A test fixture for screen routines: a fake console installed as the program's
// console, a screen style of its own, and a record of what a chosen screen row showed each
// time the program asked for a key.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_frame.h"
#include "platform/env.h"
#include "platform/fake_console.h"

namespace vorn {

// A fake console that notes, before handing out each key, the text of one row, and
// the same row at each Delay (where notices show).
class WatchingConsole : public FakeConsole {
 public:
  void WatchRow(int row) { watchedRow_ = row; }
  const std::vector<std::string>& Seen() const { return seen_; }
  const std::vector<std::string>& SeenInDelays() const { return seenInDelays_; }
  uint8_t ReadKey() override {
    if (watchedRow_ > 0) seen_.push_back(RowText(watchedRow_));
    return FakeConsole::ReadKey();
  }
  void Delay(int milliseconds) override {
    if (watchedRow_ > 0) seenInDelays_.push_back(RowText(watchedRow_));
    FakeConsole::Delay(milliseconds);
  }

 private:
  int watchedRow_ = 0;
  std::vector<std::string> seen_;
  std::vector<std::string> seenInDelays_;
};

class ConsoleKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Env().console;
    Env().console = &con;
  }
  void TearDown() override { Env().console = saved_; }

  // The attribute of every cell of columns [from, to] of a row, when they all share
  // one; -1 when they differ.
  int RowAttribute(int row, int from, int to) const {
    const int attr = con.CellAt(from, row).attr;
    for (int c = from + 1; c <= to; ++c)
      if (con.CellAt(c, row).attr != attr) return -1;
    return attr;
  }

  // Fills the whole screen with one character so that what a routine clears or
  // leaves alone shows.
  void FillScreen(char ch, uint8_t attr = 0x4E) {
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenColumns; ++c) con.PutCell(c, r, Cell{static_cast<uint8_t>(ch), attr});
  }

  WatchingConsole con;
  ScreenStyle style;

 private:
  Console* saved_ = nullptr;
};

}  // namespace vorn
