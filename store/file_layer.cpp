#include "store/file_layer.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
uint16_t LastDosError = 0;
void OpenShared(uint16_t& handle, const std::string&, uint8_t) { handle = 0; LastDosError = 1; }
void OpenSharedBuffered(uint16_t& handle, const std::string&, uint8_t) { handle = 0; LastDosError = 1; }
void CloseFile(uint16_t) {}
void SeekFile(uint16_t, int, int32_t&) {}
void ReadBytes(uint16_t, uint16_t, std::string& buffer) { buffer.clear(); }
void WriteBytes(uint16_t, uint16_t, const std::string&) {}
void LockRange(uint16_t, uint32_t, uint16_t) {}
void UnlockRange(uint16_t, uint32_t, uint16_t) {}
void ReadBufferedBlock(uint16_t, char*, uint16_t& count) { count = 0; LastDosError = 1; }
void ReadBlock(uint16_t, char*, uint16_t, uint16_t& done) { done = 0; }
void WriteBlock(uint16_t, const char*, uint16_t) {}
void CreateFile(uint16_t& handle, const std::string&) { handle = 0; LastDosError = 5; }
void DeleteFile(const std::string&) {}
void RenameFile(const std::string&, const std::string&) {}
}  // namespace vorn
