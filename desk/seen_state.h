// What one user has been shown of one store: the content digests of the
// announcements listed or displayed to them, so that a later run can show only
// what is new. It is kept with the user (one small file per store under the user's
// state directory), never in the store, so the store and the other stations are
// untouched by it.
//
// The file, in lines ending with LF:
//   vornbrd seen 1            the format and its version
//   store <64 hex>            SHA-256 of the store directory's canonical path
//   <64 hex>                  one announcement digest a line, in ascending order
//   end <count>               the number of digest lines, so that a cut file shows
// A file that does not read exactly so (another version, another store, cut short,
// garbled) counts as damaged: everything is new, and the next save writes it anew.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class FileSystem;

inline constexpr std::string_view kSeenStateFirstLine = "vornbrd seen 1";
// A state file longer than this is not one we wrote (999 announcements take 65 KB).
inline constexpr size_t kSeenStateMaxBytes = 256 * 1024;

struct SeenState {
  std::string Directory;          // where the file lives
  std::string FilePath;           // Directory + "/" + the store's file name
  std::string StoreKey;           // SHA-256 hex of the store directory's canonical path
  std::set<std::string> Shown;    // digests of announcements shown
  bool Damaged = false;           // the file was there but unreadable as ours
  bool Changed = false;           // differs from the file: the next save writes it
};

// The state directory of the user: $XDG_STATE_HOME/vornbrd when that variable is an
// absolute path, otherwise $HOME/.local/state/vornbrd (a relative or empty value is
// ignored, as the base-directory convention asks). Empty when neither is usable.
std::string SeenStateDirectory(std::string_view xdgStateHome, std::string_view home);

// Reads the state of the store in `storeDirectory` from `stateDirectory`. A missing
// or damaged file gives an empty set (everything is new) and answers 0, as does a
// store directory whose canonical name cannot be had (the name as given is used
// then). Answers an old error code, again with an empty set, only when there is no
// state directory or the file exists but cannot be read; the state is usable in
// every case.
uint16_t LoadSeenState(FileSystem& files, const std::string& stateDirectory, const std::string& storeDirectory,
                       SeenState& state);

// The places in `current` of the digests not shown yet, in the order given.
std::vector<size_t> SelectNew(const SeenState& state, const std::vector<std::string>& current);

// Notes the digests as shown.
void RecordShown(SeenState& state, const std::vector<std::string>& digests);

// Keeps only the digests that are in `existing` (the announcements still in the
// store) and, when that changed anything or the file was damaged, writes the file
// atomically: a new private file beside it, flushed, renamed over it, the directory
// flushed. The state directory and its missing parents are made private to the
// user. Answers 0, or the old error code of the step that failed; the file then is
// as it was before, and no temporary file is left.
uint16_t SaveSeenState(FileSystem& files, SeenState& state, const std::vector<std::string>& existing);

// The file's bytes for a store key and a set of digests.
std::string SeenStateText(const std::string& storeKey, const std::set<std::string>& shown);
// Reads the file's bytes; false when they are damaged.
bool ParseSeenStateText(std::string_view text, const std::string& storeKey, std::set<std::string>& shown);

}  // namespace vorn
