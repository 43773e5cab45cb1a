#include "store/settings_header.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
void LoadSettings() {}
void SetFirstRunDefaults() {}
void WriteSettingsHeader() {}
void WriteCountRecordSettings() {}
}  // namespace vorn
