// A message file of any bytes: the decoder never reads or writes past the text's
// room, and what it takes for a message file encodes and decodes to itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "store/message_file.h"
#include "store/scramble.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

bool Decode(const std::string& bytes, vorn::Announcement& a) {
  size_t at = 0;
  const vorn::MessageReader read = [&](char* destination, size_t count) {
    const size_t n = std::min(count, bytes.size() - at);
    std::memcpy(destination, bytes.data() + at, n);
    at += n;
    return n;
  };
  return vorn::DecodeMessageFile(read, vorn::BuildScrambleKey(), a);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string key = vorn::BuildScrambleKey();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  vorn::Announcement a;
  if (!Decode(bytes, a)) return 0;
  Check(a.TextLength >= 0 && static_cast<size_t>(a.TextLength) <= vorn::kMessageTextRoom);
  for (const std::string* field : {&a.FullName, &a.OwnerId, &a.Phone, &a.FirstDayText, &a.LastDayText, &a.MessageTitle})
    Check(field->size() <= 255);

  vorn::Announcement b;
  Check(Decode(vorn::EncodeMessageFile(a, a.OwnerId, key), b));
  Check(a.FullName == b.FullName && a.OwnerId == b.OwnerId && a.Phone == b.Phone && a.FirstDayText == b.FirstDayText &&
        a.LastDayText == b.LastDayText && a.MessageTitle == b.MessageTitle && a.Text() == b.Text());
  return 0;
}
