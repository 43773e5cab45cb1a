/*
 * Turns the arguments after POST into a checked PostOptions and sets a one-line message on each
 * refusal. ParsePostOptions first gathers raw option values into OptionValues through ValueSlot,
 * refusing unknown, repeated or valueless options. It then checks them in a fixed order: title,
 * name, phone, first date, last date, then the password source. The first failure decides the exit
 * code. After it, the caller reads any --password-fd descriptor and calls TakeDescriptorPassword,
 * then RecordPassword and PreparePostText. The kExitCodes table is the single source for
 * PostExitCodes, PostExitText and the exit-code list in PostUsage.
 */
#include "desk/post_options.h"

#include <algorithm>
#include <cstdint>

#include "console/field_entry.h"
#include "platform/cp437.h"

namespace vorn {
namespace {

// Kept in ascending code order, because PostUsage prints the rows in table order and the header
// promises ascending order.
const std::vector<PostExitCode> kExitCodes = {
    {kPostExitOk, "the announcement was posted; its number is printed"},
    {kPostExitBadOption, "an unknown option, an option without its value, or an unusable password"},
    {kPostExitNoTitle, "no title was given"},
    {kPostExitTitleTooLong, "the title is longer than 40 characters"},
    {kPostExitFieldTooLong, "the name is over 30 or the phone number over 10 characters"},
    {kPostExitBadDate, "a date not understood or not in the calendar, or first day after last"},
    {kPostExitTextTooLong, "the text is longer than 4000 characters"},
    {kPostExitNoStore, "the board has no store, or one of another version"},
    {kPostExitStoreFull, "the store is full"},
    {kPostExitNotAllowed, "not allowed: a password is asked of you and none was given"},
    {kPostExitIoError, "the input could not be read or the store could not be written"},
};

// Stands in when the caller gives no conversion, so the text passes through byte for byte.
std::string Identity(std::string_view input) { return std::string(input); }

// Fields are checked after conversion, so a line end inside a value (CR or LF) counts as a control
// character and refuses the field.
bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
}

// An empty text counts as blank too, so --title= is refused as a missing title.
bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// An empty part is not digits, so a date such as /6/2025 fails instead of reading as month 0.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The 16-bit value is only safe because callers pass at most four digits; the largest is 9999.
uint16_t Number(std::string_view digits) {
  uint16_t n = 0;
  for (char c : digits) n = static_cast<uint16_t>(n * 10 + (c - '0'));
  return n;
}

// The number starts at 0, so the result stays 0 unless DateToDayNumber writes a day. The weekday
// it also returns is dropped.
DayNumber DayOf(uint16_t month, uint16_t day, uint16_t year) {
  DayNumber number = 0;
  uint16_t weekday = 0;
  DateToDayNumber(month, day, year, number, weekday);
  return number;
}

// One code point of UTF-8 from the front of `text`; false for bytes that are not
// UTF-8 (overlong forms and surrogates included).
bool NextCodePoint(std::string_view& text, char32_t& cp) {
  // The caller must pass a non-empty text; PromptPassword only calls this while text remains.
  // Example: C3 A9 sets length 2, cp = 0x03 and least = 0x80, then cp = (3 << 6) | 0x29 = 0xE9.
  const auto lead = static_cast<unsigned char>(text[0]);
  int length = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    cp = lead;
    text.remove_prefix(1);
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, least = 0x10000;
  } else {
    return false;
  }
  // A truncated sequence fails without consuming anything.
  if (text.size() < static_cast<size_t>(length)) return false;
  for (int i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The `least` test rejects overlong forms. Example: C1 BF decodes to 0x7F, which is below 0x80.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  text.remove_prefix(static_cast<size_t>(length));
  return true;
}

// An empty optional means the option was not given. A value that is already set is how a repeated
// option is detected.
struct OptionValues {
  std::optional<std::string> title, first, last, name, phone, passwordFd;
};

// The option a name stands for, or nullptr for one that takes no value or is unknown.
std::optional<std::string>* ValueSlot(OptionValues& values, std::string_view name) {
  if (name == "--title") return &values.title;
  if (name == "--first") return &values.first;
  if (name == "--last") return &values.last;
  if (name == "--name") return &values.name;
  if (name == "--phone") return &values.phone;
  if (name == "--password-fd") return &values.passwordFd;
  return nullptr;
}

// Stores the message and hands the code back, so each check can refuse with a single return
// statement.
int Refuse(int code, std::string& message, std::string text) {
  message = std::move(text);
  return code;
}

// A field of the form from an option: converted, free of control characters.
int TakeField(std::string_view option, const std::string& given, PostTextConversion convert, size_t limit,
              int tooLongCode, std::string& field, std::string& message) {
  // Lengths are counted after conversion, in code page 437 bytes. A two-byte UTF-8 é therefore
  // counts as one character. The control check comes first, so a value that is both too long and
  // holds a control byte is refused as a bad option.
  field = convert(given);
  if (HasControl(field)) return Refuse(kPostExitBadOption, message, std::string(option) + " holds a control character");
  if (field.size() > limit)
    return Refuse(tooLongCode, message,
                  std::string(option) + " has " + std::to_string(field.size()) + " characters, at most " +
                      std::to_string(limit));
  return kPostExitOk;
}

// A default from the account: converted, control characters dropped, cut to the field.
std::string AccountField(const std::string& given, PostTextConversion convert, size_t limit) {
  // Account values are repaired instead of refused. Example: a 35-character account name keeps its
  // first 30 characters.
  std::string field = convert(given);
  field.erase(std::remove_if(field.begin(), field.end(),
                             [](char c) { return HasControl(std::string_view(&c, 1)); }),
              field.end());
  return field.substr(0, limit);
}

int TakeDate(std::string_view option, const std::optional<std::string>& given, DayNumber fallback, DateParts& date,
             std::string& text, std::string& message) {
  // An option that was not given takes the fallback day (today or the form's default last day),
  // and that fallback is not checked here.
  DayNumber day = fallback;
  if (given) {
    day = ParsePostDate(*given);
    if (day == 0)
      return Refuse(kPostExitBadDate, message,
                    std::string(option) + " " + *given + ": not a date of the board's calendar (month/day/year or YYYY-MM-DD, from 1980)");
  }
  // The parts and the text both come from the same day number, so the form's date text agrees with
  // the stored date.
  date = DayNumberToParts(day);
  text = DayNumberToText(day);
  return kPostExitOk;
}

}  // namespace

