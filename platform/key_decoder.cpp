#include "platform/key_decoder.h"

#include <vector>

#include "platform/console.h"
#include "platform/utf8_to_cp437.h"

namespace vorn {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr size_t kLongestParams = 16;

// The numbers of a parameter string "18;2": empty fields are 0.
std::vector<int> Numbers(const std::string& params) {
  std::vector<int> out(1, 0);
  for (char c : params) {
    if (c == ';' || c == ':') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      if (out.back() < 100000) out.back() = out.back() * 10 + (c - '0');
    }
  }
  return out;
}

// Cursor and editing keys shared by the CSI and SS3 forms.
uint8_t LetterKey(uint8_t final) {
  switch (final) {
    case 'A': case 'a': return scan::Up;
    case 'B': case 'b': return scan::Down;
    case 'C': case 'c': return scan::Right;
    case 'D': case 'd': return scan::Left;
    case 'H': return scan::Home;
    case 'F': return scan::End;
    default: return 0;
  }
}

// Control bytes with a meaning as keys: a typed glyph must never turn into one.
bool IsKeyControl(uint8_t b) {
  return b == 0x00 || b == key::Backspace || b == key::Tab || b == 0x0A || b == key::CtrlK ||
         b == key::Enter || b == key::Esc;
}

}  // namespace

uint8_t KeyDecoder::TakeKey() {
  if (keys_.empty()) return 0;
  const uint8_t k = keys_.front();
  keys_.pop_front();
  return k;
}

void KeyDecoder::StartSequence(State s) {
  state_ = s;
  params_.clear();
  overlong_ = false;
}

void KeyDecoder::Feed(uint8_t b) {
  switch (state_) {
    case State::Ground: Ground(b); break;
    case State::Escape:
    case State::EscapeEscape: EscapeByte(b); break;
    case State::Csi:
    case State::Ss3:
    case State::LinuxFunction: SequenceByte(b); break;
    case State::Utf8: Utf8Byte(b); break;
  }
}

void KeyDecoder::Expire() {
  switch (state_) {
    case State::Escape: Char(kEsc); break;
    case State::EscapeEscape: Char(kEsc); Char(kEsc); break;
    case State::Utf8: BrokenCharacter(); break;
    default: break;  // an unfinished sequence means nothing
  }
  state_ = State::Ground;
}

void KeyDecoder::Ground(uint8_t b) {
  if (b == kEsc) {
    state_ = State::Escape;
  } else if (b == 0x7F || b == 0x08) {
    Char(key::Backspace);
  } else if (b == 0x0D || b == 0x0A) {
    Char(key::Enter);
  } else if (b == 0x00) {
    // Ctrl+Space: a lone 0 would be taken for the start of a scan code.
  } else if (b < 0x80) {
    Char(b);
  } else {
    utf8Discard_ = false;
    Utf8Byte(b);
  }
}

void KeyDecoder::EscapeByte(uint8_t b) {
  const bool doubled = state_ == State::EscapeEscape;
  if (b == '[' || b == 'O') {
    // ESC ESC [ is how some terminals send a key with Alt: the key counts as itself.
    StartSequence(b == '[' ? State::Csi : State::Ss3);
    return;
  }
  if (doubled) {
    // The first ESC was the ESC key; the second starts over with this byte.
    Char(kEsc);
    state_ = State::Escape;
    EscapeByte(b);
    return;
  }
  state_ = State::Ground;
  switch (b) {
    case kEsc: state_ = State::EscapeEscape; return;
    case '7': Scan(scan::F7); return;
    case '8': Scan(scan::F8); return;
    case '9': Scan(scan::F9); return;
    case '0': Scan(scan::F10); return;
    default: break;
  }
  if (b >= 0x80) {
    // Alt with a non-ASCII character: swallow the whole character.
    utf8Discard_ = true;
    Utf8Byte(b);
  }
  // Alt with any other key means nothing here.
}

void KeyDecoder::SequenceByte(uint8_t b) {
  if (state_ == State::LinuxFunction) {
    // ESC [ [ A .. E: the linux console's F1 to F5.
    state_ = State::Ground;
    if (b < 0x20 || b >= 0x7F) Ground(b);
    return;
  }
  if (b < 0x20 || b >= 0x7F) {
    // Not part of any sequence: the sequence is broken off and the byte counts alone.
    state_ = State::Ground;
    Ground(b);
    return;
  }
  if (state_ == State::Csi && b == '[' && params_.empty()) {
    state_ = State::LinuxFunction;
    return;
  }
  if (b == '$' && state_ == State::Csi && !params_.empty() &&
      params_.find_first_not_of("0123456789") == std::string::npos) {
    // rxvt ends a key with Shift by $ (ESC [ 7 $), where others have an intermediate byte.
    state_ = State::Ground;
    if (!overlong_) FinishCsi(b);
    return;
  }
  if (b >= 0x20 && b <= 0x3F) {  // parameter and intermediate bytes
    if (params_.size() < kLongestParams) params_.push_back(static_cast<char>(b));
    else overlong_ = true;
    return;
  }
  const State s = state_;
  state_ = State::Ground;
  if (overlong_) return;
  if (s == State::Csi) FinishCsi(b); else FinishSs3(b);
}

