// One message file per announcement (VORNMSG.nnn beside the index file): its name,
// its byte format, and the Announcement it holds. The Board (store/board.h) reads and
// writes the files; this unit only names, encodes and decodes them.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "store/calendar.h"
#include "store/index_record.h"

namespace vorn {

inline constexpr size_t kMessageTextRoom = 4042;
inline constexpr char kNotAvailableText[] = "  <<< This Message file is not available. >>>";

struct Announcement {
  std::string FullName;      // each text capacity 255
  std::string OwnerId;
  std::string Phone;
  std::string FirstDayText;
  std::string LastDayText;
  std::string MessageTitle;
  std::array<char, kMessageTextRoom> MessageText{};  // paragraphs end with CR LF
  int16_t TextLength = 0;
  DateParts FirstDate;
  DateParts LastDate;

  std::string_view Text() const;  // the TextLength bytes in use (none when it is negative)
  void SetText(std::string_view text);  // cut to the room
};

// The name of message file n in `directory` (which may be empty: the current
// directory): VORNMSG. and n with at least three digits, VORNMSG.007.
std::string MessageFileName(const std::string& directory, int32_t n);

// The bytes of the message file for an announcement: the fields are scrambled with
// `key`, and the owner written is the index record's, `owner`.
std::string EncodeMessageFile(const Announcement& a, const std::string& owner, std::string_view key);

// Reads a message file through `read`, which delivers up to `count` bytes to
// `destination` and answers how many it delivered (fewer only at the end of the
// file, or when its reads were given up). Fills every text field of `a` and its
// text. False when the file is damaged before its text: its length fields are not
// digits, do not fit the room, do not agree with the fields, or the file ends
// inside them; a text cut short is kept as far as it goes.
using MessageReader = std::function<size_t(char* destination, size_t count)>;
bool DecodeMessageFile(const MessageReader& read, std::string_view key, Announcement& a);

// The announcement as far as the index record tells it, with the not-available text.
void FillFromIndexRecord(const IndexRecord& record, Announcement& a);
// The working dates from the index record's day numbers.
void SetDatesFromRecord(const IndexRecord& record, Announcement& a);

}  // namespace vorn
