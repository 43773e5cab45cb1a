// Scrambling of stored texts: each byte is XOR-ed with the key character at the
// same place (the key repeats every 113 characters). The same call unscrambles.
#pragma once
#include <cstddef>
#include <string>

namespace vorn {

inline constexpr size_t kScrambleKeyLength = 113;

std::string BuildScrambleKey();  // the key the programs were built with
void ScrambleString(std::string& s);                 // with DeskState's ScrambleKey
void ScrambleBytes(char* bytes, size_t count);       // with DeskState's ScrambleKey
void ScrambleMessageText(int16_t count);             // bytes 1..count of the current MessageText

}  // namespace vorn
