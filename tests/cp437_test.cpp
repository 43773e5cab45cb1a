/*
 * Checks the CP437 table between bytes and Unicode glyphs in both directions, and the UTF-8
 * conversion built on it.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace vorn {
namespace {

TEST(Cp437, GlyphsOfSampleBytes) {
  const struct {
    uint8_t byte;
    char32_t glyph;
  } kSamples[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x0D, U'♪'}, {0x1B, U'←'}, {0x1F, U'▼'},
      {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'},
      {0xB0, U'░'}, {0xB3, U'│'}, {0xBA, U'║'}, {0xBB, U'╗'}, {0xBC, U'╝'}, {0xC4, U'─'},
      {0xC8, U'╚'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xE6, U'µ'},
      {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  // Bytes 0x00 and 0x20 both give a space, while 0xFF gives a no-break space and so stays distinct
  // from 0x20.
  for (const auto& s : kSamples)
    EXPECT_EQ(Cp437Glyph(s.byte), s.glyph) << "byte " << std::hex << int(s.byte);
}

TEST(Cp437, EveryByteButNulHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  // The loop starts at 1 because byte 0 shares its glyph with 0x20. Every other byte must have a
  // glyph no other byte has, and that glyph must lead back to the same byte.
  for (int b = 1; b < 256; ++b) {
    const char32_t g = Cp437Glyph(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(g).second) << "glyph of byte " << b << " is shared";
    uint8_t back = 0;
    ASSERT_TRUE(Cp437FromUnicode(g, back)) << "byte " << b;
    EXPECT_EQ(back, b);
  }
}

TEST(Cp437, CodePointsOutsideTheSetHaveNoByte) {
  for (char32_t cp : {U'\0', U'€', U'ŝ', U'中', U'😀', U'\u2028'}) {
    // b starts non-zero, and only the false return is checked.
    uint8_t b = 0x55;
    EXPECT_FALSE(Cp437FromUnicode(cp, b)) << std::hex << static_cast<uint32_t>(cp);
  }
}

TEST(Cp437, LookAlikesLeadToTheGlyphTheyResemble) {
  uint8_t b = 0;
  // β and the ohm sign are extra code points that lead to existing bytes; β leads to the byte that
  // shows ß.
  ASSERT_TRUE(Cp437FromUnicode(U'β', b));
  EXPECT_EQ(b, 0xE1);
  ASSERT_TRUE(Cp437FromUnicode(U'Ω', b));  // ohm sign
  EXPECT_EQ(b, 0xEA);
}

TEST(Cp437, BytesBecomeUtf8ByTheirGlyphs) {
  EXPECT_EQ(Cp437ToUtf8("A\xc9\xcd\xbb\x01\x82"), "A╔═╗☺é");
  // Byte 0 becomes a space and 0xFF becomes U+00A0, which takes two UTF-8 bytes.
  EXPECT_EQ(Cp437ToUtf8(std::string("\0\xff", 2)), " \u00A0");
  EXPECT_EQ(Cp437ToUtf8(""), "");
}

TEST(Cp437, Utf8EncodingCoversAllLengths) {
  const struct {
    char32_t cp;
    const char* utf8;
  } kCases[] = {{U'A', "A"}, {U'é', "\xc3\xa9"}, {U'═', "\xe2\x95\x90"}, {U'😀', "\xf0\x9f\x98\x80"}};
  for (const auto& c : kCases) {
    std::string out;
    // There is one case for each UTF-8 length, from 1 to 4 bytes.
    AppendUtf8(out, c.cp);
    EXPECT_EQ(out, c.utf8);
  }
}

}  // namespace
}  // namespace vorn
