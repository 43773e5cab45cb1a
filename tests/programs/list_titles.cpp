// Lists the announcements current today in the store of a directory.
#include <cstdio>
#include <ctime>

#include "platform/posix_files.h"
#include "store/board.h"
#include "store/calendar.h"
#include "store/scramble.h"

// Exits with 2 on a wrong argument count and with 1 when the store cannot be opened or its counts
// read; otherwise it prints one line for each record current today.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: list_titles DIRECTORY\n");
    return 2;
  }
  vorn::PosixFileSystem files;
  vorn::NeverRetry once;  // a record another station holds: give up at once
  vorn::Board store(files, argv[1], vorn::BuildScrambleKey(), once);
  const vorn::Status opened = store.Open();
  if (!opened.ok()) {
    std::fprintf(stderr, "list_titles: no store in %s (DOS error %u)\n", argv[1], opened.code);
    return 1;
  }

  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  vorn::DayNumber today = 0;
  uint16_t weekday = 0;
  // tm_mon counts from 0 and tm_year from 1900, so 5 March 2024 is passed as month 3, day 5, year
  // 2024.
  vorn::DateToDayNumber(static_cast<uint16_t>(local->tm_mon + 1), static_cast<uint16_t>(local->tm_mday),
                        static_cast<uint16_t>(local->tm_year + 1900), today, weekday);

  vorn::StoreCounts counts;
  if (!store.ReadCounts(counts).ok()) return 1;
  // Records are numbered 1 to Records inclusive; one whose index record fails to read is skipped,
  // not fatal.
  for (int32_t n = 1; n <= counts.Records; ++n) {
    vorn::IndexRecord record;
    if (!store.ReadIndexRecord(n, record).ok() || !vorn::IsCurrent(record, today)) continue;
    vorn::Announcement announcement;
    store.LoadAnnouncement(n, record, announcement);
    // The title is padded to 40 columns so that the full names line up.
    std::printf("%3d  %-40s  %s\n", static_cast<int>(n), record.Title.c_str(), announcement.FullName.c_str());
  }
  return 0;
}
