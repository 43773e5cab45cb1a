// Unicode text into the PC character set (code page 437), for typed and pasted keys
// and for text files read into announcements. Every character gets a form:
//   1. the byte whose glyph it is (é 82h, ╔ C9h), unless the stand-in table below
//      says otherwise;
//   2. else its stand-in from the table, one or more bytes (’ ', – -, … ..., € EUR,
//      Č C, ﬁ fi), or nothing for the invisible formatting characters (zero-width
//      space, byte order mark, soft hyphen, variation selectors), which show nothing
//      anywhere;
//   3. else the placeholder ?.
// The table also overrides a few glyphs of control bytes that must not arrive in a
// text as control bytes: ◘ ○ ◙ ♂ ♪ → ← (keys, line ends, the end-of-file mark) and •
// (07h rings the bell in plain output); no-break space becomes a blank. A character
// of 80h or above thus never turns into 00h, 07h to 0Dh, 1Ah or 1Bh.
//
// The table is ours rather than iconv's //TRANSLIT: it gives the same bytes on every
// machine and under every locale (iconv's stand-ins depend on LC_CTYPE and the C
// library's version), and a test pins it.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vorn {

// What a character without a stand-in becomes.
inline constexpr char kPlaceholder = '?';

struct StandIn {
  char32_t codePoint;
  const char* bytes;  // code page 437 bytes; empty: the character shows nothing
};

// The stand-in table, sorted by code point. Ranges handled alike (fullwidth forms,
// variation selectors, tags) are not listed; see AppendCp437.
std::span<const StandIn> StandInTable();

// Appends the code page 437 form of one character. ASCII stays as it is. A combining
// mark on its own gives nothing (see ComposeWithMark).
void AppendCp437(std::string& out, char32_t codePoint);

// Combining diacritical marks (U+0300 to U+036F) follow the letter they sit on.
bool IsCombiningMark(char32_t codePoint);
// A letter byte with a combining mark as the one byte of code page 437 that shows
// both (e + U+0301 is é, 82h); false when the set has no such letter, and the
// letter then stands alone as the closest there is.
bool ComposeWithMark(uint8_t letter, char32_t mark, uint8_t& composed);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF, no character cut off at the end).
bool IsUtf8(std::string_view bytes);

// A text file's bytes as code page 437 text. Well-formed UTF-8 is converted character
// by character as above, with combining marks composed where the set allows; any
// other file is taken as code page 437 bytes already. In both, every line end
// becomes CR LF: CR LF stays, a lone LF or a lone CR gains its partner.
std::string TextToCp437(std::string_view bytes);

}  // namespace vorn
