/*
 * Checks the key decoder against a table of cases, each giving the raw bytes fed in and the key
 * codes expected out: a plain key is one byte, an extended key is a zero byte followed by its scan
 * code. Each case runs twice through the parameterized suite, once with all input fed whole and
 * once byte by byte, so the decoder must give the same keys however an escape sequence is split
 * across reads. Separate tests cover the escape delay (a lone ESC waits, Incomplete reports it,
 * Expire releases it), the round trip of every code page 437 glyph typed back as UTF-8, and
 * combining marks that join a letter still waiting to be taken.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "platform/console.h"
#include "platform/cp437.h"

namespace vorn {
namespace {

// The key codes as a string: a character byte, or "\0" and the scan code.
std::string Scan(uint8_t code) { return std::string(1, '\0') + static_cast<char>(code); }

// One table row: a description used in failure messages and test names, the bytes fed in, and the
// expected keys built the way Scan describes.
struct Case {
  const char* what;
  std::string input;
  std::string keys;
};

// gtest finds this overload by argument type when it prints a parameter, so a failure shows the
// short description instead of a dump of both byte strings.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// Feeds everything at once and lets the escape delay pass at the end.
std::string DecodeAll(const std::string& input) {
  KeyDecoder d;
  d.Feed(input);
  // Expire runs only after the whole input, so a trailing ESC or unfinished sequence is settled
  // before keys are read. Without it the "ESC alone" case would give nothing.
  d.Expire();
  // A scan key comes out as two takes, 0 and then the scan code, as the escape-delay test below
  // shows. Each take is narrowed to one char, so every code must fit in a byte.
  std::string out;
  while (d.HasKey()) out.push_back(static_cast<char>(d.TakeKey()));
  return out;
}

// Feeds the bytes one by one, as a slow line would deliver them (but each within
// the escape delay of the one before).
std::string DecodeByteByByte(const std::string& input) {
  KeyDecoder d;
  std::string out;
  for (char b : input) {
    // Keys are drained after every byte, so a key the decoder releases early is taken before later
    // bytes arrive. This is why the combining-mark test at the end gives different results for the
    // two feeders.
    d.Feed(static_cast<uint8_t>(b));
    while (d.HasKey()) out.push_back(static_cast<char>(d.TakeKey()));
  }
  // Between bytes there is no Expire, so each byte counts as arriving within the delay of the one
  // before. Only after the last byte does the delay run out.
  d.Expire();
  while (d.HasKey()) out.push_back(static_cast<char>(d.TakeKey()));
  return out;
}

// Shorthand for the ESC byte when building sequences.
const std::string E = "\x1b";

// The cases for swallowed keys append "x", so each shows that the whole sequence is consumed and
// the byte after it still comes through. The "lone CSI", "lone SS3" and "unfinished CSI" cases
// expect nothing at all, even after Expire.
const Case kCases[] = {
    // Characters
    {"plain letters", "aZ9 ~", "aZ9 ~"},
    {"DEL byte is BACKSPACE", "\x7f", "\x08"},
    {"BS byte is BACKSPACE", "\x08", "\x08"},
    {"CR is ENTER", "\r", "\r"},
    {"LF is ENTER", "\n", "\r"},
    {"TAB and Ctrl+K pass", "\t\x0b", "\t\x0b"},
    {"Ctrl+S and Ctrl+Q pass", "\x13\x11", "\x13\x11"},
    {"Ctrl+Space is dropped", std::string("a\0b", 3), "ab"},
    {"ESC alone", E, E},
    {"two ESC alone", E + E, E + E},
    {"three ESC alone", E + E + E, E + E + E},
    // Cursor keys
    {"UP csi", E + "[A", Scan(scan::Up)},
    {"UP ss3", E + "OA", Scan(scan::Up)},
    {"DOWN csi", E + "[B", Scan(scan::Down)},
    {"DOWN ss3", E + "OB", Scan(scan::Down)},
    {"RIGHT csi", E + "[C", Scan(scan::Right)},
    {"RIGHT ss3", E + "OC", Scan(scan::Right)},
    {"LEFT csi", E + "[D", Scan(scan::Left)},
    {"LEFT ss3", E + "OD", Scan(scan::Left)},
    {"Ctrl+UP is UP", E + "[1;5A", Scan(scan::Up)},
    {"Shift+LEFT is LEFT", E + "[1;2D", Scan(scan::Left)},
    {"Alt+DOWN old xterm", E + "[3B", Scan(scan::Down)},
    {"Ctrl+RIGHT ss3 params", E + "O5C", Scan(scan::Right)},
    {"rxvt Shift+UP", E + "[a", Scan(scan::Up)},
    {"rxvt Ctrl+DOWN", E + "Ob", Scan(scan::Down)},
    {"Alt+UP as ESC ESC [ A", E + E + "[A", Scan(scan::Up)},
    // HOME and END
    {"HOME 1~", E + "[1~", Scan(scan::Home)},
    {"HOME 7~", E + "[7~", Scan(scan::Home)},
    {"HOME csi H", E + "[H", Scan(scan::Home)},
    {"HOME ss3 H", E + "OH", Scan(scan::Home)},
    {"Ctrl+HOME", E + "[1;5H", Scan(scan::Home)},
    {"rxvt Shift+HOME", E + "[7$", Scan(scan::Home)},
    {"END 4~", E + "[4~", Scan(scan::End)},
    {"END 8~", E + "[8~", Scan(scan::End)},
    {"END csi F", E + "[F", Scan(scan::End)},
    {"END ss3 F", E + "OF", Scan(scan::End)},
    {"rxvt Ctrl+END", E + "[8^", Scan(scan::End)},
    // Editing and paging keys
    {"INS", E + "[2~", Scan(scan::Ins)},
    {"DEL", E + "[3~", Scan(scan::Del)},
    {"Shift+DEL is DEL", E + "[3;2~", Scan(scan::Del)},
    {"PGUP", E + "[5~", Scan(scan::PgUp)},
    {"PGDN", E + "[6~", Scan(scan::PgDn)},
    {"Ctrl+PGDN", E + "[6;5~", Scan(scan::PgDn)},
    // Function keys
    {"F7", E + "[18~", Scan(scan::F7)},
    {"F8", E + "[19~", Scan(scan::F8)},
    {"F9", E + "[20~", Scan(scan::F9)},
    {"F10", E + "[21~", Scan(scan::F10)},
    {"Ctrl+F7 is F7", E + "[18;5~", Scan(scan::F7)},
    {"Shift+F7 xterm", E + "[18;2~", Scan(scan::ShiftF7)},
    {"Ctrl+Shift+F7 xterm", E + "[18;6~", Scan(scan::ShiftF7)},
    {"Shift+F7 rxvt and linux", E + "[31~", Scan(scan::ShiftF7)},
    {"Shift+F7 rxvt dollar", E + "[18$", Scan(scan::ShiftF7)},
    {"Ctrl+Shift+F7 rxvt", E + "[31@", Scan(scan::ShiftF7)},
    {"Ctrl+F7 rxvt", E + "[18^", Scan(scan::F7)},
    {"Shift+F8 is F8", E + "[19;2~", Scan(scan::F8)},
    {"rxvt Shift+F8 is F8", E + "[32~", Scan(scan::F8)},
    {"rxvt Shift+F9 is F9", E + "[33~", Scan(scan::F9)},
    {"rxvt Shift+F10 is F10", E + "[34~", Scan(scan::F10)},
    {"Alt+7 is F7", E + "7", Scan(scan::F7)},
    {"Alt+8 is F8", E + "8", Scan(scan::F8)},
    {"Alt+9 is F9", E + "9", Scan(scan::F9)},
    {"Alt+0 is F10", E + "0", Scan(scan::F10)},
    {"ESC then Alt+0", E + E + "0", E + Scan(scan::F10)},
    // Keys the program has no use for are swallowed whole.
    {"F1 ss3", E + "OP" + "x", "x"},
    {"F5", E + "[15~" + "x", "x"},
    {"F11", E + "[23~" + "x", "x"},
    {"F12 with Shift", E + "[24;2~" + "x", "x"},
    {"linux F1", E + "[[A" + "x", "x"},
    {"linux F5", E + "[[E" + "x", "x"},
    {"back-tab", E + "[Z" + "x", "x"},
    {"keypad 5", E + "[E" + "x", "x"},
    {"Shift+F3 csi", E + "[1;2R" + "x", "x"},
    {"cursor report", E + "[12;40R" + "x", "x"},
    {"device attributes", E + "[?1;2c" + "x", "x"},
    {"mouse report", E + "[<0;10;5M" + "x", "x"},
    {"focus in", E + "[I" + "x", "x"},
    {"modifyOtherKeys", E + "[27;5;13~" + "x", "x"},
    {"unknown tilde key", E + "[99~" + "x", "x"},
    {"very long sequence", E + "[1;2;3;4;5;6;7;8;9;10;11;12~" + "x", "x"},
    {"Alt+letter", E + "x" + "y", "y"},
    {"Alt+1", E + "1" + "y", "y"},
    {"Alt+ENTER", E + "\r" + "y", "y"},
    {"Alt+BACKSPACE", E + "\x7f" + "y", "y"},
    {"Alt+e acute", E + "\xc3\xa9" + "y", "y"},
    {"lone CSI at the end", E + "[", ""},
    {"lone SS3 at the end", E + "O", ""},
    {"unfinished CSI", E + "[1;5", ""},
    // Broken sequences give up the bytes that cannot belong to them.
    {"ESC breaks a CSI", E + "[1" + E + "[B", Scan(scan::Down)},
    {"CR breaks a CSI", E + "[1\r", "\r"},
    {"ESC after SS3 linux", E + "[[" + E + "[A", Scan(scan::Up)},
    // Keypad in application mode
    {"keypad ENTER", E + "OM", "\r"},
    {"keypad digits", E + "Op" + E + "Oy" + E + "Ok", "09+"},
    // UTF-8
    {"e acute", "\xc3\xa9", "\x82"},
    {"A umlaut", "\xc3\x84", "\x8e"},
    {"pound sign", "\xc2\xa3", "\x9c"},
    {"double corner", "\xe2\x95\x94", "\xc9"},
    {"full block", "\xe2\x96\x88", "\xdb"},
    {"heart glyph", "\xe2\x99\xa5", "\x03"},
    {"house glyph", "\xe2\x8c\x82", "\x7f"},
    {"Greek beta as sharp s", "\xce\xb2", "\xe1"},
    // Characters outside code page 437: their stand-ins, several keys where the
    // stand-in has several characters, else the placeholder; never nothing.
    {"curly single quotes", "\xe2\x80\x98" "x" "\xe2\x80\x99", "'x'"},
    {"curly double quotes", "\xe2\x80\x9c" "x" "\xe2\x80\x9d", "\"x\""},
    {"en and em dash", "9\xe2\x80\x93" "12\xe2\x80\x94", "9-12-"},
    {"ellipsis", "\xe2\x80\xa6", "..."},
    {"no-break space is a blank", "\xc2\xa0", " "},
    {"euro sign", "5 \xe2\x82\xac", "5 EUR"},
    {"c with caron", "\xc4\x8d", "c"},
    {"fi ligature", "\xef\xac\x81", "fi"},
    {"fullwidth letter", "\xef\xbc\xa1", "A"},
    {"bullet is not a bell", "\xe2\x80\xa2", "\xf9"},
    {"zero-width space shows nothing", "a\xe2\x80\x8b" "b", "ab"},
    {"emoji", "\xf0\x9f\x98\x80" "a", "?a"},
    {"CJK", "\xe4\xb8\xad" "a", "?a"},
    {"left arrow glyph is not ESC", "\xe2\x86\x90" "a", "<-a"},
    {"right arrow glyph is not the end-of-file mark", "\xe2\x86\x92", "->"},
    {"note glyph is not ENTER", "\xe2\x99\xaa" "a", "?a"},
    {"inverse bullet is not BACKSPACE", "\xe2\x97\x98" "a", "?a"},
    {"circle is not TAB", "\xe2\x97\x8b" "a", "oa"},
    {"inverse circle is not a line feed", "\xe2\x97\x99" "a", "?a"},
    {"male sign is not Ctrl+K", "\xe2\x99\x82" "a", "?a"},
    // Malformed UTF-8 shows as placeholders too.
    {"overlong slash", "\xc0\xaf" "a", "??a"},
    {"overlong three bytes", "\xe0\x80\xaf" "a", "?a"},
    {"surrogate", "\xed\xa0\x80" "a", "?a"},
    {"stray continuation", "\x80\xbf" "a", "??a"},
    {"invalid lead", "\xff\xfe" "a", "??a"},
    {"broken character then letter", "\xc3" "a", "?a"},
    {"broken character then ESC key", "\xe2\x95" + E + "[A", "?" + Scan(scan::Up)},
    {"truncated at the end", "\xe2\x95", "?"},
    // Mixed streams
    {"typing with arrows", "ab" + E + "[Dc\x7f\r", "ab" + Scan(scan::Left) + "c\x08\r"},
    {"keys back to back", E + "[A" + E + "OB" + E + "[5~" + E + "9",
     Scan(scan::Up) + Scan(scan::Down) + Scan(scan::PgUp) + Scan(scan::F9)},
};

// GetParam hands each row of kCases to the two tests below.
class KeyDecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, GivesTheOldKeyCodes) {
  const Case& c = GetParam();
  // This is the path where all bytes arrive in one read. The description is streamed with the
  // failure so the broken row can be told apart.
  EXPECT_EQ(DecodeAll(c.input), c.keys) << c.what;
}

TEST_P(KeyDecoderTable, GivesTheSameKeysWhenBytesArriveOneByOne) {
  const Case& c = GetParam();
  // The expectation is the same as above but with bytes fed singly. A decoder that recognizes a
  // sequence only when it arrives in one chunk fails here and not above.
  EXPECT_EQ(DecodeByteByByte(c.input), c.keys) << c.what;
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  // gtest test names may hold only letters, digits and underscores, so every other character
  // becomes '_', e.g. "UP csi" gives "UP_csi". Descriptions must stay distinct after this mapping,
  // because gtest rejects duplicate names. The cast to unsigned char keeps isalnum defined for
  // bytes above 0x7F.
  for (const char* p = info.param.what; *p; ++p) name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
  return name;
}

// kCases is expanded into one instance of each TEST_P per row, named by CaseName and prefixed
// "Forms".
INSTANTIATE_TEST_SUITE_P(Forms, KeyDecoderTable, ::testing::ValuesIn(kCases), CaseName);

TEST(KeyDecoder, EscapeWaitsForWhatFollowsUntilExpired) {
  KeyDecoder d;
  d.Feed(0x1B);
  // After a lone ESC nothing is released yet. Incomplete stays true through '[', because either
  // byte may still begin a longer sequence.
  EXPECT_FALSE(d.HasKey());
  EXPECT_TRUE(d.Incomplete());
  d.Feed('[');
  EXPECT_TRUE(d.Incomplete());
  d.Feed('A');
  // 'A' completes the sequence with no Expire needed. The key then comes out as two takes: 0 and
  // then scan::Up.
  EXPECT_FALSE(d.Incomplete());
  EXPECT_EQ(d.TakeKey(), 0);
  EXPECT_EQ(d.TakeKey(), scan::Up);
  EXPECT_FALSE(d.HasKey());
}

TEST(KeyDecoder, DigitAfterTheEscapeDelayIsADigitNotAFunctionKey) {
  KeyDecoder d;
  d.Feed(0x1B);
  // Expire between ESC and '7' ends the wait, so ESC is a key of its own and '7' a plain digit. In
  // the table, "Alt+7 is F7" gives F7 only because '7' arrives within the delay.
  d.Expire();
  d.Feed('7');
  EXPECT_EQ(d.TakeKey(), 0x1B);
  EXPECT_EQ(d.TakeKey(), '7');
  EXPECT_FALSE(d.HasKey());
}

TEST(KeyDecoder, ExpireWithNothingWaitingGivesNoKey) {
  KeyDecoder d;
  d.Expire();
  EXPECT_FALSE(d.HasKey());
  // With nothing queued, TakeKey returns 0 here. Expire on plain letters only leaves them waiting;
  // KeysWaiting counts them as 2.
  EXPECT_EQ(d.TakeKey(), 0);
  d.Feed("ab");
  d.Expire();
  EXPECT_EQ(d.KeysWaiting(), 2u);
}

TEST(KeyDecoder, EveryGlyphTypedAsUtf8GivesItsByteUnlessItIsAControlKey) {
  // Whatever the screen shows can be typed back, except the pictures of the control
  // bytes that are keys of their own or would upset a text (BACKSPACE, TAB, line
  // feed, Ctrl+K, ENTER, ESC, the bell, the end-of-file mark), and the no-break space.
  const std::map<uint8_t, std::string> standIns = {
      {0x07, "\xf9"}, {0x08, "?"}, {0x09, "o"}, {0x0A, "?"}, {0x0B, "?"},
      {0x0D, "?"},    {0x1A, "->"}, {0x1B, "<-"}, {0xFF, " "},
  };
  // The loop starts at 1, so byte 0 is not checked; the table already drops a zero byte typed as
  // Ctrl+Space.
  for (int b = 1; b <= 0xFF; ++b) {
    // Bytes 0x20 to 0x7E are typed as themselves. Bytes below 0x20 and from 0x7F up go through
    // Cp437ToUtf8, e.g. 0x82 becomes the two UTF-8 bytes that the "e acute" row decodes back to
    // 0x82.
    const auto byte = static_cast<uint8_t>(b);
    // Control bytes would be sent as themselves; here they come as their pictures.
    const std::string typed = byte < 0x20 || byte >= 0x7F ? Cp437ToUtf8(std::string(1, static_cast<char>(b)))
                                                          : std::string(1, static_cast<char>(b));
    const auto s = standIns.find(byte);
    EXPECT_EQ(DecodeAll(typed), s != standIns.end() ? s->second : std::string(1, static_cast<char>(b)))
        << "byte " << std::hex << b;
  }
}

TEST(KeyDecoder, ACombiningMarkJoinsTheLetterStillWaitingElseTheLetterStandsAlone) {
  // DecodeAll takes nothing until all input is fed, so the 'e' is still queued when the mark
  // arrives and is replaced by 0x82. Each following pair of letter and mark works the same way.
  EXPECT_EQ(DecodeAll("Cafe\xcc\x81"), "Caf\x82");
  EXPECT_EQ(DecodeAll("N\xcc\x83" "a\xcc\x8a"), "\xa5\x86");
  EXPECT_EQ(DecodeAll("z\xcc\x81"), "z") << "no z with acute in the set";
  EXPECT_EQ(DecodeAll("e\xcc\x81\xcc\x81"), "\x82") << "one mark per letter";
  EXPECT_EQ(DecodeAll("\x1b[C\xcc\x81"), Scan(scan::Right)) << "a scan code is no letter";
  // Here the 'e' was taken before the mark came, so the mark cannot change it and is dropped.
  EXPECT_EQ(DecodeByteByByte("e\xcc\x81"), "e") << "the letter was taken before the mark came";
}

}  // namespace
}  // namespace vorn
