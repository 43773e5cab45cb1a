// A console for tests: keys come from a script, the screen is only kept in memory,
// plain output is collected, and the clock is virtual: every wait passes at once
// and moves the clock on by its length.
#pragma once
#include <deque>
#include <string>

#include "platform/console.h"

namespace vorn {

class FakeConsole : public Console {
 public:
  FakeConsole();

  // ---- Script ----
  void AddKeys(std::string_view bytes);  // character keys, one byte each
  void AddScan(uint8_t scanCode);        // a key without a character: 0, then the scan code
  size_t KeysLeft() const { return keys_.size(); }
  void SetClock(const ClockReading& now);
  void SetColourDisplay(bool colour) { colour_ = colour; }
  void SetKeyboardAttached(bool attached) { keyboard_ = attached; }
  void SetShiftHeld(bool held) { shift_ = held; }

  // ---- What the program did ----
  const std::string& PlainOutput() const { return plain_; }
  void ClearPlainOutput() { plain_.clear(); }
  int Bells() const { return bells_; }
  bool FullScreen() const { return fullScreen_; }
  bool ShutDown() const { return shutDown_; }
  long long ElapsedMilliseconds() const { return elapsedMs_; }  // virtual time passed since SetClock

  // ---- Console ----
  void UseFullScreen() override { fullScreen_ = true; }
  bool KeyPressed() override { return !keys_.empty(); }
  // Asking for a key when the script has none left is a test fault: it is reported
  // on standard error and the test program stops at once instead of hanging.
  uint8_t ReadKey() override;
  bool WaitForKey(int milliseconds) override;
  void Delay(int milliseconds) override { Advance(milliseconds); }
  ClockReading Now() override;
  bool ColourDisplay() override { return colour_; }
  bool ShiftHeld() override { return shift_; }
  bool KeyboardAttached() override { return keyboard_; }
  void Bell() override { ++bells_; }
  void PlainWrite(std::string_view bytes) override;
  void PlainInverse(bool) override {}
  void Shutdown() override { shutDown_ = true; }

 private:
  void Advance(long long milliseconds) { if (milliseconds > 0) elapsedMs_ += milliseconds; }
  std::deque<uint8_t> keys_;
  ClockReading start_;
  long long elapsedMs_ = 0;
  std::string plain_;
  int bells_ = 0;
  bool colour_ = true, keyboard_ = true, shift_ = false, fullScreen_ = false, shutDown_ = false;
};

}  // namespace vorn
