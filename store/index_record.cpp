#include "store/index_record.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
std::string EncodeIndexRecord(const IndexRecord&) { return std::string(kRecordSize, ' '); }
IndexRecord DecodeIndexRecord(const std::string&) { return {}; }
void ReadIndexRecord(int32_t, IndexRecord& record) { record = IndexRecord{}; }
void WriteIndexRecord(int32_t, const IndexRecord&) {}
void LockIndexRecord(int32_t) {}
void UnlockIndexRecord(int32_t) {}
std::string MarkTitle(char mark, const std::string& title) { return (std::string(1, mark) + title).substr(0, kTitleCapacity); }
}  // namespace vorn
