/*
 * Answers PosixHost's questions from Linux sources: /proc/self/exe for the executable,
 * /proc/self/mountinfo for a directory's file server, the password database for the login name and
 * home, and the clock and process id for a seed. ServerFromMountInfo works only on the text it is
 * given, and ServerName gathers the host name, the resolved directory and the mountinfo text for
 * it. ChooseStoreDirectory holds the directory rule that StoreDirectory applies in both kinds of
 * run. In a secure run, StoreDirectory, EnvironmentVariable and HomeDirectory take nothing from
 * the environment.
 */
#include "platform/posix_host.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "distribution.h"
#include "platform/env.h"
#include "platform/group_privilege.h"

namespace vorn {
namespace {

// Mount points and sources in mountinfo carry blanks, tabs, newlines and
// backslashes as three-digit octal escapes (\040).
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    // An escape needs three more characters after the backslash; a shorter or non-octal one is
    // copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string_view::npos) {
        // Example: "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
        out.push_back(static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

bool MountCovers(std::string_view mountPoint, std::string_view directory) {
  if (mountPoint == "/") return true;
  // The prefix must end at a path boundary: "/home" covers "/home" and "/home/a" but not
  // "/homework".
  if (directory.substr(0, mountPoint.size()) != mountPoint) return false;
  return directory.size() == mountPoint.size() || directory[mountPoint.size()] == '/';
}

// "a.b.c" gives "a"; a name without a dot comes back whole.
std::string ShortName(const std::string& host) { return host.substr(0, host.find('.')); }

// The server named by a mount source of a network file system, or empty.
std::string ServerOfSource(std::string_view type, const std::string& source) {
  if (type == "nfs" || type == "nfs4") {
    // A bracketed host such as "[fe80::1]:/export" keeps its colons; without a closing bracket the
    // answer is empty.
    if (!source.empty() && source[0] == '[') {  // [address]:/export
      const size_t close = source.find(']');
      return close == std::string::npos ? std::string() : source.substr(1, close - 1);
    }
    const size_t colon = source.find(':');
    // An NFS source with no colon names no server, so the answer is empty.
    return colon == std::string::npos ? std::string() : source.substr(0, colon);
  }
  if (type == "cifs" || type == "smb3" || type == "smbfs") {
    // Leading '/' and '\' are skipped, so "//srv/share" and "\\srv\share" both give "srv".
    size_t start = 0;
    while (start < source.size() && (source[start] == '/' || source[start] == '\\')) ++start;
    const size_t end = source.find_first_of("/\\", start);
    return source.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  return std::string();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The blank-separated words of one line, as views into it.
void SplitWords(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  size_t i = 0;
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return;
    const size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    words.push_back(line.substr(start, i - start));
  }
}

// The whole of a file that may not tell its size (procfs), or empty.
std::string ReadWholeFile(const char* path) {
  std::string text;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

}  // namespace

std::string ServerFromMountInfo(const std::string& mountInfo, const std::string& directory,
                                const std::string& localHost) {
  const std::string_view text = mountInfo;
  std::vector<std::string_view> fields;
  std::string unescaped;  // a mount point with escapes in it, spelt out
  size_t bestLength = 0;
  bool found = false;
  std::string_view bestType, bestSource;
  // The last line is read even without a final newline; start then passes the end and the loop
  // stops.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    SplitWords(text.substr(start, end - start), fields);
    start = end + 1;
    if (fields.size() < 7) continue;
    // Field 4 is the mount point; optional fields start at index 6 and end at a lone "-", after
    // which come the type and the source.
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    // A line with no "-" or with fewer than two words after it is skipped.
    if (dash + 2 >= fields.size()) continue;
    std::string_view mountPoint = fields[4];
    if (mountPoint.find('\\') != std::string_view::npos) {
      unescaped = Unescape(mountPoint);
      mountPoint = unescaped;
    }
    if (!MountCovers(mountPoint, directory)) continue;
    // A later line at the same or a deeper mount point hides the earlier one.
    if (found && mountPoint.size() < bestLength) continue;
    found = true;
    bestLength = mountPoint.size();
    bestType = fields[dash + 1];
    bestSource = fields[dash + 2];
  }
  // The source is unescaped before parsing; a local file system or an unparsable source falls back
  // to the short host name.
  const std::string server = found ? ServerOfSource(bestType, Unescape(bestSource)) : std::string();
  return server.empty() ? ShortName(localHost) : server;
}

PosixHost::PosixHost() : buildStoreDirectory_(VORN_STORE_DIR) {}

std::string PosixHost::ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // A length that fills the buffer may be cut short, so it counts as failure, as does an error.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

std::string PosixHost::ServerName(const std::string& directory) {
  char hostName[256] = {};
  // The last byte stays zero, so a cut-off name is still terminated; on failure the host name is
  // empty.
  if (gethostname(hostName, sizeof hostName - 1) != 0) hostName[0] = '\0';
  std::string resolved = directory;
  // realpath makes the directory absolute and free of links, as ServerFromMountInfo requires; if
  // it fails, the directory is used as given.
  if (char* real = realpath(directory.empty() ? "." : directory.c_str(), nullptr)) {
    resolved = real;
    free(real);
  }
  return ServerFromMountInfo(ReadWholeFile("/proc/self/mountinfo"), resolved, hostName);
}

std::string PosixHost::LoginName() {
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_name ? std::string(entry->pw_name) : std::string();
}

std::string ChooseStoreDirectory(const char* fromEnvironment, const std::string& buildDefault,
                                 const std::string& programDirectory, const std::string& currentDirectory) {
  std::string chosen =
      fromEnvironment != nullptr && *fromEnvironment != '\0' ? std::string(fromEnvironment) : buildDefault;
  if (chosen.empty()) return programDirectory;
  // Example: "store/" with current directory "/home/u" becomes "/home/u/store/", then
  // "/home/u/store"; with current "/" it becomes "/store".
  if (chosen[0] != '/' && !currentDirectory.empty())
    chosen = (currentDirectory == "/" ? "" : currentDirectory) + "/" + chosen;
  while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
  return chosen;
}

std::string PosixHost::StoreDirectory() {
  std::string current;
  if (char* cwd = getcwd(nullptr, 0)) {
    current = cwd;
    free(cwd);
  }
  const char* fromEnvironment = std::getenv("VORNBRD_DIR");
  if (SecureRun()) {
    // Whoever starts a set-group-ID board must not choose which files it opens with
    // its group. (Without a fixed directory the program refuses to run at all.)
    const std::string fixed = ChooseStoreDirectory(nullptr, buildStoreDirectory_, std::string(), std::string());
    // ignoredNoted_ keeps the warning to one line per PosixHost object.
    if (fromEnvironment != nullptr && *fromEnvironment != '\0' && !ignoredNoted_) {
      ignoredNoted_ = true;
      std::fprintf(stderr, "vornbrd: VORNBRD_DIR is ignored: this board is installed set-group-ID and keeps its store in %s\n",
                   fixed.c_str());
    }
    return fixed;
  }
  return ChooseStoreDirectory(fromEnvironment, buildStoreDirectory_, Host::StoreDirectory(), current);
}

void PosixHost::DropStorePrivilege() {
  // A refusal writes one line to standard error and ends the program with status 1.
  if (GroupPrivilege::OfProcess().DropForGood()) return;
  std::fprintf(stderr, "vornbrd: the board's group could not be given up\n");
  EndProgram(1);
}

uint32_t PosixHost::RandomSeed() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Multiplication binds tighter than ^, so the scaled seconds are XORed with the nanoseconds and
  // the process id.
  return static_cast<uint32_t>(now.tv_sec) * 2654435761u ^ static_cast<uint32_t>(now.tv_nsec) ^
         static_cast<uint32_t>(getpid());
}

std::optional<std::string> PosixHost::EnvironmentVariable(const std::string& name) {
  if (SecureRun()) return std::nullopt;
  // A name with '=' or an embedded NUL could not be looked up as given, so it answers nothing.
  if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos)
    return std::nullopt;
  const char* value = getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string PosixHost::HomeDirectory() {
  // An empty HOME counts as unset and falls through to the password entry.
  if (!SecureRun())
    if (const char* home = getenv("HOME"); home && *home) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir ? std::string(entry->pw_dir) : std::string();
}

}  // namespace vorn
