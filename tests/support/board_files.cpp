/*
 * Builds a board store's index file and numbered message files byte by byte, so tests can start
 * from a known store. Record lays out one 120-byte record from counted text fields (a length byte,
 * then the text cut to capacity) and little-endian 16-bit words at fixed offsets. WriteBoardStore
 * joins, in order, a header record, four power-user records, two empty records, the count record
 * and one record per announcement. It also writes a message file for each announcement that asks
 * for one. TodayByTheClock turns the local date into a day number.
 */
#include "support/board_files.h"

#include <time.h>

#include <cstdio>

#include "store/scramble.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

std::string Scrambled(std::string text) {
  const std::string key = BuildScrambleKey();
  // XORs each byte with the key, starting again at key[0] every key.size() bytes, so scrambling
  // twice gives the text back.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(text[i] ^ key[i % key.size()]);
  return text;
}

void PutText(std::string& image, size_t at, size_t capacity, const std::string& text) {
  // Puts a length byte at `at` and the text right after it, cut to capacity; for example title
  // "Daily" at 70 gives image[70] = 5 and bytes 71 to 75.
  const std::string cut = text.substr(0, capacity);
  image[at] = static_cast<char>(cut.size());
  image.replace(at + 1, cut.size(), cut);
}

void PutWord(std::string& image, size_t at, uint16_t value) {
  // Low byte first.
  image[at] = static_cast<char>(value & 0xFF);
  image[at + 1] = static_cast<char>(value >> 8);
}

std::string Record(const std::string& owner, uint16_t firstDay, uint16_t lastDay, const std::string& title,
                   const std::string& password = "") {
  std::string image(120, ' ');
  PutText(image, 0, 65, owner);
  PutWord(image, 66, firstDay);
  PutWord(image, 68, lastDay);
  PutText(image, 70, 40, title);
  PutText(image, 111, 8, password);
  return image;
}

std::string Digits(unsigned value, int width) {
  char buffer[16];
  // Zero-pads to the width, for example Digits(7, 3) gives "007".
  std::snprintf(buffer, sizeof buffer, "%0*u", width, value);
  return buffer;
}

std::string MessageFile(const BoardAnnouncement& a) {
  const std::string fields[] = {"Jo Smith", a.owner, "555-0100", DayNumberToText(a.firstDay),
                                DayNumberToText(a.lastDay), a.title};
  std::string header;
  // Each field is its unscrambled length byte followed by its scrambled bytes, and every field's
  // scramble restarts at key index 0.
  for (const std::string& f : fields) header += static_cast<char>(f.size()) + Scrambled(f);
  header += Digits(static_cast<unsigned>(a.text.size()), 5);
  // The four-digit prefix counts the header, including its five-digit text length, but not the
  // text.
  return Digits(static_cast<unsigned>(header.size()), 4) + header + Scrambled(a.text);
}

}  // namespace

void WriteBoardStore(const std::string& directory, const BoardStore& store) {
  std::string index;
  // The title field is two blanks and then selectedMessage padded or cut to four characters, so
  // "T" gives "  T   ".
  index += Record(store.version + "\x1A" + Scrambled(store.companyName), store.clearanceType, 0,
                  "  " + (store.selectedMessage + "    ").substr(0, 4));
  // Only the fourth power-user record carries the approval flag, in its first-day word.
  for (int i = 0; i < 4; ++i)
    index += Record(Scrambled(store.powerUserIds[i]), i == 3 ? static_cast<uint16_t>(store.approvalFlag) : 0, 0, "");
  index += Record("", 0, 0, "");
  index += Record("", 0, 0, "");
  const std::string schedule = {'\x01', '\x0D', '\x01', '\x09'};
  // The count record is the eighth record, and its first-day word holds the number of
  // announcements, so announcement n lands at record 7 + n.
  index += Record(std::string("VORN 03/06/93\x1A") + schedule, static_cast<uint16_t>(store.announcements.size()), 0,
                  store.boardTitle);
  for (size_t n = 1; n <= store.announcements.size(); ++n) {
    const BoardAnnouncement& a = store.announcements[n - 1];
    index += Record(a.owner, a.firstDay, a.lastDay, a.title, "\x08");
    if (a.withMessageFile)
      WriteWholeFile(directory + "/VORNMSG." + Digits(static_cast<unsigned>(n), 3), MessageFile(a));
  }
  WriteWholeFile(directory + "/VORNMSG.NDX", index);
}

DayNumber TodayByTheClock() {
  const time_t now = time(nullptr);
  tm local{};
  // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900 below; the weekday is
  // discarded.
  localtime_r(&now, &local);
  DayNumber number = 0;
  uint16_t weekday = 0;
  DateToDayNumber(static_cast<uint16_t>(local.tm_mon + 1), static_cast<uint16_t>(local.tm_mday),
                  static_cast<uint16_t>(local.tm_year + 1900), number, weekday);
  return number;
}

}  // namespace vorn::testing
