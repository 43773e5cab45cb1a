/*
 * Builds and parses message files. Each file holds a four-digit header length, six counted fields
 * that are each scrambled, a five-digit text length, and then the scrambled text. Decoding pulls
 * its bytes through a caller's reader into the announcement's MessageText, which first serves as
 * scratch for the header and is then overwritten by the text. The remaining helpers fill an
 * Announcement from an index record.
 */
#include "store/message_file.h"

#include <algorithm>
#include <cstdio>

#include "store/scramble.h"

namespace vorn {
namespace {

constexpr size_t kHeaderDigits = 4;
constexpr size_t kTextDigits = 5;
// One length byte per field limits each field to 255 characters.
constexpr size_t kFieldCapacity = 255;
// Six length bytes and the five digits of the text length.
constexpr size_t kEmptyHeaderLength = 6 + kTextDigits;

bool AllDigits(const char* bytes, size_t count) {
  return std::all_of(bytes, bytes + count, [](char c) { return c >= '0' && c <= '9'; });
}

// Assumes AllDigits has passed; four digits give at most 9999.
size_t DigitsValue(const char* bytes, size_t count) {
  size_t value = 0;
  for (size_t i = 0; i < count; ++i) value = value * 10 + static_cast<size_t>(bytes[i] - '0');
  return value;
}

// Takes the counted field (length byte, then characters) that starts at byte `pos`
// of `buffer` and moves `pos` past it. False, with nothing taken, when the field
// would reach `limit` or beyond.
bool TakeCountedString(const char* buffer, size_t& pos, size_t limit, std::string& field) {
  // With limit 10 and pos 7, a length byte of 3 is refused, since 3 > 10 - 7 - 1. A length of 2
  // ends exactly at the limit and is taken.
  if (pos >= limit) return false;
  const size_t length = static_cast<uint8_t>(buffer[pos]);
  if (length > limit - pos - 1) return false;
  field.assign(buffer + pos + 1, length);
  pos += length + 1;
  return true;
}

// The field is cut before it is scrambled, so the length byte equals the bytes that follow.
void AppendField(std::string& image, std::string field, std::string_view key) {
  if (field.size() > kFieldCapacity) field.resize(kFieldCapacity);
  ScrambleString(field, key);
  image.push_back(static_cast<char>(field.size()));
  image += field;
}

}  // namespace

std::string_view Announcement::Text() const {
  // A negative TextLength gives no bytes, and one beyond the room gives the whole room.
  const size_t length = static_cast<size_t>(std::clamp<int>(TextLength, 0, static_cast<int>(MessageText.size())));
  return std::string_view(MessageText.data(), length);
}

void Announcement::SetText(std::string_view text) {
  // Bytes past the new length keep whatever they held.
  const size_t length = std::min(text.size(), MessageText.size());
  std::copy_n(text.data(), length, MessageText.begin());
  TextLength = static_cast<int16_t>(length);
}

std::string MessageFileName(const std::string& directory, int32_t n) {
  std::string digits = std::to_string(n);
  if (n >= 0 && digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return directory + (directory.empty() ? "VORNMSG." : "/VORNMSG.") + digits;
}

std::string EncodeMessageFile(const Announcement& a, const std::string& owner, std::string_view key) {
  std::string fields;
  for (const std::string* field : {&a.FullName, &owner, &a.Phone, &a.FirstDayText, &a.LastDayText, &a.MessageTitle})
    AppendField(fields, *field, key);
  const std::string_view text = a.Text();
  char digits[16];
  // The length counts the fields and the five text digits but not its own four, so six empty
  // fields give 6 + 5 = 11, written as "0011".
  std::snprintf(digits, sizeof digits, "%04zu", fields.size() + kTextDigits);
  std::string image = digits + fields;
  std::snprintf(digits, sizeof digits, "%05zu", text.size());
  image += digits;
  std::string scrambled(text);
  ScrambleString(scrambled, key);
  return image + scrambled;
}

bool DecodeMessageFile(const MessageReader& read, std::string_view key, Announcement& a) {
  char* buffer = a.MessageText.data();
  // The header is read into MessageText, whose room bounds headerLength two lines below.
  if (read(buffer, kHeaderDigits) < kHeaderDigits || !AllDigits(buffer, kHeaderDigits)) return false;
  const size_t headerLength = DigitsValue(buffer, kHeaderDigits);
  if (headerLength < kEmptyHeaderLength || headerLength > kMessageTextRoom) return false;
  if (read(buffer, headerLength) < headerLength) return false;

  // The header ends with the five digits of the text length, and the fields take everything before
  // them.
  const size_t fieldsEnd = headerLength - kTextDigits;
  size_t pos = 0;
  for (std::string* field : {&a.FullName, &a.OwnerId, &a.Phone, &a.FirstDayText, &a.LastDayText, &a.MessageTitle}) {
    if (!TakeCountedString(buffer, pos, fieldsEnd, *field)) return false;
    // The same XOR that scrambled the field unscrambles it.
    ScrambleString(*field, key);
  }
  // The fields must end exactly where the text digits begin.
  if (pos != fieldsEnd || !AllDigits(buffer + pos, kTextDigits)) return false;
  const size_t textLength = DigitsValue(buffer + pos, kTextDigits);
  if (textLength > kMessageTextRoom) return false;

  // A short read keeps the bytes that arrived, and TextLength records that count rather than the
  // declared length.
  const size_t got = read(buffer, textLength);
  a.TextLength = static_cast<int16_t>(got);
  ScrambleBytes(buffer, got, key);
  return true;
}

// The name and phone are cleared, and the title keeps any status mark the record carries.
void FillFromIndexRecord(const IndexRecord& r, Announcement& a) {
  a.FullName.clear();
  a.Phone.clear();
  a.OwnerId = r.Owner;
  a.FirstDayText = DayNumberToText(r.FirstDay);
  a.LastDayText = DayNumberToText(r.LastDay);
  a.MessageTitle = r.Title;
  a.SetText(kNotAvailableText);
}

void SetDatesFromRecord(const IndexRecord& r, Announcement& a) {
  a.FirstDate = DayNumberToParts(r.FirstDay);
  a.LastDate = DayNumberToParts(r.LastDay);
}

}  // namespace vorn
