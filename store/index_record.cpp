/*
 * Turns an IndexRecord into a fixed-size record image and back. Each text is stored as a length
 * byte followed by its characters, each day as two bytes low byte first, each at a fixed offset,
 * with blanks in the unused bytes. Decoding accepts an image shorter than a record: fields beyond
 * its end come out empty or 0. The file also puts a status mark before a title and decides whether
 * a record is current on a given day.
 */
#include "store/index_record.h"

#include <algorithm>


namespace vorn {
namespace {

// Byte offsets of the fields in a record image.
constexpr size_t kOwnerAt = 0, kFirstDayAt = 66, kLastDayAt = 68, kTitleAt = 70, kPasswordAt = 111;

// A text longer than the capacity is cut to it, and the length byte records the cut length. The
// bytes after the text keep their blanks.
void PutText(std::string& image, size_t at, size_t capacity, const std::string& text) {
  const size_t length = std::min(text.size(), capacity);
  image[at] = static_cast<char>(length);
  image.replace(at + 1, length, text, 0, length);
}

void PutNumber(std::string& image, size_t at, uint16_t value) {
  // Low byte first, so 0x1234 is written as 0x34 followed by 0x12.
  image[at] = static_cast<char>(value & 0xFF);
  image[at + 1] = static_cast<char>(value >> 8);
}

// A text field of an image that may be cut short: the length byte says how many
// characters follow, at most the capacity, and only those within the image count.
std::string TakeText(const std::string& image, size_t at, size_t capacity) {
  if (at >= image.size()) return {};
  const size_t length = std::min<size_t>(static_cast<uint8_t>(image[at]), capacity);
  const size_t available = std::min(length, image.size() - (at + 1));
  return image.substr(at + 1, available);
}

uint16_t TakeNumber(const std::string& image, size_t at) {
  // Both bytes must lie within the image; otherwise the number is 0.
  if (at + 1 >= image.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(image[at]) | static_cast<uint8_t>(image[at + 1]) << 8);
}

}  // namespace

std::string EncodeIndexRecord(const IndexRecord& record) {
  std::string image(kRecordSize, ' ');
  PutText(image, kOwnerAt, kOwnerCapacity, record.Owner);
  PutNumber(image, kFirstDayAt, record.FirstDay);
  PutNumber(image, kLastDayAt, record.LastDay);
  PutText(image, kTitleAt, kTitleCapacity, record.Title);
  PutText(image, kPasswordAt, kPasswordCapacity, record.Password);
  return image;
}

IndexRecord DecodeIndexRecord(const std::string& image) {
  IndexRecord record;
  record.Owner = TakeText(image, kOwnerAt, kOwnerCapacity);
  record.FirstDay = TakeNumber(image, kFirstDayAt);
  record.LastDay = TakeNumber(image, kLastDayAt);
  record.Title = TakeText(image, kTitleAt, kTitleCapacity);
  record.Password = TakeText(image, kPasswordAt, kPasswordCapacity);
  return record;
}

std::string MarkTitle(char mark, const std::string& title) {
  // The mark takes the first place, and the result is cut to the capacity, so a title that already
  // fills it loses its last character.
  return (std::string(1, mark) + title).substr(0, kTitleCapacity);
}

bool IsCurrent(const IndexRecord& record, uint16_t today) {
  // Both ends are inclusive: with FirstDay 100 and LastDay 120, days 100 and 120 both pass.
  if (today < record.FirstDay || today > record.LastDay) return false;
  // A title whose first byte is 8 or below is never current; an empty title is current when the
  // day is in range.
  return record.Title.empty() || static_cast<uint8_t>(record.Title[0]) > 8;
}

}  // namespace vorn
