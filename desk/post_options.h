// The command line of posting without the screen: the options after the POST
// keyword, checked against the limits of the Add form, and the exit codes with
// which a post is refused.
//
// Everything here works on plain inputs (the arguments, the password from the
// environment or from a descriptor, today and the form's default last day), so the
// caller does the reading and the store work.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/calendar.h"

namespace vorn {

// Exit codes of a post. 0 is success; every refusal has its own code, above the old
// DOS error codes with which a fatal file error ends the program.
inline constexpr int kPostExitOk = 0;
inline constexpr int kPostExitBadOption = 64;     // unknown option, missing value, bad descriptor or password
inline constexpr int kPostExitNoTitle = 65;       // --title missing or blank
inline constexpr int kPostExitTitleTooLong = 66;  // more than 40 characters
inline constexpr int kPostExitFieldTooLong = 67;  // --name over 30 or --phone over 10 characters
inline constexpr int kPostExitBadDate = 68;       // a date not understood, outside the calendar, or first after last
inline constexpr int kPostExitTextTooLong = 69;   // the text on standard input is over the text capacity
inline constexpr int kPostExitNoStore = 70;       // no store (never set up) or one of another version
inline constexpr int kPostExitStoreFull = 71;     // the store holds the most announcements it can
inline constexpr int kPostExitNotAllowed = 72;    // a password is asked of this user and none was given
inline constexpr int kPostExitIoError = 73;       // reading the input or writing the store failed

struct PostExitCode {
  int Code;
  std::string_view Text;  // one line, as the usage text lists it
};
// Every exit code of a post, in ascending order.
const std::vector<PostExitCode>& PostExitCodes();
// The line of an exit code; empty for a code that is not one of them.
std::string_view PostExitText(int code);

// The limits of the Add form's fields, in characters of the PC character set.
inline constexpr size_t kPostTitleLength = 40;
inline constexpr size_t kPostNameLength = 30;
inline constexpr size_t kPostPhoneLength = 10;
inline constexpr size_t kPostPasswordLength = 8;
// As much text as the editor lets a user type.
inline constexpr size_t kPostTextCapacity = 4000;

// Turns text as it comes from outside (UTF-8 or code page 437, LF or CR LF line
// ends) into the code page 437 text with CR LF line ends that the store keeps.
using PostTextConversion = std::string (*)(std::string_view input);

struct PostInputs {
  std::vector<std::string> Arguments;                // the arguments after POST
  DayNumber Today = 0;
  DayNumber DefaultLastDay = 0;                      // the last day the Add form proposes
  std::string AccountName;                           // defaults of --name and --phone
  std::string AccountPhone;
  std::optional<std::string> EnvironmentPassword;    // VORNBRD_PASSWORD, when set
  PostTextConversion Convert = nullptr;
};

struct PostOptions {
  bool HelpAsked = false;                   // --help: print PostUsage and end with 0
  std::string Title;                        // code page 437, 1 to 40 characters
  std::string FullName;                     // code page 437, at most 30
  std::string Phone;                        // code page 437, at most 10
  DateParts FirstDate, LastDate;
  std::string FirstDayText, LastDayText;    // month/day/year, as the form writes them
  int PasswordDescriptor = -1;              // --password-fd N: the caller reads it and calls TakeDescriptorPassword
  bool PasswordGiven = false;
  std::string Password;                     // as the prompt keeps it: upper case, at most 8, not scrambled
};

// Reads the options. Answers kPostExitOk with `options` filled, or a refusal code
// with one line for standard error in `message`. After --help nothing further is
// read. The password comes from VORNBRD_PASSWORD unless --password-fd is given;
// an empty VORNBRD_PASSWORD counts as none.
int ParsePostOptions(const PostInputs& inputs, PostOptions& options, std::string& message);

// Takes the password from what was read from the --password-fd descriptor: its
// first line, without the line end. An empty line is the empty password.
int TakeDescriptorPassword(std::string_view bytes, PostOptions& options, std::string& message);

// A password as the password prompt would have kept it when typed: UTF-8 turned into
// the PC character set as the keyboard does, letters a to z upper-cased, cut to 8
// characters. False for text that cannot be typed at the prompt (control
// characters, characters the PC set lacks, bytes that are not UTF-8).
bool PromptPassword(std::string_view typed, std::string& password);

// The password for the new record, before scrambling: NoPasswordAsked when the
// rule asks this user for none (as the form, it then takes no password), the given
// one when it asks. kPostExitNotAllowed when it asks and none was given.
int RecordPassword(const PostOptions& options, bool passwordRequired, std::string& password, std::string& message);

// Converts the text read from standard input and checks it against the capacity.
int PreparePostText(std::string_view input, PostTextConversion convert, std::string& text, std::string& message);

// A date as the options take it: month/day/year with a year of four digits or of
// one or two (80 to 99 are 1980 to 1999, 0 to 79 are 2000 to 2079), or ISO 8601
// YYYY-MM-DD. Day 0 for anything else and for dates outside the calendar.
DayNumber ParsePostDate(std::string_view text);

// The text of --help: the synopsis, the options and the exit codes.
std::string PostUsage();

}  // namespace vorn