const std::vector<PostExitCode>& PostExitCodes() { return kExitCodes; }

std::string_view PostExitText(int code) {
  for (const PostExitCode& c : kExitCodes)
    if (c.Code == code) return c.Text;
  // Any code that is not in the table gets an empty view.
  return {};
}

DayNumber ParsePostDate(std::string_view text) {
  // ISO form: exactly ten characters with dashes at positions 4 and 7. Example: 2025-03-06 gives
  // year 2025, month 3, day 6. Month and day ranges are left to DayOf.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    const std::string_view year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
    if (!AllDigits(year) || !AllDigits(month) || !AllDigits(day) || Number(year) < 1980) return 0;
    return DayOf(Number(month), Number(day), Number(year));
  }
  // The second slash is searched for after the first one. A text with fewer than two slashes gives
  // 0, and a third slash stays in the year part and fails the digit test.
  const size_t first = text.find('/');
  const size_t second = first == std::string_view::npos ? first : text.find('/', first + 1);
  if (second == std::string_view::npos) return 0;
  const std::string_view month = text.substr(0, first), day = text.substr(first + 1, second - first - 1),
                         year = text.substr(second + 1);
  if (!AllDigits(month) || !AllDigits(day) || !AllDigits(year)) return 0;
  // A year of three digits is refused. Example: 3/6/25 passes month 3, day 6 and year 25 on to
  // DayOf as they are.
  if (month.size() > 2 || day.size() > 2 || (year.size() != 1 && year.size() != 2 && year.size() != 4)) return 0;
  // Only one or two digits stand for a year of the calendar's century rule.
  if (year.size() == 4 && Number(year) < 1980) return 0;
  return DayOf(Number(month), Number(day), Number(year));
}

