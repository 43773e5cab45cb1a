// A journal of any bytes (a damaged or hostile store): decoding never fails badly,
// and what it takes for a journal is a plan that could have been written, which
// encodes and decodes to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/journal.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vorn::Journal journal;
  size_t layoutAt = 0;
  if (!vorn::DecodeJournal(bytes, journal, layoutAt)) return 0;
  if (journal.kind == vorn::Journal::Kind::Settings) return 0;
  const size_t n = journal.plan.Records.size();
  Check(n <= static_cast<size_t>(vorn::kMaxAnnouncements) && layoutAt <= size);
  std::string again = vorn::EncodeCondensePlan(journal.plan);
  Check(again.size() == layoutAt);
  if (journal.layout) {
    Check(journal.layout->Slots.size() <= n);
    int32_t last = 0;
    for (size_t s = 0; s < journal.layout->Slots.size(); ++s) {
      const vorn::CondenseSlot& slot = journal.layout->Slots[s];
      if (slot.From == 0) continue;
      Check(slot.From > last && static_cast<size_t>(slot.From) <= n && static_cast<size_t>(slot.From) >= s + 1);
      last = slot.From;
    }
    again += vorn::EncodeCondenseLayout(*journal.layout);
  }
  vorn::Journal reread;
  size_t rereadAt = 0;
  Check(vorn::DecodeJournal(again, reread, rereadAt) && rereadAt == layoutAt &&
        reread.layout.has_value() == journal.layout.has_value() && reread.plan.Records.size() == n);
  return 0;
}