void KeyDecoder::FinishCsi(uint8_t final) {
  for (char c : params_) {
    // Private markers (<, =, >, ?) and intermediates mark reports, not keys.
    if (!(c == ';' || c == ':' || (c >= '0' && c <= '9'))) return;
  }
  const std::vector<int> n = Numbers(params_);
  if (const uint8_t k = LetterKey(final)) {
    Scan(k);
    return;
  }
  bool shift;
  switch (final) {
    case '~': shift = n.size() > 1 && n[1] >= 2 && ((n[1] - 1) & 1); break;
    case '$': case '@': shift = true; break;   // rxvt: Shift, Ctrl+Shift
    case '^': shift = false; break;            // rxvt: Ctrl
    default: return;                           // F1-F4 with modifiers, back-tab, ...
  }
  switch (n[0]) {
    case 1: case 7: Scan(scan::Home); break;
    case 2: Scan(scan::Ins); break;
    case 3: Scan(scan::Del); break;
    case 4: case 8: Scan(scan::End); break;
    case 5: Scan(scan::PgUp); break;
    case 6: Scan(scan::PgDn); break;
    case 18: Scan(shift ? scan::ShiftF7 : scan::F7); break;
    case 19: case 32: Scan(scan::F8); break;
    case 20: case 33: Scan(scan::F9); break;
    case 21: case 34: Scan(scan::F10); break;
    case 31: Scan(scan::ShiftF7); break;  // Shift+F7 on rxvt and the linux console
    default: break;
  }
}

void KeyDecoder::FinishSs3(uint8_t final) {
  if (const uint8_t k = LetterKey(final)) {
    Scan(k);
    return;
  }
  if (final == 'M') {
    Char(key::Enter);  // keypad ENTER
  } else if (final >= 'j' && final <= 'y') {
    Char(static_cast<uint8_t>("*+,-./0123456789"[final - 'j']));  // keypad in application mode
  } else if (final == 'X') {
    Char('=');
  }
}

void KeyDecoder::Utf8Byte(uint8_t b) {
  if (state_ != State::Utf8) {
    if (b >= 0xC2 && b <= 0xDF) {
      utf8Value_ = b & 0x1F;
      utf8Left_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      utf8Value_ = b & 0x0F;
      utf8Left_ = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      utf8Value_ = b & 0x07;
      utf8Left_ = 3;
    } else {
      state_ = State::Ground;  // a stray continuation byte or an invalid lead
      BrokenCharacter();
      return;
    }
    utf8Length_ = utf8Left_ + 1;
    state_ = State::Utf8;
    return;
  }
  if ((b & 0xC0) != 0x80) {
    // The character broke off: it shows as the placeholder, and this byte counts afresh.
    state_ = State::Ground;
    BrokenCharacter();
    Ground(b);
    return;
  }
  utf8Value_ = (utf8Value_ << 6) | (b & 0x3F);
  if (--utf8Left_ == 0) {
    state_ = State::Ground;
    FinishUtf8();
  }
}

void KeyDecoder::BrokenCharacter() {
  if (!utf8Discard_) Char(kPlaceholder);
}

void KeyDecoder::FinishUtf8() {
  if (utf8Discard_) return;
  const char32_t cp = utf8Value_;
  const char32_t least = utf8Length_ == 2 ? 0x80 : utf8Length_ == 3 ? 0x800 : 0x10000;
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    Char(kPlaceholder);
    return;
  }
  if (IsCombiningMark(cp)) {
    // The mark joins the letter before it while that still waits to be taken; else
    // the letter stands alone.
    uint8_t composed = 0;
    if (lastIsChar_ && !keys_.empty() && ComposeWithMark(keys_.back(), cp, composed)) keys_.back() = composed;
    lastIsChar_ = false;
    return;
  }
  // A stand-in of several characters arrives as that many keys.
  std::string text;
  AppendCp437(text, cp);
  for (char c : text) {
    const auto b = static_cast<uint8_t>(c);
    Char(IsKeyControl(b) ? static_cast<uint8_t>(kPlaceholder) : b);
  }
}

}  // namespace vorn
