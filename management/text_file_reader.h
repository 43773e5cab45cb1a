// Reading the announcement text file (docs/text-file.md) into announcements: a pure
// function of the file's bytes, with no file or screen of its own, so that the
// import and the fuzzing harness take it alike.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "store/calendar.h"
#include "store/index_record.h"
#include "store/message_file.h"

namespace vorn {

inline constexpr char kExportSeparator[] = "--------------------------------------------";  // 44 hyphens

class TextFileReader {
 public:
  // `bytes` is the whole file: Ctrl+Z ends it wherever it stands, a UTF-8 file is
  // taken as code page 437 and every line end as CR LF. A text keeps at most
  // `textCapacity` bytes (the editor's capacity, well inside the message text).
  TextFileReader(std::string_view bytes, size_t textCapacity);

  // The next entry as an approved announcement without a password, and its index
  // record. False at the end of the file: an entry of nothing but blanks and line
  // ends there (what an editor leaves after the last separator) makes none.
  bool Next(Announcement& a, IndexRecord& record);

 private:
  int Peek() const { return position_ < text_.size() ? static_cast<uint8_t>(text_[position_]) : -1; }
  int Take() {
    const int c = Peek();
    if (c >= 0) ++position_;
    return c;
  }
  bool AtEnd() const { return Peek() < 0; }
  std::string Line(size_t capacity);
  void ReadText(Announcement& a);

  std::string text_;
  size_t position_ = 0;
  size_t textCapacity_;
};

// The day number of a date line of the file, month/day/year.
DayNumber DayFromDateLine(const std::string& line);

}  // namespace vorn
