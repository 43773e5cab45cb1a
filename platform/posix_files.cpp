#include "platform/posix_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos_errors.h"

namespace vorn {
namespace {

enum class Op { Open, Read, Write, Lock, Seek, Other };

// The cause of the last failure, for ErrorText: the errno behind the old code, or
// words of our own where no errno stands behind it.
struct LastFailure {
  uint16_t code = 0;
  int err = 0;
  const char* text = nullptr;
};
thread_local LastFailure gLastFailure;

uint16_t MapErrorCode(int err, Op op);

// The old error code for an errno of the host, noted as the last failure.
uint16_t MapError(int err, Op op) {
  const uint16_t code = MapErrorCode(err, op);
  gLastFailure = LastFailure{code, err, nullptr};
  return code;
}

// A name that leads to something other than a regular file.
uint16_t NotRegularFile() {
  gLastFailure = LastFailure{DosAccessDenied, 0, "Not a regular file"};
  return DosAccessDenied;
}

uint16_t MapErrorCode(int err, Op op) {
  switch (err) {
    case ENOENT: return DosFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return DosPathNotFound;
    case EMFILE: case ENFILE: return DosTooManyOpenFiles;
    case EPERM: case EROFS: case EEXIST: case EISDIR: case ETXTBSY: case ENOTEMPTY: return DosAccessDenied;
    // A conflicting lock, and on SMB/CIFS a read or write of a range another client
    // holds locked, both come as EACCES or EAGAIN: a lock violation, which callers retry.
    case EACCES: return op == Op::Read || op == Op::Write || op == Op::Lock ? DosLockViolation : DosAccessDenied;
    case EAGAIN: return op == Op::Read || op == Op::Write || op == Op::Lock ? DosLockViolation : DosGeneralFailure;
    case EBADF: return DosInvalidHandle;
    case ENOMEM: return DosNotEnoughMemory;
    case EXDEV: return DosNotSameDevice;
    case ENOSPC: case EDQUOT: case EFBIG: return DosDiskFull;
    case EBUSY: return DosSharingViolation;
    // A lock lost on NFS shows as EIO on later transfers: an I/O fault, which the
    // record layer retries like any other error.
    case EIO: return op == Op::Read ? DosReadFault : (op == Op::Write ? DosWriteFault : DosGeneralFailure);
    case ENOLCK: case EOPNOTSUPP: return op == Op::Lock ? DosFunctionNotSupported : DosGeneralFailure;
    case EINVAL:
      if (op == Op::Lock) return DosFunctionNotSupported;
      if (op == Op::Seek) return DosSeekError;
      return DosGeneralFailure;
    default: return DosGeneralFailure;
  }
}

bool BadName(const std::string& path) { return path.find('\0') != std::string::npos; }

// Whether `path` names a regular file or nothing yet (links followed).
bool RegularOrAbsent(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

bool Overlaps(int64_t aStart, int64_t aEnd, int64_t bStart, int64_t bEnd) { return aStart < bEnd && bStart < aEnd; }

int SetLock(int fd, short type, int64_t start, int64_t end) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(start);
  fl.l_len = static_cast<off_t>(end - start);
  fl.l_pid = 0;
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// The directory part of a path: "." for a bare name, "/" for a name in the root.
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Makes the new name durable: the directory entry reaches the disk. Best effort.
void SyncDirectoryOf(const std::string& path) {
  const std::string dir = DirectoryOf(path);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

PosixFileSystem::~PosixFileSystem() {
  for (const auto& entry : files_) close(entry.first);
}

PosixFileSystem::OpenFile* PosixFileSystem::Find(uint16_t handle) {
  auto it = files_.find(handle);
  return it == files_.end() ? nullptr : &it->second;
}

// Registers a freshly opened descriptor. When this instance already has the same
// file open with at least the access asked for, the new handle is a duplicate of
// that descriptor, so that both share one open file description and its locks.
uint16_t PosixFileSystem::Adopt(int fd, int accessMode, uint16_t& handle) {
  handle = 0;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    return MapError(err, Op::Open);
  }
  // Opened without waiting (a pipe or a device could block an ordinary open), and
  // kept only when it is a regular file; then its transfers may wait again.
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return NotRegularFile();
  }
  if (const int flags = fcntl(fd, F_GETFL); flags >= 0 && (flags & O_NONBLOCK) != 0)
    (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::shared_ptr<Description> description;
  int sharedFd = -1;
  for (const auto& [h, f] : files_) {
    const Description& d = *f.description;
    if (d.device == st.st_dev && d.inode == st.st_ino && (d.accessMode == accessMode || d.accessMode == O_RDWR)) {
      description = f.description;
      sharedFd = h;
      break;
    }
  }
  int finalFd = fd;
  if (sharedFd >= 0) {
    finalFd = fcntl(sharedFd, F_DUPFD_CLOEXEC, 3);
    const int err = errno;
    close(fd);
    if (finalFd < 0) return MapError(err, Op::Open);
  } else if (fd < 3) {
    // Handle 0 means "no file" to the callers: keep the standard descriptors' numbers out.
    finalFd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int err = errno;
    close(fd);
    if (finalFd < 0) return MapError(err, Op::Open);
  }
  if (finalFd > 0xFFFF) {
    close(finalFd);
    return DosTooManyOpenFiles;
  }
  if (!description) {
    description = std::make_shared<Description>();
    description->device = st.st_dev;
    description->inode = st.st_ino;
    description->accessMode = accessMode;
  }
  handle = static_cast<uint16_t>(finalFd);
  files_[handle] = OpenFile{description, 0};
  return DosOk;
}

uint16_t PosixFileSystem::Open(const std::string& path, uint8_t mode, uint16_t& handle) {
  handle = 0;
  if (BadName(path)) return DosPathNotFound;
  int accessMode = 0;
  switch (mode & 0x07) {
    case 0: accessMode = O_RDONLY; break;
    case 1: accessMode = O_WRONLY; break;
    case 2: accessMode = O_RDWR; break;
    default: return 12;  // invalid access code
  }
  // Something other than a regular file is refused before it is opened at all.
  if (!RegularOrAbsent(path)) return NotRegularFile();
  int fd;
  do fd = open(path.c_str(), accessMode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return MapError(errno, Op::Open);
  return Adopt(fd, accessMode, handle);
}

uint16_t PosixFileSystem::Create(const std::string& path, uint16_t& handle) {
  handle = 0;
  if (BadName(path)) return DosPathNotFound;
  if (!RegularOrAbsent(path)) return NotRegularFile();
  int fd = -1;
  bool made = false;
  if (Shared(path)) {
    // Only a file made here takes the store's group and mode; one that exists is
    // emptied as it is, whoever owns it.
    do fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    made = fd >= 0;
  }
  if (fd < 0) {
    do fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    while (fd < 0 && errno == EINTR);
  }
  if (fd < 0) return MapError(errno, Op::Open);
  if (made) AdjustSharedFile(fd, path);
  return Adopt(fd, O_RDWR, handle);
}

uint16_t PosixFileSystem::CreateNew(const std::string& path, uint16_t& handle) {
  handle = 0;
  if (BadName(path)) return DosPathNotFound;
  int fd;
  do fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == EEXIST ? static_cast<uint16_t>(DosFileExists) : MapError(errno, Op::Open);
  if (Shared(path)) AdjustSharedFile(fd, path);
  return Adopt(fd, O_RDWR, handle);
}

void PosixFileSystem::ShareNewFiles(const std::string& namePrefix, const std::string& modelFile) {
  sharePrefix_ = namePrefix;
  shareModel_ = modelFile;
}

bool PosixFileSystem::Shared(const std::string& path) const {
  return !sharePrefix_.empty() && path.compare(0, sharePrefix_.size(), sharePrefix_) == 0;
}

// The new file is the creator's, with the mode the umask left; a board shared by a
// group needs its files readable and writable by that group whoever made them, so
// every new file of the store gets the group of its directory and the permission
// bits of the model file (the index), as the administrator set them. Before the
// model exists (the first save makes it), a set-group-ID directory marks a store
// shared by its group: the group then gets what the owner has. Best effort: a file
// that keeps the creator's group or mode is still a working file for its creator.
void PosixFileSystem::AdjustSharedFile(int fd, const std::string& path) const {
  struct stat made {}, directory {}, model {};
  if (fstat(fd, &made) != 0 || stat(DirectoryOf(path).c_str(), &directory) != 0) return;
  // Allowed where the creator belongs to that group; a set-group-ID directory has
  // already given it.
  if (made.st_gid != directory.st_gid && fchown(fd, static_cast<uid_t>(-1), directory.st_gid) == 0)
    made.st_gid = directory.st_gid;
  mode_t mode = made.st_mode & 0666;
  const bool haveModel = stat(shareModel_.c_str(), &model) == 0 && S_ISREG(model.st_mode) &&
                         !(model.st_dev == made.st_dev && model.st_ino == made.st_ino);
  if (haveModel) mode = model.st_mode & 0666;
  else if (directory.st_mode & S_ISGID) mode |= (mode & 0600) >> 3;
  if ((made.st_mode & 07777) != mode) fchmod(fd, mode);
}

uint16_t PosixFileSystem::Close(uint16_t handle) {
  if (!Find(handle)) return DosInvalidHandle;
  files_.erase(handle);
  // Never retried: the descriptor is gone whatever close answers. When it was the
  // last one of its open file description, the kernel drops that description's locks.
  if (close(handle) != 0 && errno == EIO) return DosWriteFault;
  return DosOk;
}

uint16_t PosixFileSystem::Seek(uint16_t handle, int method, int64_t distance, int64_t& position) {
  OpenFile* f = Find(handle);
  if (!f) return DosInvalidHandle;
  int64_t base = 0;
  switch (method) {
    case 0: base = 0; break;
    case 1: base = f->position; break;
    case 2: {
      struct stat st {};
      if (fstat(handle, &st) != 0) return MapError(errno, Op::Seek);
      base = st.st_size;
      break;
    }
    default: return DosFunctionNotSupported;
  }
  const int64_t target = base + distance;
  if (target < 0) return DosSeekError;
  f->position = target;
  position = target;
  return DosOk;
}

uint16_t PosixFileSystem::Guard(int fd, Description& d, bool forWrite, int64_t start, int64_t end,
                                std::vector<Range>& taken) {
  taken.clear();
  // The parts of [start, end) that this instance does not hold locked itself. Its
  // own locks are never touched: locking over them would convert them, and the
  // release afterwards would drop them.
  // That includes locks taken through another open of the same file by this instance.
  std::vector<Range> own;
  for (const auto& entry : files_) {
    const Description& other = *entry.second.description;
    if (&other == &d || (other.device == d.device && other.inode == d.inode))
      own.insert(own.end(), other.held.begin(), other.held.end());
  }
  std::vector<Range> pieces{{start, end}};
  for (const Range& h : own) {
    std::vector<Range> rest;
    for (const Range& p : pieces) {
      if (!Overlaps(p.start, p.end, h.start, h.end)) {
        rest.push_back(p);
        continue;
      }
      if (p.start < h.start) rest.push_back({p.start, h.start});
      if (h.end < p.end) rest.push_back({h.end, p.end});
    }
    pieces.swap(rest);
  }
  for (const Range& p : pieces) {
    const int err = SetLock(fd, forWrite ? F_WRLCK : F_RDLCK, p.start, p.end);
    if (err == 0) {
      taken.push_back(p);
      continue;
    }
    Release(fd, taken);
    taken.clear();
    if (err == EAGAIN || err == EACCES) return DosLockViolation;
    if (err == EIO) return forWrite ? DosWriteFault : DosReadFault;
    // Locking not supported here: nobody can hold a lock, so the transfer goes ahead.
    return DosOk;
  }
  return DosOk;
}

void PosixFileSystem::Release(int fd, const std::vector<Range>& taken) {
  for (const Range& r : taken) SetLock(fd, F_UNLCK, r.start, r.end);
}

uint16_t PosixFileSystem::Read(uint16_t handle, void* buffer, size_t count, size_t& done) {
  done = 0;
  OpenFile* f = Find(handle);
  if (!f) return DosInvalidHandle;
  if (f->description->accessMode == O_WRONLY) return DosAccessDenied;
  if (count == 0) return DosOk;
  std::vector<Range> taken;
  if (uint16_t code = Guard(handle, *f->description, false, f->position, f->position + static_cast<int64_t>(count), taken))
    return code;
  uint16_t code = DosOk;
  auto* bytes = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = pread(handle, bytes + done, count - done, static_cast<off_t>(f->position + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      code = MapError(errno, Op::Read);
      break;
    }
    if (n == 0) break;  // end of file
    done += static_cast<size_t>(n);
  }
  Release(handle, taken);
  if (code != DosOk) {
    done = 0;
    return code;
  }
  f->position += static_cast<int64_t>(done);
  return DosOk;
}

uint16_t PosixFileSystem::Write(uint16_t handle, const void* buffer, size_t count, size_t& done) {
  done = 0;
  OpenFile* f = Find(handle);
  if (!f) return DosInvalidHandle;
  if (f->description->accessMode == O_RDONLY) return DosAccessDenied;
  if (count == 0) return DosOk;
  std::vector<Range> taken;
  if (uint16_t code = Guard(handle, *f->description, true, f->position, f->position + static_cast<int64_t>(count), taken))
    return code;
  uint16_t code = DosOk;
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = pwrite(handle, bytes + done, count - done, static_cast<off_t>(f->position + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      code = MapError(errno, Op::Write);
      break;
    }
    if (n == 0) {
      code = DosDiskFull;
      break;
    }
    done += static_cast<size_t>(n);
  }
  Release(handle, taken);
  f->position += static_cast<int64_t>(done);
  return code;
}

uint16_t PosixFileSystem::Lock(uint16_t handle, uint32_t offset, uint32_t length) {
  OpenFile* f = Find(handle);
  if (!f) return DosInvalidHandle;
  if (length == 0) return DosOk;
  Description& d = *f->description;
  const int64_t start = offset, end = static_cast<int64_t>(offset) + length;
  // Locking bytes this instance already holds is refused as the old services did;
  // the kernel would merge the two and a later unlock would free both.
  for (const Range& r : d.held)
    if (Overlaps(start, end, r.start, r.end)) return DosLockViolation;
  // A read-only descriptor cannot carry a write lock; it gets the strongest it can.
  const int err = SetLock(handle, d.accessMode == O_RDONLY ? F_RDLCK : F_WRLCK, start, end);
  if (err != 0) return MapError(err, Op::Lock);
  d.held.push_back({start, end});
  return DosOk;
}

uint16_t PosixFileSystem::Unlock(uint16_t handle, uint32_t offset, uint32_t length) {
  OpenFile* f = Find(handle);
  if (!f) return DosInvalidHandle;
  if (length == 0) return DosOk;
  Description& d = *f->description;
  const int64_t start = offset, end = static_cast<int64_t>(offset) + length;
  auto exact = std::find_if(d.held.begin(), d.held.end(), [&](const Range& r) { return r.start == start && r.end == end; });
  if (exact == d.held.end()) {
    // Part of a lock that was taken with other bounds: refused, so that no lock
    // is freed by halves. A range this instance does not hold has nothing to free.
    for (const Range& r : d.held)
      if (Overlaps(start, end, r.start, r.end)) return DosLockViolation;
    return DosOk;
  }
  const int err = SetLock(handle, F_UNLCK, start, end);
  if (err != 0) return MapError(err, Op::Lock);
  d.held.erase(exact);
  return DosOk;
}

uint16_t PosixFileSystem::Flush(uint16_t handle) {
  if (!Find(handle)) return DosInvalidHandle;
  if (fsync(handle) == 0 || errno == EINVAL || errno == EROFS) return DosOk;  // nothing to flush on such files
  return MapError(errno, Op::Write);
}

uint16_t PosixFileSystem::Delete(const std::string& path) {
  if (BadName(path)) return DosPathNotFound;
  if (unlink(path.c_str()) == 0) return DosOk;
  return MapError(errno, Op::Other);
}

uint16_t PosixFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  if (BadName(from) || BadName(to)) return DosPathNotFound;
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return DosOk;
  if (errno != EINVAL && errno != ENOSYS) return MapError(errno, Op::Other);
  // File systems without the flag (NFS, some FUSE): a hard link fails when the
  // target exists, with no window in which it could appear; then drop the old name.
  if (link(from.c_str(), to.c_str()) != 0) return MapError(errno, Op::Other);
  if (unlink(from.c_str()) != 0) {
    const int err = errno;
    unlink(to.c_str());
    return MapError(err, Op::Other);
  }
  return DosOk;
}

uint16_t PosixFileSystem::ReplaceFile(const std::string& from, const std::string& to) {
  if (BadName(from) || BadName(to)) return DosPathNotFound;
  if (rename(from.c_str(), to.c_str()) != 0) return MapError(errno, Op::Other);
  SyncDirectoryOf(to);
  return DosOk;
}

uint16_t PosixFileSystem::SyncDirectory(const std::string& directory) {
  if (BadName(directory)) return DosPathNotFound;
  const int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return MapError(errno, Op::Other);
  const int rc = fsync(fd);
  const int err = errno;
  close(fd);
  if (rc == 0 || err == EINVAL || err == EROFS) return DosOk;  // nothing to flush there
  return MapError(err, Op::Write);
}

uint16_t PosixFileSystem::MakeDirectory(const std::string& path) {
  if (BadName(path)) return DosPathNotFound;
  if (mkdir(path.c_str(), 0777) == 0) return DosOk;
  return MapError(errno, Op::Other);
}

uint16_t PosixFileSystem::MakePrivateDirectory(const std::string& path) {
  if (BadName(path)) return DosPathNotFound;
  if (mkdir(path.c_str(), 0700) == 0) return DosOk;
  return MapError(errno, Op::Other);
}

uint16_t PosixFileSystem::CreateTemporary(const std::string& prefix, uint16_t& handle, std::string& path) {
  handle = 0;
  path.clear();
  if (BadName(prefix)) return DosPathNotFound;
  // mkostemp makes the file with mode 0600 whatever the umask.
  std::string name = prefix + "XXXXXX";
  int fd;
  do fd = mkostemp(name.data(), O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return MapError(errno, Op::Open);
  const uint16_t code = Adopt(fd, O_RDWR, handle);
  if (code != DosOk) {
    unlink(name.c_str());
    return code;
  }
  path = name;
  return DosOk;
}

uint16_t PosixFileSystem::CanonicalPath(const std::string& path, std::string& canonical) {
  canonical.clear();
  if (BadName(path)) return DosPathNotFound;
  char* resolved = realpath(path.empty() ? "." : path.c_str(), nullptr);
  if (!resolved) return MapError(errno, Op::Other);
  canonical = resolved;
  free(resolved);
  return DosOk;
}

std::string PosixFileSystem::ErrorText(uint16_t code) {
  if (code != DosOk && gLastFailure.code == code) {
    if (gLastFailure.text != nullptr) return gLastFailure.text;
    if (gLastFailure.err != 0) return std::strerror(gLastFailure.err);
  }
  return DosErrorText(code);
}

bool PosixFileSystem::Exists(const std::string& path) {
  if (BadName(path)) return false;
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

bool PosixFileSystem::Executable(const std::string& path) {
  if (BadName(path)) return false;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

uint16_t PosixFileSystem::MakeExecutable(const std::string& path) {
  if (BadName(path)) return DosPathNotFound;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return MapError(errno, Op::Other);
  // Whoever may read the file may run it.
  const mode_t mode = (st.st_mode & 07777) | ((st.st_mode & 0444) >> 2);
  if (chmod(path.c_str(), mode) != 0) return MapError(errno, Op::Other);
  return DosOk;
}

uint16_t PosixFileSystem::CurrentDirectory(std::string& path) {
  path.clear();
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) break;
    if (errno != ERANGE) return MapError(errno, Op::Other);
    buffer.resize(buffer.size() * 2);
  }
  path.assign(buffer.c_str());
  return DosOk;
}

}  // namespace vorn

namespace vorn {

uint16_t PosixFileSystem::Identify(const std::string& path, FileIdentity& identity) {
  identity = FileIdentity{};
  if (BadName(path)) return DosPathNotFound;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return MapError(errno, Op::Other);
  identity.Device = static_cast<uint64_t>(st.st_dev);
  identity.Inode = static_cast<uint64_t>(st.st_ino);
  identity.Regular = S_ISREG(st.st_mode);
  identity.Directory = S_ISDIR(st.st_mode);
  identity.Owner = static_cast<uint32_t>(st.st_uid);
  identity.ModifiedAt = static_cast<int64_t>(st.st_mtim.tv_sec);
  return DosOk;
}

uint16_t PosixFileSystem::ResolvePath(const std::string& path, std::string& resolved) {
  resolved.clear();
  if (BadName(path) || path.empty()) return DosPathNotFound;
  std::string current = path;
  // A link whose target does not exist yet is followed by hand, as a write through
  // it would create the target; a chain of links ends after as many as the kernel
  // follows.
  for (int links = 0; links < 40; ++links) {
    if (char* real = realpath(current.c_str(), nullptr)) {
      resolved = real;
      free(real);
      return DosOk;
    }
    struct stat st {};
    if (lstat(current.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      std::string target(static_cast<size_t>(PATH_MAX), '\0');
      const ssize_t length = readlink(current.c_str(), target.data(), target.size());
      if (length <= 0) return MapError(errno, Op::Other);
      target.resize(static_cast<size_t>(length));
      if (target[0] != '/') {
        const size_t slash = current.rfind('/');
        if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
      }
      current = target;
      continue;
    }
    // The last part does not exist: its directory does, or the name leads nowhere.
    const size_t slash = current.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : current.substr(0, slash));
    const std::string base = slash == std::string::npos ? current : current.substr(slash + 1);
    char* real = realpath(directory.c_str(), nullptr);
    if (real == nullptr) return MapError(errno, Op::Other);
    resolved = std::string(real) + (std::string(real) == "/" ? "" : "/") + base;
    free(real);
    return DosOk;
  }
  return DosPathNotFound;
}

}  // namespace vorn
