#include "store/message_file.h"

#include <algorithm>
#include <cstdio>

#include "desk/desk_state.h"
#include "platform/dos_errors.h"
#include "platform/env.h"
#include "platform/files.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/scramble.h"

namespace vorn {
namespace {

constexpr size_t kHeaderDigits = 4;
constexpr size_t kTextDigits = 5;
constexpr size_t kFieldCapacity = 255;
// Six length bytes and the five digits of the text length.
constexpr size_t kEmptyHeaderLength = 6 + kTextDigits;

bool AllDigits(const char* bytes, size_t count) {
  return std::all_of(bytes, bytes + count, [](char c) { return c >= '0' && c <= '9'; });
}

size_t DigitsValue(const char* bytes, size_t count) {
  size_t value = 0;
  for (size_t i = 0; i < count; ++i) value = value * 10 + static_cast<size_t>(bytes[i] - '0');
  return value;
}

// Reads through the read-ahead buffer; a failed read (not the end of the file) is
// shown with the letter T and repeated until it succeeds or the user presses ESC.
// Gives the number of bytes delivered.
size_t ReadWithRetries(uint16_t handle, char* destination, size_t count) {
  size_t delivered = 0;
  for (;;) {
    uint16_t wanted = static_cast<uint16_t>(count - delivered);
    ReadBufferedBlock(handle, destination + delivered, wanted);
    delivered += wanted;
    if (LastDosError < 2 || !RetryStep('T')) return delivered;
  }
}

// Fills the current announcement from an open message file. False when the file is
// damaged before its text: its length fields are not digits, do not fit the buffer
// or do not agree with the fields, or the file ends inside them. A text cut short
// by the end of the file is kept as far as it goes.
bool ReadMessageFile(uint16_t handle) {
  Announcement& a = Desk.Current;
  char* buffer = a.MessageText.data();
  if (ReadWithRetries(handle, buffer, kHeaderDigits) < kHeaderDigits || !AllDigits(buffer, kHeaderDigits)) return false;
  const size_t headerLength = DigitsValue(buffer, kHeaderDigits);
  if (headerLength < kEmptyHeaderLength || headerLength > kMessageTextRoom) return false;
  if (ReadWithRetries(handle, buffer, headerLength) < headerLength) return false;

  const size_t fieldsEnd = headerLength - kTextDigits;
  size_t pos = 0;
  for (std::string* field : {&a.FullName, &a.OwnerId, &a.Phone, &a.FirstDayText, &a.LastDayText, &a.MessageTitle}) {
    if (!TakeCountedString(pos, fieldsEnd, *field)) return false;
    ScrambleString(*field);
  }
  if (pos != fieldsEnd || !AllDigits(buffer + pos, kTextDigits)) return false;
  const size_t textLength = DigitsValue(buffer + pos, kTextDigits);
  if (textLength > kMessageTextRoom) return false;

  const size_t got = ReadWithRetries(handle, buffer, textLength);
  a.TextLength = static_cast<int16_t>(got);
  ScrambleMessageText(a.TextLength);
  return true;
}

// The announcement as far as the index record tells it, with the not-available text.
void FillFromIndexRecord() {
  Announcement& a = Desk.Current;
  const IndexRecord& r = Desk.CurrentRecord;
  a.FullName.clear();
  a.Phone.clear();
  a.OwnerId = r.Owner;
  a.FirstDayText = DayNumberToText(r.FirstDay);
  a.LastDayText = DayNumberToText(r.LastDay);
  a.MessageTitle = r.Title;
  const std::string text = kNotAvailableText;
  std::copy(text.begin(), text.end(), a.MessageText.begin());
  a.TextLength = static_cast<int16_t>(text.size());
}

void AppendField(std::string& image, std::string field) {
  if (field.size() > kFieldCapacity) field.resize(kFieldCapacity);
  ScrambleString(field);
  image.push_back(static_cast<char>(field.size()));
  image += field;
}

// The bytes of the message file for the current announcement and index record.
std::string MessageFileImage() {
  const Announcement& a = Desk.Current;
  std::string fields;
  const std::string* order[] = {&a.FullName,    &Desk.CurrentRecord.Owner, &a.Phone,
                                &a.FirstDayText, &a.LastDayText,          &a.MessageTitle};
  for (const std::string* field : order) AppendField(fields, *field);
  const size_t textLength = static_cast<size_t>(std::clamp<int>(a.TextLength, 0, static_cast<int>(kMessageTextRoom)));
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04zu", fields.size() + kTextDigits);
  std::string image = digits + fields;
  std::snprintf(digits, sizeof digits, "%05zu", textLength);
  image += digits;
  std::string text(a.MessageText.data(), textLength);
  ScrambleString(text);
  return image + text;
}

[[noreturn]] void WriteFailed(uint16_t code, uint16_t handle, const std::string& temporary, const std::string& name) {
  if (handle != 0) Files().Close(handle);
  if (!temporary.empty()) Files().Delete(temporary);
  FatalDosError(code, "writing " + name);
}

}  // namespace

std::string MessageFileName(int16_t n) {
  std::string digits = std::to_string(n);
  if (n >= 0 && digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return Desk.ProgramDir + Desk.MessageBaseName + digits;
}

bool TakeCountedString(size_t& pos, size_t limit, std::string& field) {
  const auto& text = Desk.Current.MessageText;
  if (pos >= limit || limit > text.size()) return false;
  const size_t length = static_cast<uint8_t>(text[pos]);
  if (length > limit - pos - 1) return false;
  field.assign(text.data() + pos + 1, length);
  pos += length + 1;
  return true;
}

void LoadAnnouncement(int16_t n) {
  Announcement& a = Desk.Current;
  uint16_t handle = 0;
  OpenSharedBuffered(handle, MessageFileName(n), kOpenReadDenyNone);
  // Any failure to open (not only a missing file) is shown as a missing file.
  bool loaded = false;
  if (LastDosError == DosOk) {
    loaded = ReadMessageFile(handle);
    CloseFile(handle);
  }
  if (!loaded) FillFromIndexRecord();
  a.FirstDate = DayNumberToParts(Desk.CurrentRecord.FirstDay);
  a.LastDate = DayNumberToParts(Desk.CurrentRecord.LastDay);
}

void WriteMessageFile(int16_t n) {
  CriticalSection section;
  const std::string name = MessageFileName(n);
  if (name.size() > kMaxFileNameLength) FatalDosError(DosPathNotFound, "writing " + name);
  const std::string image = MessageFileImage();

  // The new file is made beside the old one under a name of its own, and only when
  // it is complete on the disk does it take the old one's place: no reader ever
  // meets half a file, and a crash leaves the old file or the new one.
  FileSystem& files = Files();
  uint16_t handle = 0;
  std::string temporary;
  uint16_t code = DosFileExists;
  for (int attempt = 0; code == DosFileExists && attempt < 100; ++attempt) {
    temporary = name + ".tmp" + std::to_string(attempt);
    code = files.CreateNew(temporary, handle);
  }
  if (code != DosOk) WriteFailed(code, 0, "", name);
  size_t done = 0;
  code = files.Write(handle, image.data(), image.size(), done);
  if (code == DosOk && done < image.size()) code = DosDiskFull;
  if (code == DosOk) code = files.Flush(handle);
  if (code != DosOk) WriteFailed(code, handle, temporary, name);
  code = files.Close(handle);
  if (code != DosOk) WriteFailed(code, 0, temporary, name);
  code = files.ReplaceFile(temporary, name);
  if (code != DosOk) WriteFailed(code, 0, temporary, name);
}

}  // namespace vorn
