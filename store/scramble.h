// Scrambling of stored texts: each byte is XOR-ed with the key character at the
// same place (the key repeats every 113 characters), starting again at the key's
// first character for every text. The same call unscrambles.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vorn {

inline constexpr size_t kScrambleKeyLength = 113;

std::string BuildScrambleKey();  // the key the programs were built with
void ScrambleBytes(char* bytes, size_t count, std::string_view key);
void ScrambleString(std::string& s, std::string_view key);
std::string Scrambled(std::string s, std::string_view key);

}  // namespace vorn
