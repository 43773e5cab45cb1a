#include "store/message_file.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
std::string MessageFileName(int16_t) { return {}; }
void LoadAnnouncement(int16_t) {}
void WriteMessageFile(int16_t) {}
}  // namespace vorn
