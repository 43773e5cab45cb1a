/*
 * XOR scrambling helpers, each restarting at the key's first character; an empty key leaves every
 * byte as it was. BuildScrambleKey returns the key compiled in from scramble_key.h.
 */
#include "store/scramble.h"

#include "scramble_key.h"

namespace vorn {

std::string BuildScrambleKey() { return VORN_SCRAMBLE_KEY; }

void ScrambleBytes(char* bytes, size_t count, std::string_view key) {
  if (key.empty()) return;
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(bytes[i] ^ key[i % key.size()]);
}

void ScrambleString(std::string& s, std::string_view key) { ScrambleBytes(s.data(), s.size(), key); }

std::string Scrambled(std::string s, std::string_view key) {
  ScrambleString(s, key);
  return s;
}

}  // namespace vorn
