// The installation's parameters, kept in records -7..0 of the index file, and their
// encoding. The records are read and written by the Board (store/board.h).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/index_record.h"

namespace vorn {

inline constexpr char kStoreSignature[] = "VORN2.4  \x1A";      // 10 characters
inline constexpr char kStoreVersion[] = "VORN2.4  ";            // 9 characters
inline constexpr char kCountSignature[] = "VORN 03/06/93\x1A";  // 14 characters

struct Settings {
  std::string BoardTitle;
  std::string CompanyName;
  uint16_t DistributionDay = 0;   // 0 Sunday .. 6 Saturday, 9 none
  uint16_t DistributionHour = 0;  // 0..23
  uint16_t CutoffDay = 0;         // 0..6
  uint16_t CutoffHour = 0;        // 0..23
  std::string SelectedMessage;    // "T", "0" or an announcement number
  uint16_t ClearanceType = 0;     // 1, 2 or 3
  std::string HomeDrive;          // such as "H:", two blanks when none
  char ApprovalFlag = 'N';        // 'Y' or 'N'
  std::array<std::string, 4> PowerUserIds;
  std::array<std::string, 2> PublicUserIds;
  std::string StoreVersion;
};

// The defaults of a directory that holds no store yet.
Settings FirstRunSettings();

// The settings from the header records -7..-1 (header[0] is record -7) and the
// count record, unscrambled with `key`. Whatever the records hold is taken as it
// stands: a store of another version shows only in StoreVersion.
Settings DecodeSettings(const std::array<IndexRecord, 7>& header, const IndexRecord& countRecord,
                        std::string_view key);

// The two normalisations of a save, which stay in memory: HomeDrive padded to two
// characters, an empty SelectedMessage made "0" and its first character upper case.
void NormaliseSettings(Settings& settings);
// Records -7..-1 for the settings (header[0] is record -7), scrambled with `key`.
std::array<IndexRecord, 7> EncodeSettingsHeader(const Settings& settings, std::string_view key);
// The count record with the settings' signature, schedule and board title; its
// counts and password stay as `countRecord` holds them.
IndexRecord EncodeCountRecordSettings(const Settings& settings, IndexRecord countRecord);

// A whole number as the parameters form and the selected message take it: leading
// blanks, an optional sign, then digits only; anything else, or a value outside 16
// bits, gives 0.
int16_t WholeNumberOrZero(const std::string& text);
// The selected message as a number: 0 for the titles (T), else the number it holds.
int32_t SelectedMessageNumber(const Settings& settings);

}  // namespace vorn
