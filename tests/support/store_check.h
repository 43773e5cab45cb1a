// What a new program finds in a store, and whether it holds together: the checks
// that the crash, fault and load tests make after each trial.
#pragma once
#include <string>
#include <vector>

namespace vorn::testing {

struct StoreState {
  // Each record 1 to N as "title|owner|text" (the text "-" for a removed record),
  // and the same for the records that are not removed, in order.
  std::vector<std::string> records;
  std::vector<std::string> live;
  uint16_t removedCount = 0;   // the count record's
  int marked = 0;              // records marked removed
  std::string selected;        // the title the selected message names, else the setting itself
  std::string settings;        // every setting, as one text
  // What does not hold together: no message file for an announcement, another
  // announcement's file, an announcement twice, a count beyond the file, a removed
  // count that is wrong, a journal or a moved file left over.
  std::vector<std::string> problems;
};

// Opens the store in `directory` as a new program does (on a file system of its own,
// giving up at the first failure) and reads all of it. A removed count one below the
// marked records is allowed when `removedMayBeShort` (a removal stopped between its
// two writes).
StoreState Inspect(const std::string& directory, bool removedMayBeShort = false);

// Copies every file of `from` into `to` (an empty directory).
void CopyStore(const std::string& from, const std::string& to);

}  // namespace vorn::testing
