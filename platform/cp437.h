// The PC character set (code page 437) and Unicode: the glyph each of the 256 bytes
// shows on a PC screen, control bytes included, and the way back for typed text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// The glyph of a byte as the PC screen shows it (01h smiling face, CDh double
// horizontal line, ...). 00h shows as a blank.
char32_t Cp437Glyph(uint8_t byte);

// The byte whose glyph is `codePoint`, or false when code page 437 has none. A few
// look-alike code points lead to the same byte as the glyph they resemble (the Greek
// small beta to the sharp s, the ohm sign to capital omega, ...).
bool Cp437FromUnicode(char32_t codePoint, uint8_t& byte);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Code page 437 bytes as UTF-8 text, each byte by its glyph.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace vorn
