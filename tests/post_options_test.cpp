// The command line of posting without the screen: every argument case answers with
// the options the Add form would have stored, or with its own refusal code.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/field_entry.h"
#include "desk/post_options.h"
#include "platform/cp437.h"

namespace vorn {
namespace {

// The weekday that DateToDayNumber also computes is thrown away, and the result of the call is not
// checked.
DayNumber Day(uint16_t month, uint16_t day, uint16_t year) {
  DayNumber number = 0;
  uint16_t weekday = 0;
  DateToDayNumber(month, day, year, number, weekday);
  return number;
}

// A stand-in for the program's text conversion: UTF-8 into code page 437 by glyph,
// LF into CR LF. Only the seam is under test here.
std::string StandInConversion(std::string_view input) {
  // Walks the input one UTF-8 sequence at a time. For example, "\xC3\xA9" gives cp = (0xC3 & 0x1F)
  // << 6 | (0xA9 & 0x3F) = 3 << 6 | 0x29 = 0xE9, and i moves on by 2.
  std::string out;
  for (size_t i = 0; i < input.size();) {
    const auto lead = static_cast<unsigned char>(input[i]);
    char32_t cp = lead;
    size_t length = 1;
    // A lead byte without enough bytes after it fails both size checks and is taken alone as cp =
    // lead.
    if (lead >= 0xC0 && lead < 0xE0 && i + 1 < input.size()) {
      cp = (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(input[i + 1]) & 0x3Fu);
      length = 2;
    } else if (lead >= 0xE0 && lead < 0xF0 && i + 2 < input.size()) {
      cp = (lead & 0x0Fu) << 12 | (static_cast<unsigned char>(input[i + 1]) & 0x3Fu) << 6 |
           (static_cast<unsigned char>(input[i + 2]) & 0x3Fu);
      length = 3;
    }
    // i moves on before the newline check, so the `continue` cannot loop on the same byte.
    i += length;
    uint8_t byte = '?';
    // LF grows to two bytes here, which is why 1000 lines of "abc\n" fill 5000 bytes after
    // conversion instead of 4000.
    if (cp == '\n') {
      out += "\r\n";
      continue;
    }
    // Below 0x80 the byte passes through unchanged. Otherwise '?' goes out unless Cp437FromUnicode
    // stores another byte.
    if (cp < 0x80) byte = static_cast<uint8_t>(cp);
    else Cp437FromUnicode(cp, byte);
    out.push_back(static_cast<char>(byte));
  }
  return out;
}

// Today is fixed at 3/6/2025 and the default last day at 3/13/2025, so every expected date in the
// tests below is stable.
PostInputs Inputs(std::vector<std::string> arguments, std::optional<std::string> environmentPassword = std::nullopt) {
  PostInputs inputs;
  inputs.Arguments = std::move(arguments);
  inputs.Today = Day(3, 6, 2025);
  inputs.DefaultLastDay = Day(3, 13, 2025);
  inputs.AccountName = "Ann Example";
  inputs.AccountPhone = "555-0101";
  inputs.EnvironmentPassword = std::move(environmentPassword);
  inputs.Convert = StandInConversion;
  return inputs;
}

// Missing fields take the defaults from Inputs, but an explicit empty --name or --phone is kept
// empty. Both "--opt value" and "--opt=value" are accepted, and "3/7/25" is written back as
// 3/7/2025.
TEST(PostOptions, GoodCommandLinesGiveTheFieldsOfTheForm) {
  const struct {
    std::vector<std::string> args;
    std::string title, first, last, name, phone;
  } cases[] = {
      {{"--title", "Lunch"}, "Lunch", "3/6/2025", "3/13/2025", "Ann Example", "555-0101"},
      {{"--title=Lunch", "--first=3/7/25", "--last", "2025-03-20", "--name", "Bob Jones", "--phone=123"},
       "Lunch", "3/7/2025", "3/20/2025", "Bob Jones", "123"},
      {{"--name", "", "--phone", "", "--title", "Lunch"}, "Lunch", "3/6/2025", "3/13/2025", "", ""},
      {{"--title", std::string(40, 'T')}, std::string(40, 'T'), "3/6/2025", "3/13/2025", "Ann Example", "555-0101"},
      // Forty characters that take two bytes each in UTF-8 are forty on the board.
      {{"--title", [] { std::string t; for (int i = 0; i < 40; ++i) t += "\xC3\xA9"; return t; }()},
       std::string(40, '\x82'), "3/6/2025", "3/13/2025", "Ann Example", "555-0101"},
      {{"--title", "Caf\xC3\xA9", "--name", std::string(30, 'n'), "--phone", "0123456789"}, "Caf\x82", "3/6/2025",
       "3/13/2025", std::string(30, 'n'), "0123456789"},
      // The first day may be the last.
      {{"--title", "One day", "--first", "3/13/2025"}, "One day", "3/13/2025", "3/13/2025", "Ann Example",
       "555-0101"},
      {{"--title", "-- dashes --"}, "-- dashes --", "3/6/2025", "3/13/2025", "Ann Example", "555-0101"},
  };
  for (const auto& c : cases) {
    PostOptions options;
    std::string message;
    ASSERT_EQ(ParsePostOptions(Inputs(c.args), options, message), kPostExitOk) << message;
    EXPECT_FALSE(options.HelpAsked);
    EXPECT_EQ(options.Title, c.title);
    EXPECT_EQ(options.FirstDayText, c.first);
    EXPECT_EQ(options.LastDayText, c.last);
    // The stored day numbers must agree with the stored text, so the text and the number cannot
    // drift apart.
    EXPECT_EQ(options.FirstDate.Number, ParsePostDate(c.first));
    EXPECT_EQ(options.LastDate.Number, ParsePostDate(c.last));
    EXPECT_EQ(options.FullName, c.name);
    EXPECT_EQ(options.Phone, c.phone);
    EXPECT_FALSE(options.PasswordGiven);
    // -1 means no --password-fd was given.
    EXPECT_EQ(options.PasswordDescriptor, -1);
  }
}

// Titles of blanks only count as no title. Limits are one past each accepted maximum: a
// 41-character title, a 31-character name and an 11-character phone. A password on the command
// line is refused, as are a repeated option, a value on --help and a descriptor of 0 or below.
// Options are read in order, so --bogus fails before --help is seen.
TEST(PostOptions, EachRefusalHasItsOwnCodeAndOneLineSaysWhy) {
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{}, kPostExitNoTitle},
      {{"--first", "3/7/2025"}, kPostExitNoTitle},
      {{"--title", "   "}, kPostExitNoTitle},
      {{"--title="}, kPostExitNoTitle},
      {{"--title", std::string(41, 'T')}, kPostExitTitleTooLong},
      {{"--title", "two\nlines"}, kPostExitBadOption},
      {{"--title", "bell\x07"}, kPostExitBadOption},
      {{"--title", "Lunch", "--name", std::string(31, 'n')}, kPostExitFieldTooLong},
      {{"--title", "Lunch", "--phone", "01234567890"}, kPostExitFieldTooLong},
      {{"--title", "Lunch", "--first", "3/20/2025"}, kPostExitBadDate},  // after the default last day
      {{"--title", "Lunch", "--first", "2025-03-09", "--last", "3/8/2025"}, kPostExitBadDate},
      {{"--titel", "Lunch"}, kPostExitBadOption},
      {{"Lunch"}, kPostExitBadOption},
      {{"-t", "Lunch"}, kPostExitBadOption},
      {{"--title", "Lunch", "--title", "Dinner"}, kPostExitBadOption},
      {{"--title", "Lunch", "--last"}, kPostExitBadOption},
      {{"--title", "Lunch", "--password", "secret"}, kPostExitBadOption},
      {{"--title", "Lunch", "--password=secret"}, kPostExitBadOption},
      {{"--help=yes"}, kPostExitBadOption},
      {{"--bogus", "--help"}, kPostExitBadOption},  // read in order
      {{"--title", "Lunch", "--password-fd", "0"}, kPostExitBadOption},
      {{"--title", "Lunch", "--password-fd", "three"}, kPostExitBadOption},
      {{"--title", "Lunch", "--password-fd", "-1"}, kPostExitBadOption},
  };
  for (const auto& c : cases) {
    PostOptions options;
    std::string message;
    // Each refusal must return its own code and a non-empty, single-line message.
    EXPECT_EQ(ParsePostOptions(Inputs(c.args), options, message), c.code)
        << (c.args.empty() ? std::string("(none)") : c.args[0] + " ...");
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// Two-digit years 80..99 are read as 19xx, and 00..79 (including one digit) as 20xx. Four-digit
// years before 1980 are refused, and so is 9999. ISO form needs two-digit month and day, while
// M/D/Y allows one or two digits.
TEST(PostOptions, DatesAreTakenAsTheFormWritesThemAndInIsoForm) {
  const struct {
    const char* text;
    const char* date;  // as the form writes it; empty for a refused date
  } cases[] = {
      {"3/6/2025", "3/6/2025"},    {"03/06/2025", "3/6/2025"}, {"3/6/25", "3/6/2025"},
      {"5/6/7", "5/6/2007"},       {"1/1/80", "1/1/1980"},     {"12/31/79", "12/31/2079"},
      {"12/31/99", "12/31/1999"},  {"2025-03-06", "3/6/2025"}, {"1980-01-01", "1/1/1980"},
      {"2/29/2024", "2/29/2024"},
      // The board's calendar has no 29 February 2000 but has one in 2100.
      {"2/29/2100", "2/29/2100"},  {"2/29/2000", ""},          {"2000-02-29", ""},
      {"2/30/2025", ""},           {"13/1/2025", ""},          {"0/1/2025", ""},
      {"1/0/2025", ""},            {"3/6", ""},                {"3/6/2025/1", ""},
      {"3-6-2025", ""},            {"2025-3-6", ""},           {"2025/03/06", ""},
      {"12/31/1979", ""},          {"1979-12-31", ""},         {"0099-01-01", ""},
      {"1/1/0099", ""},            {"3/6/125", ""},            {"3/6/+25", ""},
      {" 3/6/2025", ""},           {"3/6/2025 ", ""},          {"tomorrow", ""},
      {"", ""},                    {"1/1/9999", ""},           {"2025-03-06T10:00", ""},
  };
  for (const auto& c : cases) {
    const DayNumber day = ParsePostDate(c.text);
    // Day number 0 stands for a refused date.
    EXPECT_EQ(day == 0 ? std::string() : DayNumberToText(day), c.date) << c.text;

    PostOptions options;
    std::string message;
    // The same text is used for first and last, so the order check always passes and only the date
    // itself can be refused.
    const int code = ParsePostOptions(Inputs({"--title", "Lunch", "--first", c.text, "--last", c.text}), options,
                                      message);
    EXPECT_EQ(code, *c.date ? kPostExitOk : kPostExitBadDate) << c.text;
    if (code == kPostExitOk) {
      EXPECT_EQ(options.FirstDayText, c.date);
    }
  }
}

TEST(PostOptions, HelpIsAnsweredWithoutLookingFurther) {
  PostOptions options;
  std::string message;
  // --bogus after --help is never examined.
  EXPECT_EQ(ParsePostOptions(Inputs({"--help", "--bogus"}), options, message), kPostExitOk);
  EXPECT_TRUE(options.HelpAsked);
  // The same options object is reused here, and help still wins after a title has been read.
  EXPECT_EQ(ParsePostOptions(Inputs({"--title", "Lunch", "--help"}), options, message), kPostExitOk);
  EXPECT_TRUE(options.HelpAsked);
}

// An environment password is upper-cased and cut to eight characters: "Long password" becomes
// "LONG PAS". Control characters, invalid or overlong UTF-8, and characters the board cannot show
// are all refused.
TEST(PostOptions, PasswordComesFromTheEnvironmentOrADescriptorAsThePromptKeepsIt) {
  const struct {
    std::optional<std::string> environment;
    int code;
    bool given;
    const char* password;
  } cases[] = {
      {std::nullopt, kPostExitOk, false, ""},
      {"", kPostExitOk, false, ""},  // set but empty counts as none
      {"secret", kPostExitOk, true, "SECRET"},
      {"Long password", kPostExitOk, true, "LONG PAS"},  // the prompt takes eight characters
      {"p\xC3\xA4sswort", kPostExitOk, true, "P\x84SSWORT"},  // a typed ä is 84h on the board
      {"\xE2\x82\xACuro", kPostExitBadOption, false, ""},  // the board's characters have no euro sign
      {"tab\there", kPostExitBadOption, false, ""},
      {"line\n", kPostExitBadOption, false, ""},
      {"\xFF\xFE", kPostExitBadOption, false, ""},  // not UTF-8
      {"\xC0\xAF", kPostExitBadOption, false, ""},  // an overlong form
  };
  for (const auto& c : cases) {
    PostOptions options;
    std::string message;
    EXPECT_EQ(ParsePostOptions(Inputs({"--title", "Lunch"}, c.environment), options, message), c.code)
        << c.environment.value_or("(unset)");
    EXPECT_EQ(options.PasswordGiven, c.given) << c.environment.value_or("(unset)");
    if (c.code == kPostExitOk) {
      EXPECT_EQ(options.Password, c.password) << c.environment.value_or("(unset)");
    }
  }

  // A descriptor given on the command line wins over the environment.
  PostOptions options;
  std::string message;
  // The descriptor is only recorded at this point: PasswordGiven stays false until
  // TakeDescriptorPassword reads from it.
  ASSERT_EQ(ParsePostOptions(Inputs({"--title", "Lunch", "--password-fd", "7"}, "fromenv"), options, message),
            kPostExitOk);
  EXPECT_EQ(options.PasswordDescriptor, 7);
  EXPECT_FALSE(options.PasswordGiven);

  // Only the first line counts, and a CR before its LF is dropped. Input with no line end, or with
  // nothing at all, is still accepted.
  const struct {
    std::string bytes;
    int code;
    const char* password;
  } read[] = {
      {"secret\n", kPostExitOk, "SECRET"},
      {"secret\r\nnext line\n", kPostExitOk, "SECRET"},
      {"secret", kPostExitOk, "SECRET"},
      {"\n", kPostExitOk, ""},  // an empty line is the empty password
      {"", kPostExitOk, ""},
      {"se\x01" "cret\n", kPostExitBadOption, ""},
  };
  for (const auto& r : read) {
    // Each read starts from a copy of the descriptor state, so one case cannot leak into the next.
    PostOptions fromFd = options;
    EXPECT_EQ(TakeDescriptorPassword(r.bytes, fromFd, message), r.code) << r.bytes;
    // Refused input leaves PasswordGiven false and Password empty.
    EXPECT_EQ(fromFd.PasswordGiven, r.code == kPostExitOk) << r.bytes;
    EXPECT_EQ(fromFd.Password, r.password) << r.bytes;
  }
}

// If the prompt is not required, NoPasswordAsked comes back even when a password was given. If it
// is required, any given password, even an empty one, is taken, and none at all gives
// kPostExitNotAllowed with an empty password.
TEST(PostOptions, RecordPasswordFollowsTheRuleOfThePrompt) {
  PostOptions none, given;
  given.PasswordGiven = true;
  given.Password = "SECRET";
  PostOptions empty;
  empty.PasswordGiven = true;
  const struct {
    const PostOptions* options;
    bool required;
    int code;
    std::string password;
  } cases[] = {
      {&none, false, kPostExitOk, NoPasswordAsked},
      {&given, false, kPostExitOk, NoPasswordAsked},  // not asked: the form takes none either
      {&given, true, kPostExitOk, "SECRET"},
      {&empty, true, kPostExitOk, ""},  // as ENTER on an empty prompt
      {&none, true, kPostExitNotAllowed, ""},
  };
  for (const auto& c : cases) {
    // "stale" must be overwritten in every case, including the refusal.
    std::string password = "stale", message;
    EXPECT_EQ(RecordPassword(*c.options, c.required, password, message), c.code);
    EXPECT_EQ(password, c.password);
    EXPECT_EQ(message.empty(), c.code == kPostExitOk);
  }
}

// The 4000-byte limit applies after conversion. For example, 1999 + 2 + 1999 = 4000 bytes fits,
// while 1000 × 5 = 5000 does not. A refusal leaves the text empty.
TEST(PostOptions, TextIsConvertedBeforeItIsMeasured) {
  const struct {
    std::string input;
    int code;
    size_t length;
  } cases[] = {
      {"", kPostExitOk, 0},
      {std::string(4000, 'x'), kPostExitOk, 4000},
      {std::string(4001, 'x'), kPostExitTextTooLong, 0},
      {std::string(1999, 'x') + "\n" + std::string(1999, 'y'), kPostExitOk, 4000},
      // A thousand lines of three letters fit with LF ends but not with CR LF.
      {[] { std::string t; for (int i = 0; i < 1000; ++i) t += "abc\n"; return t; }(), kPostExitTextTooLong, 0},
  };
  for (const auto& c : cases) {
    std::string text = "stale", message;
    EXPECT_EQ(PreparePostText(c.input, StandInConversion, text, message), c.code) << c.input.size();
    EXPECT_EQ(text.size(), c.length);
    EXPECT_EQ(message.empty(), c.code == kPostExitOk);
  }
  std::string text, message;
  ASSERT_EQ(PreparePostText("Caf\xC3\xA9\nOpen.\n", StandInConversion, text, message), kPostExitOk);
  EXPECT_EQ(text, "Caf\x82\r\nOpen.\r\n");
}

TEST(PostOptions, UsageListsEveryExitCodeOnce) {
  const std::string usage = PostUsage();
  std::set<int> codes;
  for (const PostExitCode& c : PostExitCodes()) {
    EXPECT_TRUE(codes.insert(c.Code).second) << c.Code;
    EXPECT_FALSE(c.Text.empty());
    EXPECT_EQ(c.Text.find('\n'), std::string_view::npos);
    EXPECT_EQ(PostExitText(c.Code), c.Text);
    // Each usage line is two blanks, the code padded to four characters, then its text.
    std::string line = std::to_string(c.Code);
    line.resize(4, ' ');
    EXPECT_NE(usage.find("\n  " + line + std::string(c.Text) + "\n"), std::string::npos) << c.Code;
  }
  // Eleven distinct codes, with kPostExitOk the smallest. Code 1 has no text, so it is not one of
  // them.
  EXPECT_EQ(codes.size(), 11u);
  EXPECT_EQ(*codes.begin(), kPostExitOk);
  EXPECT_TRUE(PostExitText(1).empty());
  for (const char* option : {"--title", "--first", "--last", "--name", "--phone", "--password-fd", "--help",
                             "VORNBRD_PASSWORD", "YYYY-MM-DD"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace vorn
