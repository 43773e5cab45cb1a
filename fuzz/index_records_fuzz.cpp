// The index file's records and the settings in its first eight, from any bytes:
// records 0 to 7 as the first 960 bytes hold them (a shorter file gives shorter
// images). Decoding never fails; what is decoded encodes and decodes to itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "store/index_record.h"
#include "store/scramble.h"
#include "store/settings_header.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

bool SameRecord(const vorn::IndexRecord& a, const vorn::IndexRecord& b) {
  return a.Owner == b.Owner && a.FirstDay == b.FirstDay && a.LastDay == b.LastDay && a.Title == b.Title &&
         a.Password == b.Password;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The key is built once, on the first input, and reused for every later one.
  static const std::string key = vorn::BuildScrambleKey();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::array<vorn::IndexRecord, 8> records;
  for (size_t n = 0; n < records.size(); ++n) {
    const size_t at = n * vorn::kRecordSize;
    // Record n is the n-th slice of kRecordSize bytes; a slice past the end of the input is empty
    // and one cut by the end is short, so every input still gives eight records.
    const std::string image = at < bytes.size() ? bytes.substr(at, vorn::kRecordSize) : std::string();
    records[n] = vorn::DecodeIndexRecord(image);
    const vorn::IndexRecord& r = records[n];
    Check(r.Owner.size() <= vorn::kOwnerCapacity && r.Title.size() <= vorn::kTitleCapacity &&
          r.Password.size() <= vorn::kPasswordCapacity);
    const std::string encoded = vorn::EncodeIndexRecord(r);
    Check(encoded.size() == static_cast<size_t>(vorn::kRecordSize));
    // A decoded record must survive a trip through its fixed-size image unchanged.
    Check(SameRecord(vorn::DecodeIndexRecord(encoded), r));
    (void)vorn::IsCurrent(r, static_cast<uint16_t>(size));
    const std::string marked = vorn::MarkTitle(vorn::RemovedMark, r.Title);
    // Marking must keep the title within capacity even when the title already fills it.
    Check(marked.size() <= vorn::kTitleCapacity && vorn::HasMark(marked, vorn::RemovedMark));
  }

  // Records 0 to 6 form the settings header; record 7 is the count record that DecodeSettings also
  // reads.
  std::array<vorn::IndexRecord, 7> header;
  for (size_t n = 0; n < header.size(); ++n) header[n] = records[n];
  vorn::Settings settings = vorn::DecodeSettings(header, records[7], key);
  vorn::NormaliseSettings(settings);
  (void)vorn::SelectedMessageNumber(settings);
  (void)vorn::WholeNumberOrZero(settings.CompanyName);
  // The settings as saved come back as they were saved.
  const std::array<vorn::IndexRecord, 7> saved = vorn::EncodeSettingsHeader(settings, key);
  // The count record is rebuilt on top of decoded record 7, so the fields the settings do not set
  // keep that record's values.
  const vorn::IndexRecord count = vorn::EncodeCountRecordSettings(settings, records[7]);
  std::array<vorn::IndexRecord, 7> reread;
  for (size_t n = 0; n < saved.size(); ++n) reread[n] = vorn::DecodeIndexRecord(vorn::EncodeIndexRecord(saved[n]));
  const vorn::Settings again = vorn::DecodeSettings(reread, vorn::DecodeIndexRecord(vorn::EncodeIndexRecord(count)), key);
  const std::array<vorn::IndexRecord, 7> savedAgain = vorn::EncodeSettingsHeader(again, key);
  // After one save and reload the settings must save to byte-identical images, so saving is stable
  // from the second pass on.
  for (size_t n = 0; n < saved.size(); ++n)
    Check(vorn::EncodeIndexRecord(savedAgain[n]) == vorn::EncodeIndexRecord(saved[n]));
  return 0;
}
