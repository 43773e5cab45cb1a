/*
 * Keeps, for each user and store, the set of announcement digests already shown, in a small text
 * file outside the store. LoadSeenState derives the store key from the canonical store path, then
 * reads and parses the file, falling back to an empty set when the file is missing or damaged.
 * SelectNew and RecordShown query and grow the set. SaveSeenState drops the digests of
 * announcements that have gone and, only when the set changed, rewrites the file through a
 * temporary file and a replace.
 */
#include "desk/seen_state.h"

#include <algorithm>

#include "platform/dos_errors.h"
#include "platform/files.h"
#include "store/digest.h"

namespace vorn {
namespace {

// A SHA-256 digest written as hex: 32 bytes at two characters each.
constexpr size_t kDigestLength = 64;
// The file's name: the first half of the store key, enough to tell stores apart;
// the whole key inside the file settles it.
constexpr size_t kFileNameKeyLength = 32;

bool IsLowerHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool IsDigest(std::string_view text) { return text.size() == kDigestLength && IsLowerHex(text); }

std::string StoreKeyOf(std::string_view canonicalPath) {
  const auto digest = Sha256(canonicalPath);
  return HexText(digest.data(), digest.size());
}

// Splits off the next line (without its LF); false when no whole line is left.
bool NextLine(std::string_view& text, std::string_view& line) {
  const size_t end = text.find('\n');
  if (end == std::string_view::npos) return false;
  line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return true;
}

// A count written by us: decimal digits without a leading zero (0 itself aside).
bool ParseCount(std::string_view text, size_t& count) {
  // At most nine digits are accepted, so the value stays below one thousand million and cannot
  // overflow; "0" is allowed, but "012" is not.
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == '0')) return false;
  count = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    count = count * 10 + static_cast<size_t>(c - '0');
  }
  return true;
}

// The whole file, or an error code; DosFileNotFound when there is none.
uint16_t ReadFile(FileSystem& files, const std::string& path, std::string& bytes, bool& tooLong) {
  bytes.clear();
  tooLong = false;
  uint16_t handle = 0;
  if (uint16_t code = files.Open(path, kOpenReadDenyNone, handle)) {
    // A missing state directory reads as a missing file, so it too counts as a first run.
    return code == DosPathNotFound ? static_cast<uint16_t>(DosFileNotFound) : code;
  }
  uint16_t code = DosOk;
  char buffer[4096];
  for (;;) {
    size_t done = 0;
    code = files.Read(handle, buffer, sizeof buffer, done);
    if (code != DosOk || done == 0) break;
    bytes.append(buffer, done);
    // Reading stops once the size passes the limit; the caller treats the flag as a damaged file,
    // while the code stays 0.
    if (bytes.size() > kSeenStateMaxBytes) {
      tooLong = true;
      break;
    }
  }
  files.Close(handle);
  return code;
}

// Makes `directory` and every missing directory above it, each private to the user.
uint16_t MakeDirectories(FileSystem& files, const std::string& directory) {
  if (directory.empty()) return DosPathNotFound;
  if (files.Exists(directory)) return DosOk;
  const size_t slash = directory.find_last_of('/');
  // Parents are made first: for /a/b/c the recursion reaches /a, then makes /a/b and /a/b/c. A
  // slash at position 0 is the root, which is not made.
  if (slash != std::string::npos && slash > 0) {
    if (uint16_t code = MakeDirectories(files, directory.substr(0, slash))) return code;
  }
  const uint16_t code = files.MakePrivateDirectory(directory);
  // Another run of the program may have made it meanwhile.
  if (code != DosOk && files.Exists(directory)) return DosOk;
  return code;
}

uint16_t WriteAll(FileSystem& files, uint16_t handle, const std::string& bytes) {
  size_t done = 0;
  if (uint16_t code = files.Write(handle, bytes.data(), bytes.size(), done)) return code;
  // A short write that gives no error code is reported as a full disk.
  return done == bytes.size() ? static_cast<uint16_t>(DosOk) : static_cast<uint16_t>(DosDiskFull);
}

}  // namespace

std::string SeenStateDirectory(std::string_view xdgStateHome, std::string_view home) {
  auto trimmed = [](std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
  };
  if (!xdgStateHome.empty() && xdgStateHome[0] == '/') {
    const std::string base = trimmed(xdgStateHome);
    return (base == "/" ? "" : base) + "/vornbrd";
  }
  if (!home.empty() && home[0] == '/') {
    const std::string base = trimmed(home);
    return (base == "/" ? "" : base) + "/.local/state/vornbrd";
  }
  return std::string();
}

