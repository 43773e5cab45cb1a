// The program-wide state: one DeskState for the life of the program.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/editor.h"
#include "console/menu.h"
#include "store/calendar.h"
#include "store/index_record.h"
#include "store/message_file.h"
#include "store/settings_header.h"

namespace vorn {

struct DeskState {
  std::string ScrambleKey;
  std::string ProgramDir;       // directory of the program file, without a trailing '/'
  std::string MessageBaseName;  // "/VORNMSG." or "VORNMSG."
  std::string IndexPath;
  uint16_t IndexHandle = 0;
  bool ParametersNotSet = false;
  bool LockingAvailable = false;
  vorn::Settings Settings;
  IndexRecord CountRecord;      // the count record as loaded at start-up
  std::string BoardTitleWithThe;
  DateParts Today;
  uint16_t StartupHour = 0;
  DateParts CollectionDay;
  DateParts DistributionDate;
  std::string UserId;
  uint16_t NetWareConnection = 0;
  bool ManagementAccess = false;
  std::vector<std::string> Arguments;  // command-line arguments after the program name
  std::string CommandKeyword;
  bool Interactive = false;
  bool DisplayShown = false;
  bool ApprovalNeeded = false;
  int32_t LoadPromptSeconds = 20;
  uint8_t NormalColour = 7;
  uint8_t BackgroundColour = 1;
  EditorSettings Editor;
  MenuDefinition MainMenuDefinition;
  MenuDefinition ManagementMenuDefinition;
  // The one current index record with its number, and the one current announcement.
  IndexRecord CurrentRecord;
  int16_t CurrentRecordNumber = 0;
  Announcement Current;
  // The installer draws the same screen with its own boxes (columns 6 to 74) and
  // heading lines, and remembers the directory it installs into.
  bool InstallerLayout = false;
  std::array<std::string, 2> InstallerHeading;
  std::string InstallTarget;  // without a trailing '/'
};

extern DeskState Desk;

}  // namespace vorn
