/*
 * Supplies the desk-user fixture: scripted keys, the exact bytes records and message files should
 * have on disk, and helpers that shape the store and read the screen. KeyWatchingConsole calls
 * onKey once per key, skipping the scan-code byte of a two-byte key, and NoteAtEveryKey hooks into
 * it. AddScript turns text with bracketed names into character and scan keys. RecordImage and
 * MessageImage rebuild the on-disk layout field by field, for tests to compare with the files.
 * PostPattern posts through Post and then edits the index record for states that live only there.
 */
#include "support/desk_user_fixture.h"

#include "console/screen_frame.h"
#include "store/index_record.h"
#include "store/scramble.h"

namespace vorn::testing {

uint8_t KeyWatchingConsole::ReadKey() {
  // A key without a character arrives as 0 and then a scan code; secondByte_ stops the scan byte
  // from counting as a new key.
  if (!secondByte_ && onKey) onKey();
  const uint8_t b = WatchedConsole::ReadKey();
  // A 0 read as the second byte does not set the flag again, so the next read counts as a new key.
  secondByte_ = b == 0 && !secondByte_;
  return b;
}

void AddScript(FakeConsole& con, const std::string& script) {
  static const struct {
    const char* name;
    int scanCode;  // -1: a character key
    char character;
  } kNames[] = {{"<U>", 0x48, 0},   {"<D>", 0x50, 0},    {"<L>", 0x4B, 0},    {"<R>", 0x4D, 0},
                {"<PgUp>", 0x49, 0}, {"<PgDn>", 0x51, 0}, {"<F9>", 0x43, 0},   {"<F10>", 0x44, 0},
                {"<Esc>", -1, '\x1B'}, {"<Enter>", -1, '\r'}};
  // Names are tried in table order and the first match wins; a '<' that starts no name is a plain
  // key, so "<X>" gives three keys.
  size_t i = 0;
  while (i < script.size()) {
    bool named = false;
    for (const auto& n : kNames) {
      const std::string name = n.name;
      if (script.compare(i, name.size(), name) != 0) continue;
      if (n.scanCode >= 0) con.AddScan(static_cast<uint8_t>(n.scanCode));
      else con.AddKeys(std::string(1, n.character));
      i += name.size();
      named = true;
      break;
    }
    if (!named) con.AddKeys(script.substr(i++, 1));
  }
}

namespace {

// Pads with blanks to capacity + 1 bytes; "AB" with capacity 8 gives 2, 'A', 'B' and six blanks.
std::string CountedField(const std::string& text, size_t capacity) {
  std::string field(1, static_cast<char>(text.size()));
  field += text;
  field.resize(capacity + 1, ' ');
  return field;
}

std::string LittleEndian(uint16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// For example Digits(42, 5) gives "00042".
std::string Digits(size_t value, size_t width) {
  std::string digits = std::to_string(value);
  return std::string(width - digits.size(), '0') + digits;
}

}  // namespace

std::string Scrambled(std::string text) {
  ScrambleString(text, BuildScrambleKey());
  return text;
}

std::string RecordImage(const ExpectedRecord& r) {
  // The field widths are 66 + 2 + 2 + 41 + 9 = 120 bytes, one whole record.
  return CountedField(r.Owner, 65) + LittleEndian(r.FirstDay) + LittleEndian(r.LastDay) + CountedField(r.Title, 40) +
         CountedField(r.Password, 8);
}

std::string MessageImage(const ExpectedMessage& m) {
  std::string header;
  for (const std::string* field : {&m.FullName, &m.Owner, &m.Phone, &m.FirstDayText, &m.LastDayText, &m.Title})
    header += static_cast<char>(field->size()) + Scrambled(*field);
  header += Digits(m.Text.size(), 5);
  // The four-digit prefix is the header length, fields and text length included, but not the text.
  return Digits(header.size(), 4) + header + Scrambled(m.Text);
}

std::string DeskUserTest::RecordBytes(int32_t n) const {
  // Record n is the (n + 8)th 120-byte block of the file, so n = 1 starts at byte 960.
  return IndexBytes().substr(static_cast<size_t>(n + 7) * kRecordSize, kRecordSize);
}

void DeskUserTest::SetUp() {
  // The base SetUp runs first; the console is installed before CreateStore runs.
  StoreTest::SetUp();
  Env().console = &con_;
  noted_.clear();
  CreateStore();
  session_.UserId = "USER1";
  session_.ManagementAccess = false;
  board().settings().ClearanceType = 3;
  SetNormalColours(style_);
}

void DeskUserTest::NoteAtEveryKey(std::function<std::string()> what) {
  // The lambda holds this, so it works only while the fixture lives.
  con_.onKey = [this, what] { noted_.push_back(what()); };
}

void DeskUserTest::PostPattern(const std::string& pattern) {
  int number = 0;
  for (char kind : pattern) {
    ++number;
    Posting p;
    // Titles are two digits below 10, so the seventh is "07" and the twelfth "12".
    p.Title = (number < 10 ? "0" : "") + std::to_string(number);
    // 'l' gives an owner that differs from the desk user only in case.
    p.Owner = kind == 'o' ? "USER2" : kind == 'l' ? "user1" : "USER1";
    if (kind == 'f') p.FirstDay = static_cast<DayNumber>(session_.Today.Number + 1);
    const int16_t n = Post(p);
    // The mark is put before the stored title after Post has written the record.
    if (kind == 'u' || kind == 'r') {  // the mark lives in the index record only
      IndexRecord record = ReadRecord(n);
      record.Title = MarkTitle(kind == 'u' ? UnapprovedMark : RemovedMark, record.Title);
      WriteRecord(n, record);
    }
  }
}

void DeskUserTest::SetCountInStore(uint16_t count) {
  // The store only trusts a count of records that its index file holds.
  if (IndexBytes().size() < static_cast<size_t>(count + 8) * kRecordSize) WriteRecord(count, IndexRecord{});
  // The count lives in record 0's first-day word.
  IndexRecord record = ReadRecord(0);
  record.FirstDay = count;
  WriteRecord(0, record);
}

std::string DeskUserTest::Row(int row, int from, int to) const {
  std::string text = con_.RowText(row, from, to);
  // An all-blank row gives npos + 1 = 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string DeskUserTest::HelpBox() const {
  std::string text;
  for (int row = 21; row <= 24; ++row) {
    std::string line = Row(row, 6, 76);
    line.erase(0, line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
    // Row 21 gets no bar, so four rows give three '|' separators.
    text += (row > 21 ? "|" : "") + line;
  }
  return text;
}

}  // namespace vorn::testing