std::string SeenStateText(const std::string& storeKey, const std::set<std::string>& shown) {
  std::string text;
  text.reserve(40 + shown.size() * (kDigestLength + 1) + 80);
  text.append(kSeenStateFirstLine).push_back('\n');
  text.append("store ").append(storeKey).push_back('\n');
  for (const std::string& digest : shown) text.append(digest).push_back('\n');
  text.append("end ").append(std::to_string(shown.size())).push_back('\n');
  return text;
}

// Reads the lines in order: the format line, the store line with exactly this key, the digest
// lines, then "end <n>". Here n must equal the number of digest lines read, and nothing may follow
// it. Any other shape leaves `shown` empty and answers false.
bool ParseSeenStateText(std::string_view text, const std::string& storeKey, std::set<std::string>& shown) {
  shown.clear();
  std::string_view line;
  if (!NextLine(text, line) || line != kSeenStateFirstLine) return false;
  if (!NextLine(text, line) || line.substr(0, 6) != "store " || line.substr(6) != storeKey) return false;
  std::set<std::string> read;
  size_t lines = 0;
  for (;;) {
    // NextLine fails on text that has no final LF, so a file cut mid-line or missing its end line
    // counts as damaged.
    if (!NextLine(text, line)) return false;  // cut before its end line
    if (line.substr(0, 4) == "end ") break;
    if (!IsDigest(line)) return false;
    read.emplace(line);
    ++lines;
  }
  size_t count = 0;
  if (!ParseCount(line.substr(4), count) || count != lines || !text.empty()) return false;
  shown = std::move(read);
  return true;
}

uint16_t LoadSeenState(FileSystem& files, const std::string& stateDirectory, const std::string& storeDirectory,
                       SeenState& state) {
  state = SeenState{};
  std::string canonical;
  // When no canonical path can be had, the path as given is used, so the key is still set.
  if (files.CanonicalPath(storeDirectory, canonical) != DosOk) canonical = storeDirectory;
  state.StoreKey = StoreKeyOf(canonical);
  if (stateDirectory.empty()) return DosPathNotFound;
  state.Directory = stateDirectory;
  state.FilePath = stateDirectory + "/" + state.StoreKey.substr(0, kFileNameKeyLength) + ".seen";

  std::string bytes;
  bool tooLong = false;
  const uint16_t code = ReadFile(files, state.FilePath, bytes, tooLong);
  if (code == DosFileNotFound) return DosOk;  // a first run: everything is new
  if (code != DosOk) return code;
  // Marking the state changed makes the next save rewrite the damaged file even if no digest is
  // added.
  if (tooLong || !ParseSeenStateText(bytes, state.StoreKey, state.Shown)) {
    state.Shown.clear();
    state.Damaged = true;
    state.Changed = true;
  }
  return DosOk;
}

std::vector<size_t> SelectNew(const SeenState& state, const std::vector<std::string>& current) {
  std::vector<size_t> fresh;
  for (size_t i = 0; i < current.size(); ++i)
    if (!state.Shown.count(current[i])) fresh.push_back(i);
  return fresh;
}

void RecordShown(SeenState& state, const std::vector<std::string>& digests) {
  for (const std::string& digest : digests)
    if (IsDigest(digest) && state.Shown.insert(digest).second) state.Changed = true;
}

uint16_t SaveSeenState(FileSystem& files, SeenState& state, const std::vector<std::string>& existing) {
  // Pruning runs before the changed check, so announcements gone from the store are forgotten, and
  // forgetting them forces a rewrite.
  const std::set<std::string> keep(existing.begin(), existing.end());
  for (auto it = state.Shown.begin(); it != state.Shown.end();) {
    if (keep.count(*it)) {
      ++it;
    } else {
      it = state.Shown.erase(it);
      state.Changed = true;
    }
  }
  if (!state.Changed) return DosOk;
  if (state.FilePath.empty()) return DosPathNotFound;
  if (uint16_t code = MakeDirectories(files, state.Directory)) return code;

  uint16_t handle = 0;
  std::string temporary;
  // The name passed is the state file's own path plus a dot.
  if (uint16_t code = files.CreateTemporary(state.FilePath + ".", handle, temporary)) return code;
  uint16_t code = WriteAll(files, handle, SeenStateText(state.StoreKey, state.Shown));
  if (code == DosOk) code = files.Flush(handle);
  // The handle is closed whatever happened, and the first error among write, flush and close is
  // the one kept.
  const uint16_t closed = files.Close(handle);
  if (code == DosOk) code = closed;
  if (code == DosOk) code = files.ReplaceFile(temporary, state.FilePath);
  // Any failure deletes the temporary file and leaves Changed set, so a later save tries again.
  if (code != DosOk) {
    files.Delete(temporary);
    return code;
  }
  state.Damaged = false;
  state.Changed = false;
  return DosOk;
}

}  // namespace vorn