// Every code point must map to a printable code page 437 byte, or the whole text is refused. Only
// the ASCII letters a to z are upper-cased, so abc becomes ABC while accented letters stay as they
// are. On failure, `password` may hold the characters taken so far.
bool PromptPassword(std::string_view typed, std::string& password) {
  password.clear();
  while (!typed.empty()) {
    char32_t cp = 0;
    if (!NextCodePoint(typed, cp)) return false;
    uint8_t byte = 0;
    if (cp < 0x80) byte = static_cast<uint8_t>(cp);
    else if (!Cp437FromUnicode(cp, byte)) return false;
    if (byte < 0x20 || byte == 0x7F) return false;
    if (byte >= 'a' && byte <= 'z') byte = static_cast<uint8_t>(byte - 'a' + 'A');
    // The prompt takes no character past the eighth; the rest is checked all the same.
    if (password.size() < kPostPasswordLength) password.push_back(static_cast<char>(byte));
  }
  return true;
}

int ParsePostOptions(const PostInputs& inputs, PostOptions& options, std::string& message) {
  // Resets the output so that nothing from an earlier call survives into a refusal or a success.
  options = PostOptions{};
  message.clear();
  const PostTextConversion convert = inputs.Convert ? inputs.Convert : Identity;

  OptionValues values;
  const std::vector<std::string>& args = inputs.Arguments;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Splits at the first '=' only. Example: --title=a=b gives the title a=b.
    const size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    // --help ends parsing at once, so later arguments are not checked. Arguments before it have
    // already been checked.
    if (name == "--help") {
      if (equals != std::string::npos) return Refuse(kPostExitBadOption, message, "--help takes no value");
      options.HelpAsked = true;
      return kPostExitOk;
    }
    // Refused in every form, with or without a value, before the name lookup.
    if (name == "--password")
      return Refuse(kPostExitBadOption, message,
                    "a password is never taken from the command line: use VORNBRD_PASSWORD or --password-fd");
    std::optional<std::string>* slot = ValueSlot(values, name);
    if (!slot) return Refuse(kPostExitBadOption, message, "unknown option " + arg + " (see --help)");
    if (slot->has_value()) return Refuse(kPostExitBadOption, message, name + " given twice");
    if (equals != std::string::npos) {
      *slot = arg.substr(equals + 1);
    } else {
      // Without '=', the next argument is taken whatever it is. Example: --title --name makes the
      // title --name.
      if (i + 1 == args.size()) return Refuse(kPostExitBadOption, message, name + " needs a value");
      *slot = args[++i];
    }
  }

  // Missing or blank after conversion gives its own code; every other title problem goes through
  // TakeField.
  if (!values.title || IsBlank(convert(*values.title)))
    return Refuse(kPostExitNoTitle, message, "a title is required: --title TEXT");
  if (int code = TakeField("--title", *values.title, convert, kPostTitleLength, kPostExitTitleTooLong, options.Title,
                           message))
    return code;
  // A name given on the command line must fit or is refused. Without one, the account's name is
  // quietly trimmed to fit.
  if (values.name) {
    if (int code = TakeField("--name", *values.name, convert, kPostNameLength, kPostExitFieldTooLong,
                             options.FullName, message))
      return code;
  } else {
    options.FullName = AccountField(inputs.AccountName, convert, kPostNameLength);
  }
  if (values.phone) {
    if (int code = TakeField("--phone", *values.phone, convert, kPostPhoneLength, kPostExitFieldTooLong,
                             options.Phone, message))
      return code;
  } else {
    options.Phone = AccountField(inputs.AccountPhone, convert, kPostPhoneLength);
  }

  if (int code = TakeDate("--first", values.first, inputs.Today, options.FirstDate, options.FirstDayText, message))
    return code;
  if (int code = TakeDate("--last", values.last, inputs.DefaultLastDay, options.LastDate, options.LastDayText,
                          message))
    return code;
  // Compares day numbers, so a first day equal to the last day is allowed.
  if (options.FirstDate.Number > options.LastDate.Number)
    return Refuse(kPostExitBadDate, message,
                  "the first day " + options.FirstDayText + " is after the last day " + options.LastDayText);

  // The descriptor takes precedence over VORNBRD_PASSWORD even when both are set. It is only
  // recorded here and is not read.
  if (values.passwordFd) {
    const std::string& fd = *values.passwordFd;
    // At most nine digits keeps the stol result within int (999999999 at most).
    if (!AllDigits(fd) || fd.size() > 9)
      return Refuse(kPostExitBadOption, message, "--password-fd " + fd + ": not a descriptor number");
    options.PasswordDescriptor = static_cast<int>(std::stol(fd));
    if (options.PasswordDescriptor == 0)
      return Refuse(kPostExitBadOption, message, "--password-fd 0: standard input carries the text");
  } else if (inputs.EnvironmentPassword && !inputs.EnvironmentPassword->empty()) {
    // Refuses a password that could not have been typed at the prompt instead of storing a
    // different one.
    if (!PromptPassword(*inputs.EnvironmentPassword, options.Password))
      return Refuse(kPostExitBadOption, message,
                    "VORNBRD_PASSWORD holds characters that cannot be typed at the password prompt");
    options.PasswordGiven = true;
  }
  return kPostExitOk;
}

