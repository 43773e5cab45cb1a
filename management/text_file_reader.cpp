#include "management/text_file_reader.h"

#include <algorithm>
#include <cstdint>

#include "platform/utf8_to_cp437.h"

namespace vorn {
namespace {

constexpr size_t kLineCapacity = 255;  // lines 1 to 6 of an entry
constexpr size_t kSeparatorLength = sizeof kExportSeparator - 1;
constexpr char kCtrlZ = '\x1A';

// Status marks and the other characters up to 08h that hide a title: an imported
// announcement is stored approved, so none of them may lead its title.
std::string TitleWithoutLeadingMarks(const std::string& title) {
  size_t from = 0;
  while (from < title.size() && static_cast<uint8_t>(title[from]) <= static_cast<uint8_t>(RemovedMark)) ++from;
  return title.substr(from);
}

bool IsBlank(const char* bytes, size_t count) {
  return std::all_of(bytes, bytes + count, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}
bool IsBlank(const std::string& s) { return IsBlank(s.data(), s.size()); }

// An entry of nothing but blanks and line ends.
bool EntryIsBlank(const Announcement& a) {
  return IsBlank(a.FullName) && IsBlank(a.OwnerId) && IsBlank(a.Phone) && IsBlank(a.FirstDayText) &&
         IsBlank(a.LastDayText) && IsBlank(a.MessageTitle) && IsBlank(a.Text().data(), a.Text().size());
}

// A part of a date line as a whole number: leading and trailing blanks are
// skipped; anything else that is not a digit, or a value above 65535, gives none.
bool WholeNumber(const std::string& part, uint16_t& value) {
  size_t from = part.find_first_not_of(' ');
  if (from == std::string::npos) return false;
  const size_t to = part.find_last_not_of(' ') + 1;
  uint32_t number = 0;
  for (size_t i = from; i < to; ++i) {
    if (part[i] < '0' || part[i] > '9') return false;
    number = number * 10 + static_cast<uint32_t>(part[i] - '0');
    if (number > 0xFFFF) return false;
  }
  value = static_cast<uint16_t>(number);
  return true;
}

}  // namespace

TextFileReader::TextFileReader(std::string_view bytes, size_t textCapacity)
    : text_(TextToCp437(bytes.substr(0, bytes.find(kCtrlZ)))),
      textCapacity_(std::min(textCapacity, kMessageTextRoom)) {}

// One line: up to CR LF, a lone LF or a lone CR. The first `capacity` characters
// are kept; the rest of a longer line is skipped.
std::string TextFileReader::Line(size_t capacity) {
  std::string line;
  for (int c = Take(); c >= 0; c = Take()) {
    if (c == '\n') break;
    if (c == '\r') {
      if (Peek() == '\n') Take();
      break;
    }
    if (line.size() < capacity) line.push_back(static_cast<char>(c));
  }
  return line;
}

// Reads the text of an entry. The text ends at the separator, a line that begins
// with 44 hyphens at the start of the text or after a line feed; the rest of that
// line is skipped. A shorter run of hyphens is text, so that lines such as "- item"
// come back as they were exported. The bytes after the capacity, up to the
// separator, are skipped; without a separator the text runs to the end of the file.
void TextFileReader::ReadText(Announcement& a) {
  size_t length = 0;
  auto keep = [&](char c) {
    if (length < textCapacity_) a.MessageText[length++] = c;
  };
  bool lineStart = true;
  for (;;) {
    if (lineStart) {
      size_t hyphens = 0;
      while (hyphens < kSeparatorLength && Peek() == '-') {
        Take();
        ++hyphens;
      }
      if (hyphens == kSeparatorLength) {
        Line(0);
        break;
      }
      for (size_t i = 0; i < hyphens; ++i) keep('-');
    }
    const int c = Take();
    if (c < 0) break;
    keep(static_cast<char>(c));
    lineStart = c == '\n';
  }
  a.TextLength = static_cast<int16_t>(length);
}

bool TextFileReader::Next(Announcement& a, IndexRecord& record) {
  if (AtEnd()) return false;
  a.FullName = Line(kLineCapacity);
  a.OwnerId = Line(kLineCapacity);
  a.Phone = Line(kLineCapacity);
  a.FirstDayText = Line(kLineCapacity);
  a.LastDayText = Line(kLineCapacity);
  a.MessageTitle = TitleWithoutLeadingMarks(Line(kLineCapacity));
  ReadText(a);
  if (AtEnd() && EntryIsBlank(a)) return false;

  record = IndexRecord{};
  record.Owner = a.OwnerId.substr(0, kOwnerCapacity);
  record.FirstDay = DayFromDateLine(a.FirstDayText);
  record.LastDay = DayFromDateLine(a.LastDayText);
  record.Title = a.MessageTitle.substr(0, kTitleCapacity);
  a.FirstDate = DayNumberToParts(record.FirstDay);
  a.LastDate = DayNumberToParts(record.LastDay);
  return true;
}

// Month, day and year are the whole numbers before the first slash, between the
// two and after the second. A part that is missing or not a whole number gives 0,
// and so does a year that is not one, so the entry gets no date (day number 0)
// rather than one left over from another entry. A two-digit year is read by the
// calendar's rule, 80-99 as 1980-1999 and 00-79 as 2000-2079, like every other
// date of the program (adding 1900 would put 05 before the calendar's first day).
DayNumber DayFromDateLine(const std::string& line) {
  const size_t first = line.find('/');
  const size_t second = first == std::string::npos ? std::string::npos : line.find('/', first + 1);
  uint16_t month = 0, day = 0, year = 0;
  if (first == std::string::npos || !WholeNumber(line.substr(0, first), month)) month = 0;
  if (second == std::string::npos || !WholeNumber(line.substr(first + 1, second - first - 1), day)) day = 0;
  if (second == std::string::npos || !WholeNumber(line.substr(second + 1), year)) return 0;
  DayNumber number = 0;
  uint16_t weekday = 0;
  DateToDayNumber(month, day, year, number, weekday);
  return number;
}

}  // namespace vorn
