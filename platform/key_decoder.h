// Turns the bytes a terminal sends for key presses into the old PC key codes: a
// character byte, or 0 followed by the scan code for keys without a character.
//
// Every common form of a key is understood whatever the terminal description says
// (CSI and SS3 forms, rxvt and linux console forms, modifier parameters, which are
// dropped except Shift on F7). ESC followed at once by 7, 8, 9 or 0 gives F7 to F10
// for terminals that keep the function keys for themselves. Typed UTF-8 becomes
// code page 437 as platform/utf8_to_cp437.h says: the byte of the character, its
// stand-in (several keys for EUR or ...), or the placeholder ?, which a malformed
// character gives too. Sequences that mean no key of the program are swallowed whole.
//
// The decoder knows no clock: its owner calls Expire() when nothing more arrived
// within kEscapeDelayMs of the last byte while Incomplete() is true.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr int kEscapeDelayMs = 50;

class KeyDecoder {
 public:
  void Feed(uint8_t byte);
  void Feed(std::string_view bytes) {
    for (char b : bytes) Feed(static_cast<uint8_t>(b));
  }
  // Nothing followed in time: a waiting ESC is the ESC key itself; any other
  // unfinished sequence is dropped.
  void Expire();
  // Bytes of an unfinished sequence wait for more.
  bool Incomplete() const { return state_ != State::Ground; }

  bool HasKey() const { return !keys_.empty(); }
  size_t KeysWaiting() const { return keys_.size(); }
  uint8_t TakeKey();  // 0 when none waits
  void DropKeys() { keys_.clear(); }

 private:
  enum class State { Ground, Escape, EscapeEscape, Csi, Ss3, LinuxFunction, Utf8 };

  void Ground(uint8_t b);
  void EscapeByte(uint8_t b);
  void SequenceByte(uint8_t b);
  void FinishCsi(uint8_t final);
  void FinishSs3(uint8_t final);
  void Utf8Byte(uint8_t b);
  void FinishUtf8();
  void BrokenCharacter();
  void StartSequence(State s);
  void Char(uint8_t c) {
    keys_.push_back(c);
    lastIsChar_ = true;
  }
  void Scan(uint8_t code) {
    keys_.push_back(0);
    keys_.push_back(code);
    lastIsChar_ = false;
  }

  State state_ = State::Ground;
  std::string params_;        // parameter and intermediate bytes of a CSI or SS3 sequence
  bool overlong_ = false;     // the sequence outgrew params_: swallow it when it ends
  char32_t utf8Value_ = 0;
  int utf8Left_ = 0;
  int utf8Length_ = 0;
  bool utf8Discard_ = false;  // a character typed with Alt: read it whole, then drop it
  bool lastIsChar_ = false;   // the last key queued is a character, not a scan code
  std::deque<uint8_t> keys_;
};

}  // namespace vorn
