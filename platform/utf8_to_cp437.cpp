#include "platform/utf8_to_cp437.h"

#include <algorithm>
#include <iterator>

#include "platform/cp437.h"

namespace vorn {
namespace {

// Sorted by code point; the test checks the order, which the lookup relies on.
constexpr StandIn kStandIns[] = {
    // Latin-1: a blank for the no-break space, plain forms of signs and of the
    // letters code page 437 lacks.
    {0x00A0, " "}, {0x00A6, "|"}, {0x00A8, "\""}, {0x00A9, "(c)"}, {0x00AD, ""},
    {0x00AE, "(R)"}, {0x00AF, "-"}, {0x00B3, "3"}, {0x00B4, "'"}, {0x00B8, ","}, {0x00B9, "1"},
    {0x00BE, "3/4"}, {0x00C0, "A"}, {0x00C1, "A"}, {0x00C2, "A"}, {0x00C3, "A"}, {0x00C8, "E"},
    {0x00CA, "E"}, {0x00CB, "E"}, {0x00CC, "I"}, {0x00CD, "I"}, {0x00CE, "I"}, {0x00CF, "I"},
    {0x00D0, "D"}, {0x00D2, "O"}, {0x00D3, "O"}, {0x00D4, "O"}, {0x00D5, "O"}, {0x00D7, "x"},
    {0x00D8, "O"}, {0x00D9, "U"}, {0x00DA, "U"}, {0x00DB, "U"}, {0x00DD, "Y"}, {0x00DE, "TH"},
    {0x00E3, "a"}, {0x00F0, "d"}, {0x00F5, "o"}, {0x00F8, "o"}, {0x00FD, "y"}, {0x00FE, "th"},
    // Latin Extended-A: the letter without its mark.
    {0x0100, "A"}, {0x0101, "a"}, {0x0102, "A"}, {0x0103, "a"}, {0x0104, "A"}, {0x0105, "a"},
    {0x0106, "C"}, {0x0107, "c"}, {0x0108, "C"}, {0x0109, "c"}, {0x010A, "C"}, {0x010B, "c"},
    {0x010C, "C"}, {0x010D, "c"}, {0x010E, "D"}, {0x010F, "d"}, {0x0110, "D"}, {0x0111, "d"},
    {0x0112, "E"}, {0x0113, "e"}, {0x0114, "E"}, {0x0115, "e"}, {0x0116, "E"}, {0x0117, "e"},
    {0x0118, "E"}, {0x0119, "e"}, {0x011A, "E"}, {0x011B, "e"}, {0x011C, "G"}, {0x011D, "g"},
    {0x011E, "G"}, {0x011F, "g"}, {0x0120, "G"}, {0x0121, "g"}, {0x0122, "G"}, {0x0123, "g"},
    {0x0124, "H"}, {0x0125, "h"}, {0x0126, "H"}, {0x0127, "h"}, {0x0128, "I"}, {0x0129, "i"},
    {0x012A, "I"}, {0x012B, "i"}, {0x012C, "I"}, {0x012D, "i"}, {0x012E, "I"}, {0x012F, "i"},
    {0x0130, "I"}, {0x0131, "i"}, {0x0132, "IJ"}, {0x0133, "ij"}, {0x0134, "J"}, {0x0135, "j"},
    {0x0136, "K"}, {0x0137, "k"}, {0x0138, "k"}, {0x0139, "L"}, {0x013A, "l"}, {0x013B, "L"},
    {0x013C, "l"}, {0x013D, "L"}, {0x013E, "l"}, {0x013F, "L"}, {0x0140, "l"}, {0x0141, "L"},
    {0x0142, "l"}, {0x0143, "N"}, {0x0144, "n"}, {0x0145, "N"}, {0x0146, "n"}, {0x0147, "N"},
    {0x0148, "n"}, {0x0149, "'n"}, {0x014A, "N"}, {0x014B, "n"}, {0x014C, "O"}, {0x014D, "o"},
    {0x014E, "O"}, {0x014F, "o"}, {0x0150, "O"}, {0x0151, "o"}, {0x0152, "OE"}, {0x0153, "oe"},
    {0x0154, "R"}, {0x0155, "r"}, {0x0156, "R"}, {0x0157, "r"}, {0x0158, "R"}, {0x0159, "r"},
    {0x015A, "S"}, {0x015B, "s"}, {0x015C, "S"}, {0x015D, "s"}, {0x015E, "S"}, {0x015F, "s"},
    {0x0160, "S"}, {0x0161, "s"}, {0x0162, "T"}, {0x0163, "t"}, {0x0164, "T"}, {0x0165, "t"},
    {0x0166, "T"}, {0x0167, "t"}, {0x0168, "U"}, {0x0169, "u"}, {0x016A, "U"}, {0x016B, "u"},
    {0x016C, "U"}, {0x016D, "u"}, {0x016E, "U"}, {0x016F, "u"}, {0x0170, "U"}, {0x0171, "u"},
    {0x0172, "U"}, {0x0173, "u"}, {0x0174, "W"}, {0x0175, "w"}, {0x0176, "Y"}, {0x0177, "y"},
    {0x0178, "Y"}, {0x0179, "Z"}, {0x017A, "z"}, {0x017B, "Z"}, {0x017C, "z"}, {0x017D, "Z"},
    {0x017E, "z"}, {0x017F, "s"},
    // Latin Extended-B: pinyin vowels, Romanian comma below.
    {0x01CD, "A"}, {0x01CE, "a"}, {0x01CF, "I"}, {0x01D0, "i"}, {0x01D1, "O"}, {0x01D2, "o"},
    {0x01D3, "U"}, {0x01D4, "u"}, {0x01D5, "U"}, {0x01D6, "u"}, {0x01D7, "U"}, {0x01D8, "u"},
    {0x01D9, "U"}, {0x01DA, "u"}, {0x01DB, "U"}, {0x01DC, "u"}, {0x0218, "S"}, {0x0219, "s"},
    {0x021A, "T"}, {0x021B, "t"},
    // Spacing modifier letters that stand for quotes and accents.
    {0x02B9, "'"}, {0x02BA, "\""}, {0x02BB, "'"}, {0x02BC, "'"}, {0x02C6, "^"}, {0x02C8, "'"},
    {0x02CA, "'"}, {0x02CB, "`"}, {0x02DC, "~"},
    // Invisible: the combining grapheme joiner, the Arabic letter mark.
    {0x034F, ""}, {0x061C, ""},
    // The Ogham space, the Mongolian vowel separator (invisible); general punctuation:
    // blanks, invisible formatting, dashes, quotes, dots.
    {0x1680, " "}, {0x180E, ""}, {0x2000, " "}, {0x2001, " "}, {0x2002, " "}, {0x2003, " "}, {0x2004, " "},
    {0x2005, " "}, {0x2006, " "}, {0x2007, " "}, {0x2008, " "}, {0x2009, " "}, {0x200A, " "},
    {0x200B, ""}, {0x200C, ""}, {0x200D, ""}, {0x200E, ""}, {0x200F, ""}, {0x2010, "-"},
    {0x2011, "-"}, {0x2012, "-"}, {0x2013, "-"}, {0x2014, "-"}, {0x2015, "-"}, {0x2016, "||"},
    {0x2017, "_"}, {0x2018, "'"}, {0x2019, "'"}, {0x201A, ","}, {0x201B, "'"}, {0x201C, "\""},
    {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""}, {0x2020, "+"}, {0x2021, "+"},
    {0x2022, "\xF9"},  // bullet: the bullet operator, since 07h rings in plain output
    {0x2023, ">"}, {0x2024, "."}, {0x2025, ".."}, {0x2026, "..."}, {0x2027, "\xFA"}, {0x2028, " "},
    {0x2029, " "}, {0x202A, ""}, {0x202B, ""}, {0x202C, ""}, {0x202D, ""}, {0x202E, ""},
    {0x202F, " "}, {0x2030, "o/oo"}, {0x2032, "'"}, {0x2033, "\""}, {0x2035, "`"}, {0x2039, "<"},
    {0x203A, ">"}, {0x2043, "-"}, {0x2044, "/"}, {0x205F, " "}, {0x2060, ""}, {0x2061, ""},
    {0x2062, ""}, {0x2063, ""}, {0x2064, ""}, {0x2066, ""}, {0x2067, ""}, {0x2068, ""},
    {0x2069, ""}, {0x206A, ""}, {0x206B, ""}, {0x206C, ""}, {0x206D, ""}, {0x206E, ""},
    {0x206F, ""},
    // Superscript and subscript digits.
    {0x2070, "0"}, {0x2074, "4"}, {0x2075, "5"}, {0x2076, "6"}, {0x2077, "7"}, {0x2078, "8"},
    {0x2079, "9"}, {0x2080, "0"}, {0x2081, "1"}, {0x2082, "2"}, {0x2083, "3"}, {0x2084, "4"},
    {0x2085, "5"}, {0x2086, "6"}, {0x2087, "7"}, {0x2088, "8"}, {0x2089, "9"},
    // Currency.
    {0x20A4, "\x9C"}, {0x20AC, "EUR"}, {0x20B9, "Rs"}, {0x20BD, "RUB"},
    // Letterlike symbols and number forms.
    {0x2103, "\xF8" "C"}, {0x2109, "\xF8" "F"}, {0x2113, "l"}, {0x2116, "No"}, {0x2117, "(P)"},
    {0x2122, "TM"}, {0x2153, "1/3"}, {0x2154, "2/3"},
    // Arrows: the left and right ones are ESC and the end-of-file mark as bytes.
    {0x2190, "<-"}, {0x2192, "->"}, {0x21D0, "<="}, {0x21D2, "=>"}, {0x21D4, "<=>"},
    // Mathematics.
    {0x2212, "-"}, {0x2215, "/"}, {0x2217, "*"}, {0x2260, "!="},
    // Heavy and rounded box drawing: the light lines.
    {0x2501, "\xC4"}, {0x2503, "\xB3"}, {0x2504, "\xC4"}, {0x2505, "\xC4"}, {0x2506, "\xB3"},
    {0x2507, "\xB3"}, {0x2508, "\xC4"}, {0x2509, "\xC4"}, {0x250A, "\xB3"}, {0x250B, "\xB3"},
    {0x250F, "\xDA"}, {0x2513, "\xBF"}, {0x2517, "\xC0"}, {0x251B, "\xD9"}, {0x2523, "\xC3"},
    {0x252B, "\xB4"}, {0x2533, "\xC2"}, {0x253B, "\xC1"}, {0x254B, "\xC5"}, {0x254C, "\xC4"},
    {0x254D, "\xC4"}, {0x254E, "\xB3"}, {0x254F, "\xB3"}, {0x256D, "\xDA"}, {0x256E, "\xBF"},
    {0x256F, "\xD9"}, {0x2570, "\xC0"},
    // Geometric shapes: bullets and squares; the pictures of BACKSPACE, TAB and the
    // line feed.
    {0x25AA, "\xFE"}, {0x25AB, "\xFE"}, {0x25CB, "o"}, {0x25CF, "\xF9"}, {0x25D8, "?"}, {0x25D9, "?"},
    {0x25E6, "o"}, {0x25FC, "\xFE"}, {0x25FE, "\xFE"},
    // Stars, the pictures of Ctrl+K and ENTER, check marks and crosses.
    {0x2605, "*"}, {0x2606, "*"}, {0x2642, "?"}, {0x266A, "?"}, {0x2713, "\xFB"}, {0x2714, "\xFB"},
    {0x2717, "x"}, {0x2718, "x"},
    // CJK blank.
    {0x3000, " "},
    // Latin ligatures.
    {0xFB00, "ff"}, {0xFB01, "fi"}, {0xFB02, "fl"}, {0xFB03, "ffi"}, {0xFB04, "ffl"}, {0xFB05, "st"},
    {0xFB06, "st"},
    // The byte order mark, and the replacement character.
    {0xFEFF, ""}, {0xFFFD, "?"},
};

// Letters of code page 437 that a letter and a combining mark make.
struct Composition {
  uint8_t letter;
  char32_t mark;
  uint8_t composed;
};
constexpr char32_t kGrave = 0x0300, kAcute = 0x0301, kCircumflex = 0x0302, kTilde = 0x0303;
constexpr char32_t kDiaeresis = 0x0308, kRing = 0x030A, kCedilla = 0x0327;
constexpr Composition kCompositions[] = {
    {'C', kCedilla, 0x80},    {'u', kDiaeresis, 0x81},  {'e', kAcute, 0x82},      {'a', kCircumflex, 0x83},
    {'a', kDiaeresis, 0x84},  {'a', kGrave, 0x85},      {'a', kRing, 0x86},       {'c', kCedilla, 0x87},
    {'e', kCircumflex, 0x88}, {'e', kDiaeresis, 0x89},  {'e', kGrave, 0x8A},      {'i', kDiaeresis, 0x8B},
    {'i', kCircumflex, 0x8C}, {'i', kGrave, 0x8D},      {'A', kDiaeresis, 0x8E},  {'A', kRing, 0x8F},
    {'E', kAcute, 0x90},      {'o', kCircumflex, 0x93}, {'o', kDiaeresis, 0x94},  {'o', kGrave, 0x95},
    {'u', kCircumflex, 0x96}, {'u', kGrave, 0x97},      {'y', kDiaeresis, 0x98},  {'O', kDiaeresis, 0x99},
    {'U', kDiaeresis, 0x9A},  {'a', kAcute, 0xA0},      {'i', kAcute, 0xA1},      {'o', kAcute, 0xA2},
    {'u', kAcute, 0xA3},      {'n', kTilde, 0xA4},      {'N', kTilde, 0xA5},
};

const StandIn* FindStandIn(char32_t codePoint) {
  const StandIn* end = std::end(kStandIns);
  const StandIn* it = std::lower_bound(std::begin(kStandIns), end, codePoint,
                                       [](const StandIn& s, char32_t cp) { return s.codePoint < cp; });
  return it != end && it->codePoint == codePoint ? it : nullptr;
}

// Invisible characters listed as ranges rather than one by one.
bool InvisibleRange(char32_t cp) {
  return (cp >= 0xFE00 && cp <= 0xFE0F) ||    // variation selectors
         (cp >= 0xE0000 && cp <= 0xE007F) ||  // tags
         (cp >= 0xE0100 && cp <= 0xE01EF);    // variation selectors supplement
}

// The length of the well-formed UTF-8 character at `at` and its code point; 0 when
// the bytes there are not one.
size_t DecodeOne(std::string_view bytes, size_t at, char32_t& cp) {
  const auto lead = static_cast<uint8_t>(bytes[at]);
  size_t length;
  char32_t least;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, least = 0x80, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, least = 0x800, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, least = 0x10000, cp = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<uint8_t>(bytes[at + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// Appends code page 437 text with every line end made CR LF.
void AppendWithLineEnds(std::string& out, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace

std::span<const StandIn> StandInTable() { return kStandIns; }

bool IsCombiningMark(char32_t codePoint) { return codePoint >= 0x0300 && codePoint <= 0x036F; }

bool ComposeWithMark(uint8_t letter, char32_t mark, uint8_t& composed) {
  for (const Composition& c : kCompositions) {
    if (c.letter == letter && c.mark == mark) {
      composed = c.composed;
      return true;
    }
  }
  return false;
}

void AppendCp437(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
    return;
  }
  if (const StandIn* s = FindStandIn(codePoint)) {
    out += s->bytes;
    return;
  }
  uint8_t byte = 0;
  if (Cp437FromUnicode(codePoint, byte)) {
    out.push_back(static_cast<char>(byte));
  } else if (codePoint >= 0xFF01 && codePoint <= 0xFF5E) {
    out.push_back(static_cast<char>(codePoint - 0xFF01 + 0x21));  // fullwidth forms of ASCII
  } else if (!IsCombiningMark(codePoint) && !InvisibleRange(codePoint)) {
    out.push_back(kPlaceholder);
  }
}

bool IsUtf8(std::string_view bytes) {
  char32_t cp = 0;
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = DecodeOne(bytes, at, cp);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string TextToCp437(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 16);
  if (!IsUtf8(bytes)) {
    AppendWithLineEnds(out, bytes);
    return out;
  }
  std::string text;
  text.reserve(bytes.size());
  bool afterLetter = false;  // the last byte of `text` is a letter a mark may sit on
  char32_t cp = 0;
  for (size_t at = 0; at < bytes.size();) {
    at += DecodeOne(bytes, at, cp);
    if (IsCombiningMark(cp)) {
      uint8_t composed = 0;
      if (afterLetter && ComposeWithMark(static_cast<uint8_t>(text.back()), cp, composed)) text.back() = static_cast<char>(composed);
      afterLetter = false;
      continue;
    }
    AppendCp437(text, cp);
    afterLetter = cp < 0x80;
  }
  AppendWithLineEnds(out, text);
  return out;
}

}  // namespace vorn