int TakeDescriptorPassword(std::string_view bytes, PostOptions& options, std::string& message) {
  message.clear();
  // Takes everything up to the first LF, or all of the bytes when there is none, and drops one
  // trailing CR. Empty input gives an empty password, which still counts as given.
  std::string_view line = bytes.substr(0, bytes.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!PromptPassword(line, options.Password)) {
    // Clears the password because PromptPassword may have kept part of it before failing.
    options.Password.clear();
    return Refuse(kPostExitBadOption, message,
                  "the password read from --password-fd holds characters that cannot be typed at the password prompt");
  }
  options.PasswordGiven = true;
  return kPostExitOk;
}

int RecordPassword(const PostOptions& options, bool passwordRequired, std::string& password, std::string& message) {
  message.clear();
  if (!passwordRequired) {
    // The rule asks for no password, so any password that was given is ignored and the marker is
    // stored.
    password = NoPasswordAsked;
    return kPostExitOk;
  }
  if (!options.PasswordGiven) {
    password.clear();
    return Refuse(kPostExitNotAllowed, message,
                  "this board asks you for a password for each announcement: give it in VORNBRD_PASSWORD or "
                  "with --password-fd");
  }
  password = options.Password;
  return kPostExitOk;
}

int PreparePostText(std::string_view input, PostTextConversion convert, std::string& text, std::string& message) {
  message.clear();
  // The capacity is checked in converted bytes. When the conversion turns LF into CR LF, each line
  // end counts two towards the 4000.
  text = (convert ? convert : Identity)(input);
  if (text.size() > kPostTextCapacity) {
    const size_t length = text.size();
    // Clearing the text ensures a refused text cannot be posted by mistake.
    text.clear();
    return Refuse(kPostExitTextTooLong, message,
                  "the text has " + std::to_string(length) + " characters, at most " +
                      std::to_string(kPostTextCapacity));
  }
  return kPostExitOk;
}

std::string PostUsage() {
  std::string usage =
      "Usage: vornbrd POST --title TEXT [option ...] < text\n"
      "\n"
      "Posts one announcement whose text is standard input (UTF-8 or code page 437,\n"
      "LF or CR LF line ends, at most 4000 characters), as the Add form does: in your\n"
      "name, waiting for approval where the board asks for it.\n"
      "\n"
      "  --title TEXT      the title, at most 40 characters (required)\n"
      "  --first DATE      the first day to publish (default today)\n"
      "  --last DATE       the last day to publish (default as the Add form proposes)\n"
      "  --name TEXT       your full name, at most 30 characters\n"
      "  --phone TEXT      your phone number, at most 10 characters\n"
      "  --password-fd N   read the password from descriptor N (its first line)\n"
      "  --help            show this text\n"
      "\n"
      "Name and phone number default to those of your account.\n"
      "DATE is month/day/year (3/6/2025 or 3/6/25) or YYYY-MM-DD (2025-03-06).\n"
      "The password may also be given in the environment variable VORNBRD_PASSWORD;\n"
      "it is never taken from the command line, where others could see it.\n"
      "\n"
      "Exit codes:\n";
  for (const PostExitCode& c : kExitCodes) {
    std::string code = std::to_string(c.Code);
    // Pads the code to four columns. Example: 64 becomes "64  ", so the descriptions line up.
    code.resize(4, ' ');
    usage += "  " + code + std::string(c.Text) + "\n";
  }
  return usage;
}

}  // namespace vorn
