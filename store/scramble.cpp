#include "store/scramble.h"

#include "desk/desk_state.h"
#include "scramble_key.h"

namespace vorn {

std::string BuildScrambleKey() { return VORN_SCRAMBLE_KEY; }

void ScrambleBytes(char* bytes, size_t count) {
  const std::string& key = Desk.ScrambleKey;
  if (key.empty()) return;
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
}

void ScrambleString(std::string& s) { ScrambleBytes(s.data(), s.size()); }

void ScrambleMessageText(int16_t count) {
  if (count <= 0) return;
  const size_t n = static_cast<size_t>(count) < Desk.Current.MessageText.size()
                       ? static_cast<size_t>(count)
                       : Desk.Current.MessageText.size();
  ScrambleBytes(Desk.Current.MessageText.data(), n);
}

}  // namespace vorn
