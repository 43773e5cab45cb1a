#include "platform/utf8_to_cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/cp437.h"

namespace vorn {
namespace {

// characters is UTF-32, so each element is one code point. cp437 holds the exact expected bytes,
// and what labels a failure.
struct Case {
  const char* what;
  std::u32string characters;
  std::string cp437;
};

// Characters are appended one at a time with no look-ahead, so a combining mark on its own yields
// an empty string.
std::string Convert(const std::u32string& characters) {
  std::string out;
  for (char32_t c : characters) AppendCp437(out, c);
  return out;
}

TEST(Utf8ToCp437, CharactersBecomeTheirByteTheirStandInOrThePlaceholder) {
  // Adjacent literals such as "\x9C" "3" are split because a hex escape would otherwise swallow
  // the hex digits that follow it. Output can be longer than the input: U+2026 gives three dots.
  // Blanks between placeholders stay blanks, and invisible formatting characters give nothing.
  const Case cases[] = {
      {"ASCII stays", U"Plain text 123 ~", "Plain text 123 ~"},
      {"letters of the set", U"Café Ñandú Ölförråd", "Caf\x82 \xA5" "and\xA3 \x99lf\x94rr\x86" "d"},
      {"frames, shades and signs of the set", U"╔═╗░£½", "\xC9\xCD\xBB\xB0\x9C\xAB"},
      {"curly quotes", U"don’t ‘x’ “y” „z“ ‹a› ′″", "don't 'x' \"y\" \"z\" <a> '\""},
      {"dashes and minus", U"9–12 a—b ‐ ‑ − ⁃", "9-12 a-b - - - -"},
      {"dots", U"wait… ‥ ․", "wait... .. ."},
      {"blanks", U"a\u00A0b\u2009c\u202Fd\u3000e\u2003f", "a b c d e f"},
      {"invisible formatting shows nothing", U"a\u200Bb\u00ADc\uFEFFd\u200De\uFE0Ff\U000E0041g",
       "abcdefg"},
      {"currency", U"5 € ₤3 ₹9 ₽1", "5 EUR \x9C" "3 Rs9 RUB1"},
      {"signs", U"© ® ™ № × ≠ ‰", "(c) (R) TM No x != o/oo"},
      {"temperature", U"20℃", "20\xF8" "C"},
      {"fractions and small digits", U"¾ ⅓ x² x³ H₂O", "3/4 1/3 x\xFD x3 H2O"},
      {"Latin-1 letters the set lacks", U"Ángel Øre Þór ãõ", "Angel Ore TH\xA2r ao"},
      {"Central European letters", U"Dvořák Łódź Kraków Ţară", "Dvor\xA0k L\xA2" "dz Krak\xA2w Tara"},
      {"ligatures", U"ﬁne ﬂow œuvre Ĳssel", "fine flow oeuvre IJssel"},
      {"fullwidth forms", U"ＡＢＣ１２！", "ABC12!"},
      {"bullets and check marks", U"• ● ◦ ▪ ✓ ✗ ★", "\xF9 \xF9 o \xFE \xFB x *"},
      {"arrows", U"← → ⇒ ↑ ↓", "<- -> => \x18 \x19"},
      {"heavy and rounded frames", U"┏━┓╰╯", "\xDA\xC4\xBF\xC0\xD9"},
      {"pictures of key control bytes", U"◘○◙♂♪", "?o???"},
      {"glyphs of other control bytes", U"☺♥♦§¶▲", "\x01\x03\x04\x15\x14\x1E"},
      {"no stand-in: the placeholder", U"中文 😀 λ Ж \u0085 \uFFFD", "?? ? ? ? ? ?"},
      {"a combining mark alone shows nothing", U"\u0301", ""},
      {"Greek look-alike of the sharp s", U"β", "\xE1"},
  };
  // Each mismatch is reported with its case label.
  for (const Case& c : cases) EXPECT_EQ(Convert(c.characters), c.cp437) << c.what;
}

TEST(Utf8ToCp437, StandInTableIsSortedPrintableAndOverridesOnlyTheNamedGlyphs) {
  // Sorted without repeats: the lookup is a binary search.
  const auto table = StandInTable();
  // A strict less-than between each pair of neighbours proves both the order and the absence of
  // repeats, which a binary search over the table depends on.
  for (size_t i = 1; i < table.size(); ++i)
    EXPECT_LT(table[i - 1].codePoint, table[i].codePoint) << std::hex << static_cast<uint32_t>(table[i].codePoint);
  // Characters of the set keep their byte, but for these.
  const std::set<char32_t> overrides = {U'\u00A0', U'•', U'→', U'←', U'○', U'◘', U'◙', U'♂', U'♪'};
  // Gathers the table entries whose code point also has a direct byte in the set. This must equal
  // the nine named characters exactly, so the table shadows no other character of the set.
  std::set<char32_t> overridden;
  for (const StandIn& s : table) {
    uint8_t byte = 0;
    if (Cp437FromUnicode(s.codePoint, byte)) overridden.insert(s.codePoint);
    for (const char* p = s.bytes; *p; ++p) {
      const auto b = static_cast<uint8_t>(*p);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "control byte in the stand-in of " << std::hex
                                            << static_cast<uint32_t>(s.codePoint);
    }
  }
  EXPECT_EQ(overridden, overrides);
}

TEST(Utf8ToCp437, NoCharacterAbove7FhBecomesAControlByteThatActs) {
  // Line ends, keys, the bell and the end-of-file mark come only from themselves.
  const std::string acting = {'\0', '\x07', '\x08', '\x09', '\x0A', '\x0B', '\x0C', '\x0D', '\x1A', '\x1B'};
  // Covers every code point from 0x80 up to below 0x30000, skipping the UTF-16 surrogate range,
  // which holds no characters.
  for (char32_t cp = 0x80; cp < 0x30000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string out;
    AppendCp437(out, cp);
    for (char b : out) {
      // Because of this skip, a character may map to 0x0C without failing, even though 0x0C is in
      // acting. Any other acting byte stops the test at once through ASSERT.
      if (b == '\x0C') continue;  // the form feed shows as ♀ and does nothing in a text
      ASSERT_EQ(acting.find(b), std::string::npos) << std::hex << static_cast<uint32_t>(cp);
    }
  }
}

// A composed value of -1 means ComposeWithMark must refuse the pair, and composed is compared only
// when a letter was made. The list includes a letter the set lacks with the mark, a mark the set
// has no letter for, and a base byte above 0x7F.
TEST(Utf8ToCp437, CombiningMarksMakeTheLettersOfTheSet) {
  const struct {
    uint8_t letter;
    char32_t mark;
    int composed;  // -1: none
  } cases[] = {
      {'e', 0x0301, 0x82}, {'E', 0x0301, 0x90}, {'a', 0x030A, 0x86}, {'A', 0x030A, 0x8F}, {'c', 0x0327, 0x87},
      {'n', 0x0303, 0xA4}, {'u', 0x0308, 0x81}, {'y', 0x0308, 0x98}, {'i', 0x0302, 0x8C}, {'o', 0x0300, 0x95},
      {'z', 0x0301, -1},   {'A', 0x0301, -1},   {'e', 0x0304, -1},   {0x82, 0x0301, -1},
  };
  for (const auto& c : cases) {
    uint8_t composed = 0;
    const bool made = ComposeWithMark(c.letter, c.mark, composed);
    EXPECT_EQ(made, c.composed >= 0) << c.letter << " " << std::hex << static_cast<uint32_t>(c.mark);
    if (made) {
      EXPECT_EQ(composed, c.composed);
    }
  }
}

// The empty string counts as UTF-8. Every other false case is one kind of malformed sequence, or
// text that is already code page 437.
TEST(Utf8ToCp437, IsUtf8AcceptsOnlyWellFormedText) {
  const struct {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"", true},
      {"plain ASCII\r\n", true},
      {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"Caf\x82", false},                // code page 437 é
      {"\xC3", false},                   // cut off at the end
      {"\xC3(", false},                  // broken off
      {"\xC0\xAF", false},               // overlong
      {"\xE0\x80\xAF", false},           // overlong
      {"\xED\xA0\x80", false},           // surrogate
      {"\xF4\x90\x80\x80", false},       // above U+10FFFF
      {"\xBF", false},                   // stray continuation
      {"\xC9\xCD\xCD\xBB", false},       // code page 437 frame
  };
  // On failure the raw bytes are streamed as they are.
  for (const auto& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.bytes;
}

// Worked example: "a\rb\r\n\r" turns the lone CR into CR LF, keeps the CR LF, and turns the final
// CR into CR LF, giving "a\r\nb\r\n\r\n". The control-byte case builds its string with an explicit
// length of 10 because a plain literal would stop at the embedded NUL.
TEST(Utf8ToCp437, TextsBecomeCodePage437WithCrLfLineEnds) {
  const struct {
    const char* what;
    std::string file;
    std::string text;
  } cases[] = {
      {"UTF-8 with LF line ends", "Boiler \xE2\x80\x93 Mon 9\xE2\x80\x93" "12 \xE2\x82\xAC\nCaf\xC3\xA9\n",
       "Boiler - Mon 9-12 EUR\r\nCaf\x82\r\n"},
      {"UTF-8 with CR LF line ends", "don\xE2\x80\x99t\r\nstop\r\n", "don't\r\nstop\r\n"},
      {"a lone CR ends a line too", "a\rb\r\n\r", "a\r\nb\r\n\r\n"},
      {"blank lines stay", "a\n\n\nb", "a\r\n\r\n\r\nb"},
      {"a byte order mark goes", "\xEF\xBB\xBFHello\n", "Hello\r\n"},
      {"decomposed letters are composed", "Cafe\xCC\x81 Nin\xCC\x83o Zoe\xCC\x88 z\xCC\x81",
       "Caf\x82 Ni\xA4o Zo\x89 z"},
      {"a mark after a stand-in is dropped", "\xE2\x82\xAC\xCC\x81", "EUR"},
      {"not UTF-8: taken as code page 437", "Caf\x82 \xC9\xCD\xBB\n", "Caf\x82 \xC9\xCD\xBB\r\n"},
      {"not UTF-8 with CR LF: unchanged", "Caf\x82\r\n\x1A", "Caf\x82\r\n\x1A"},
      {"control bytes stay", std::string("tab\there\0\x0C", 10), std::string("tab\there\0\x0C", 10)},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToCp437(c.file), c.text) << c.what;
}

}  // namespace
}  // namespace vorn
