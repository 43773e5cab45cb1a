/*
 * Opens a store as a fresh program would, giving up at the first failure, and walks it: leftover
 * files, the count against the index file's size, each record against its message file, duplicate
 * titles and the removed count. Each finding is one line in problems, while records, live,
 * selected and settings let a test compare two stores.
 */
#include "support/store_check.h"

#include <filesystem>
#include <set>

#include "platform/posix_files.h"
#include "store/board.h"
#include "store/scramble.h"
#include "store/settings_header.h"

namespace vorn::testing {
namespace {

// Joins the fields with '|' in a fixed order, power user ids before public ones, so two stores'
// settings compare as one string.
std::string SettingsText(const Settings& s) {
  std::string text = s.BoardTitle + "|" + s.CompanyName + "|" + std::to_string(s.DistributionDay) + "|" +
                     std::to_string(s.DistributionHour) + "|" + std::to_string(s.CutoffDay) + "|" +
                     std::to_string(s.CutoffHour) + "|" + s.SelectedMessage + "|" +
                     std::to_string(s.ClearanceType) + "|" + s.HomeDrive + "|" + s.ApprovalFlag;
  for (const std::string& id : s.PowerUserIds) text += "|" + id;
  for (const std::string& id : s.PublicUserIds) text += "|" + id;
  return text;
}

// The title as the record carries it, from the message file's: led by the
// unapproved mark or not, cut to 40 characters.
bool TitlesAgree(const std::string& recordTitle, const std::string& fileTitle) {
  return recordTitle == fileTitle.substr(0, kTitleCapacity) || recordTitle == MarkTitle(UnapprovedMark, fileTitle);
}

}  // namespace

StoreState Inspect(const std::string& directory, bool removedMayBeShort) {
  StoreState state;
  auto problem = [&](const std::string& text) { state.problems.push_back(text); };
  PosixFileSystem files;
  NeverRetry once;
  Board board(files, directory, BuildScrambleKey(), once);
  const Status opened = board.Open();
  if (!opened.ok()) {
    problem("the store does not open: " + std::to_string(opened.code));
    return state;
  }
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename();
    if (name == kJournalName || name == kJournalDraftName) problem("left over: " + name);
    if (name.rfind("VORNMSG.M", 0) == 0) problem("left over: " + name);
  }

  // Record 0 is the count record: its FirstDay holds the number of announcements and its LastDay
  // the removed count.
  IndexRecord count;
  (void)board.ReadIndexRecord(0, count);
  const auto size = std::filesystem::file_size(board.IndexPath());
  // Counts the whole records past the first 960 bytes: 1200 bytes give (1200 - 960) / 120 = 2, and
  // any size below 960 gives 0.
  const auto inFile = static_cast<int32_t>(size >= 960 ? (size - 960) / 120 : 0);
  if (count.FirstDay > inFile || count.FirstDay > kMaxAnnouncements)
    problem("count " + std::to_string(count.FirstDay) + " beyond the " + std::to_string(inFile) + " records held");
  state.removedCount = count.LastDay;

  std::set<std::string> seen;
  // Reading stops at the smaller of the count and the records held, so a count beyond the file is
  // reported but never read past.
  for (int32_t n = 1; n <= std::min<int32_t>(count.FirstDay, inFile); ++n) {
    IndexRecord record;
    if (!board.ReadIndexRecord(n, record).ok()) problem("record " + std::to_string(n) + " cannot be read");
    const std::string head = record.Title + "|" + record.Owner + "|";
    // A removed record only adds to marked and appears as title|owner|- in records; its text is
    // not loaded, and it is kept out of live and the duplicate check.
    if (HasMark(record.Title, RemovedMark)) {
      ++state.marked;
      state.records.push_back(head + "-");
      continue;
    }
    Announcement a;
    board.LoadAnnouncement(n, record, a);
    const std::string text(a.Text());
    if (text == kNotAvailableText) problem("record " + std::to_string(n) + " (" + record.Title + ") has no text");
    else if (!TitlesAgree(record.Title, a.MessageTitle) || a.OwnerId != record.Owner)
      problem("record " + std::to_string(n) + " (" + record.Title + ") shows the file of " + a.MessageTitle);
    if (!seen.insert(record.Title).second) problem("twice: " + record.Title);
    state.records.push_back(head + text);
    state.live.push_back(head + text);
  }
  // With 3 records marked, a removed count of 2 passes only when removedMayBeShort is set; a count
  // of 4 never passes.
  const bool removedRight = state.removedCount == state.marked ||
                            (removedMayBeShort && state.removedCount + 1 == state.marked);
  if (!removedRight)
    problem("removed count " + std::to_string(state.removedCount) + " for " + std::to_string(state.marked) +
            " records marked removed");

  const int32_t selected = SelectedMessageNumber(board.settings());
  // records holds removed records too, so entry selected - 1 is record selected, and its title is
  // the text before the first '|'; a number outside 1 to N leaves the setting as stored.
  if (selected >= 1 && selected <= static_cast<int32_t>(state.records.size()))
    state.selected = state.records[static_cast<size_t>(selected - 1)].substr(0, state.records[static_cast<size_t>(selected - 1)].find('|'));
  else
    state.selected = board.settings().SelectedMessage;
  state.settings = SettingsText(board.settings());
  return state;
}

void CopyStore(const std::string& from, const std::string& to) {
  // Copies top-level entries only; copy_file with no options throws when to already holds a file
  // of that name.
  for (const auto& entry : std::filesystem::directory_iterator(from))
    std::filesystem::copy_file(entry.path(), to + "/" + entry.path().filename().string());
}

}  // namespace vorn::testing
