// The announcement text file of any bytes: the reader ends, and every entry it
// makes fits the store: an approved title of at most 40 characters, fields of at
// most 255, a text of at most the editor's 4000 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "management/text_file_reader.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::TextFileReader reader(std::string_view(reinterpret_cast<const char*>(data), size), 4000);
  vorn::Announcement a;
  vorn::IndexRecord record;
  size_t entries = 0;
  while (reader.Next(a, record)) {
    Check(++entries <= size + 1);
    Check(a.TextLength >= 0 && a.TextLength <= 4000);
    for (const std::string* field : {&a.FullName, &a.OwnerId, &a.Phone, &a.FirstDayText, &a.LastDayText, &a.MessageTitle})
      Check(field->size() <= 255);
    Check(record.Title.size() <= vorn::kTitleCapacity && record.Owner.size() <= vorn::kOwnerCapacity);
    Check(record.Title.empty() || static_cast<uint8_t>(record.Title[0]) > static_cast<uint8_t>(vorn::RemovedMark));
    Check(record.Password.empty());
  }
  return 0;
}
