#include "platform/posix_host.h"

#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace vorn {
namespace {

// Mount points and sources in mountinfo carry blanks, tabs, newlines and
// backslashes as three-digit octal escapes (\040).
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
        out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

bool MountCovers(const std::string& mountPoint, const std::string& directory) {
  if (mountPoint == "/") return true;
  if (directory.compare(0, mountPoint.size(), mountPoint) != 0) return false;
  return directory.size() == mountPoint.size() || directory[mountPoint.size()] == '/';
}

std::string ShortName(const std::string& host) { return host.substr(0, host.find('.')); }

// The server named by a mount source of a network file system, or empty.
std::string ServerOfSource(const std::string& type, const std::string& source) {
  if (type == "nfs" || type == "nfs4") {
    if (!source.empty() && source[0] == '[') {  // [address]:/export
      const size_t close = source.find(']');
      return close == std::string::npos ? std::string() : source.substr(1, close - 1);
    }
    const size_t colon = source.find(':');
    return colon == std::string::npos ? std::string() : source.substr(0, colon);
  }
  if (type == "cifs" || type == "smb3" || type == "smbfs") {
    size_t start = 0;
    while (start < source.size() && (source[start] == '/' || source[start] == '\\')) ++start;
    const size_t end = source.find_first_of("/\\", start);
    return source.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }
  return std::string();
}

}  // namespace

std::string ServerFromMountInfo(const std::string& mountInfo, const std::string& directory,
                                const std::string& localHost) {
  std::istringstream lines(mountInfo);
  std::string line;
  size_t bestLength = 0;
  bool found = false;
  std::string bestType, bestSource;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> fields{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
    if (fields.size() < 7) continue;
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 2 >= fields.size()) continue;
    const std::string mountPoint = Unescape(fields[4]);
    if (!MountCovers(mountPoint, directory)) continue;
    // A later line at the same or a deeper mount point hides the earlier one.
    if (found && mountPoint.size() < bestLength) continue;
    found = true;
    bestLength = mountPoint.size();
    bestType = fields[dash + 1];
    bestSource = Unescape(fields[dash + 2]);
  }
  const std::string server = found ? ServerOfSource(bestType, bestSource) : std::string();
  return server.empty() ? ShortName(localHost) : server;
}

std::string PosixHost::ExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

std::string PosixHost::ServerName(const std::string& directory) {
  char hostName[256] = {};
  if (gethostname(hostName, sizeof hostName - 1) != 0) hostName[0] = '\0';
  std::string resolved = directory;
  if (char* real = realpath(directory.empty() ? "." : directory.c_str(), nullptr)) {
    resolved = real;
    free(real);
  }
  std::ifstream in("/proc/self/mountinfo");
  const std::string mountInfo{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ServerFromMountInfo(mountInfo, resolved, hostName);
}

std::string PosixHost::LoginName() {
  const passwd* entry = getpwuid(geteuid());
  return entry && entry->pw_name ? std::string(entry->pw_name) : std::string();
}

uint32_t PosixHost::RandomSeed() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<uint32_t>(now.tv_sec) * 2654435761u ^ static_cast<uint32_t>(now.tv_nsec) ^
         static_cast<uint32_t>(getpid());
}

std::optional<std::string> PosixHost::EnvironmentVariable(const std::string& name) {
  if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos)
    return std::nullopt;
  const char* value = getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string PosixHost::HomeDirectory() {
  if (const char* home = getenv("HOME"); home && *home) return home;
  const passwd* entry = getpwuid(geteuid());
  return entry && entry->pw_dir ? std::string(entry->pw_dir) : std::string();
}

}  // namespace vorn
