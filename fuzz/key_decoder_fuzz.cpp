// Terminal bytes of any kind: the key decoder takes them all, queues only whole
// keys (a 0 is always followed by its scan code), and after a pause waits for
// nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/key_decoder.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

// Takes every key that waits; a key without a character is 0 and its scan code.
void Drain(vorn::KeyDecoder& decoder) {
  while (decoder.HasKey()) {
    if (decoder.TakeKey() == 0) Check(decoder.HasKey() && decoder.TakeKey() != 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::KeyDecoder decoder;
  // Byte 0xFF marks a pause in the input (no terminal sends it alone as a key):
  // nothing came in time.
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 1 < size && data[i + 1] == 0xFF) {
      decoder.Expire();
      Check(!decoder.Incomplete());
      ++i;
    } else {
      decoder.Feed(data[i]);
    }
    if (i % 5 == 0) Drain(decoder);
  }
  decoder.Expire();
  Check(!decoder.Incomplete());
  Drain(decoder);
  Check(decoder.KeysWaiting() == 0);
  return 0;
}
