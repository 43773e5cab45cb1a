#include "store/index_record.h"

#include <algorithm>

#include "desk/desk_state.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/file_layer.h"

namespace vorn {
namespace {

// Byte offsets of the fields in a record image.
constexpr size_t kOwnerAt = 0, kFirstDayAt = 66, kLastDayAt = 68, kTitleAt = 70, kPasswordAt = 111;

void PutText(std::string& image, size_t at, size_t capacity, const std::string& text) {
  const size_t length = std::min(text.size(), capacity);
  image[at] = static_cast<char>(length);
  image.replace(at + 1, length, text, 0, length);
}

void PutNumber(std::string& image, size_t at, uint16_t value) {
  image[at] = static_cast<char>(value & 0xFF);
  image[at + 1] = static_cast<char>(value >> 8);
}

// A text field of an image that may be cut short: the length byte says how many
// characters follow, at most the capacity, and only those within the image count.
std::string TakeText(const std::string& image, size_t at, size_t capacity) {
  if (at >= image.size()) return {};
  const size_t length = std::min<size_t>(static_cast<uint8_t>(image[at]), capacity);
  const size_t available = std::min(length, image.size() - (at + 1));
  return image.substr(at + 1, available);
}

uint16_t TakeNumber(const std::string& image, size_t at) {
  if (at + 1 >= image.size()) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(image[at]) | static_cast<uint8_t>(image[at + 1]) << 8);
}

// Record n lies at byte (n + 7) * 120, in 32-bit arithmetic.
int32_t RecordOffset(int32_t n) { return static_cast<int32_t>((static_cast<int64_t>(n) + 7) * kRecordSize); }

}  // namespace

std::string EncodeIndexRecord(const IndexRecord& record) {
  std::string image(kRecordSize, ' ');
  PutText(image, kOwnerAt, kOwnerCapacity, record.Owner);
  PutNumber(image, kFirstDayAt, record.FirstDay);
  PutNumber(image, kLastDayAt, record.LastDay);
  PutText(image, kTitleAt, kTitleCapacity, record.Title);
  PutText(image, kPasswordAt, kPasswordCapacity, record.Password);
  return image;
}

IndexRecord DecodeIndexRecord(const std::string& image) {
  IndexRecord record;
  record.Owner = TakeText(image, kOwnerAt, kOwnerCapacity);
  record.FirstDay = TakeNumber(image, kFirstDayAt);
  record.LastDay = TakeNumber(image, kLastDayAt);
  record.Title = TakeText(image, kTitleAt, kTitleCapacity);
  record.Password = TakeText(image, kPasswordAt, kPasswordCapacity);
  return record;
}

bool RetryStep(char letter) {
  Console& con = Con();
  uint8_t key = 0;
  if (con.KeyPressed()) key = con.ReadKey();
  // Letter and code in the bottom right corner, written cell by cell so that the
  // last column never scrolls the screen; a shorter code blanks what a longer one left.
  std::string status = letter + std::to_string(LastDosError);
  status.resize(std::max<size_t>(status.size(), 3), ' ');
  for (size_t i = 0; i < status.size() && 77 + static_cast<int>(i) <= kScreenColumns; ++i)
    con.PutCell(77 + static_cast<int>(i), kScreenRows, Cell{static_cast<uint8_t>(status[i]), con.Attribute()});
  con.GotoXY(11, 24);
  if (key == 0x1B) return false;
  // Rest a moment before the next try, but wake at once for a key such as ESC.
  con.WaitForKey(kRetryPauseMilliseconds);
  return true;
}

void ReadIndexRecord(int32_t n, IndexRecord& record) {
  std::string image;
  for (;;) {
    int32_t position = RecordOffset(n);
    SeekFile(Desk.IndexHandle, 0, position);
    if (LastDosError == 0) ReadBytes(Desk.IndexHandle, kRecordSize, image);
    if (LastDosError == 0) break;
    if (!RetryStep('R')) {
      record = IndexRecord{};
      return;
    }
  }
  record = DecodeIndexRecord(image);
}

void WriteIndexRecord(int32_t n, const IndexRecord& record) {
  const std::string image = EncodeIndexRecord(record);
  for (;;) {
    int32_t position = RecordOffset(n);
    SeekFile(Desk.IndexHandle, 0, position);
    if (LastDosError == 0) WriteBytes(Desk.IndexHandle, kRecordSize, image);
    if (LastDosError == 0 || !RetryStep('R')) return;
  }
}

void LockIndexRecord(int32_t n) {
  LastDosError = 0;
  if (!Desk.LockingAvailable) return;
  for (;;) {
    LockRange(Desk.IndexHandle, static_cast<uint32_t>(RecordOffset(n)), kRecordSize);
    if (LastDosError == 0 || !RetryStep('L')) return;
  }
}

void UnlockIndexRecord(int32_t n) {
  LastDosError = 0;
  if (!Desk.LockingAvailable) return;
  for (;;) {
    UnlockRange(Desk.IndexHandle, static_cast<uint32_t>(RecordOffset(n)), kRecordSize);
    if (LastDosError == 0 || !RetryStep('U')) return;
  }
}

std::string MarkTitle(char mark, const std::string& title) {
  return (std::string(1, mark) + title).substr(0, kTitleCapacity);
}

}  // namespace vorn
