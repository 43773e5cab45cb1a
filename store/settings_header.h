// The installation's parameters, kept in records -7..0 of the index file.
#pragma once
#include <array>
#include <cstdint>
#include <string>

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

void LoadSettings();
void SetFirstRunDefaults();
void WriteSettingsHeader();
void WriteCountRecordSettings();

}  // namespace vorn
