/*
 * Wraps another file system so that every call reaching a file or directory by its name runs with
 * the user's own group taken. Each such call goes through AsUser, which enters the group, calls
 * the inner file system and leaves the group again. When the group cannot be entered, calls
 * returning a code give kRefused and Exists and Executable give false; the inner file system is
 * then never called.
 */
#include "platform/user_files.h"

namespace vorn {
namespace {

// What a call answers when the user's own group could not be taken.
constexpr uint16_t kRefused = DosAccessDenied;

}  // namespace

template <typename Call, typename Result>
Result UserFiles::AsUser(Call call, Result refused) {
  // A failed EnterUserGroup needs no LeaveUserGroup, so this returns at once.
  if (!groups_.EnterUserGroup()) return refused;
  // The result is kept so that the group is left before it is returned.
  const Result result = call();
  groups_.LeaveUserGroup();
  return result;
}

uint16_t UserFiles::Open(const std::string& path, uint8_t mode, uint16_t& handle) {
  // The output is cleared before the group is tried, so a refused call still leaves handle 0
  // beside kRefused rather than whatever the caller passed in.
  handle = 0;
  return AsUser([&] { return inner_.Open(path, mode, handle); }, kRefused);
}

uint16_t UserFiles::Create(const std::string& path, uint16_t& handle) {
  handle = 0;
  return AsUser([&] { return inner_.Create(path, handle); }, kRefused);
}

uint16_t UserFiles::CreateNew(const std::string& path, uint16_t& handle) {
  handle = 0;
  return AsUser([&] { return inner_.CreateNew(path, handle); }, kRefused);
}

uint16_t UserFiles::Delete(const std::string& path) {
  return AsUser([&] { return inner_.Delete(path); }, kRefused);
}

uint16_t UserFiles::RenameNoReplace(const std::string& from, const std::string& to) {
  return AsUser([&] { return inner_.RenameNoReplace(from, to); }, kRefused);
}

uint16_t UserFiles::ReplaceFile(const std::string& from, const std::string& to) {
  return AsUser([&] { return inner_.ReplaceFile(from, to); }, kRefused);
}

uint16_t UserFiles::MakeDirectory(const std::string& path) {
  return AsUser([&] { return inner_.MakeDirectory(path); }, kRefused);
}

uint16_t UserFiles::MakePrivateDirectory(const std::string& path) {
  return AsUser([&] { return inner_.MakePrivateDirectory(path); }, kRefused);
}

// Both outputs are cleared, so a refused call leaves neither a handle nor a path.
uint16_t UserFiles::CreateTemporary(const std::string& prefix, uint16_t& handle, std::string& path) {
  handle = 0;
  path.clear();
  return AsUser([&] { return inner_.CreateTemporary(prefix, handle, path); }, kRefused);
}

uint16_t UserFiles::CanonicalPath(const std::string& path, std::string& canonical) {
  canonical.clear();
  return AsUser([&] { return inner_.CanonicalPath(path, canonical); }, kRefused);
}

bool UserFiles::Exists(const std::string& path) {
  // A refusal reads as false, the same as a missing file, so callers cannot tell the two apart.
  return AsUser([&] { return inner_.Exists(path); }, false);
}

bool UserFiles::Executable(const std::string& path) {
  return AsUser([&] { return inner_.Executable(path); }, false);
}

uint16_t UserFiles::MakeExecutable(const std::string& path) {
  return AsUser([&] { return inner_.MakeExecutable(path); }, kRefused);
}

uint16_t UserFiles::SyncDirectory(const std::string& directory) {
  return AsUser([&] { return inner_.SyncDirectory(directory); }, kRefused);
}

uint16_t UserFiles::Identify(const std::string& path, FileIdentity& identity) {
  identity = FileIdentity{};
  return AsUser([&] { return inner_.Identify(path, identity); }, kRefused);
}

uint16_t UserFiles::ResolvePath(const std::string& path, std::string& resolved) {
  resolved.clear();
  return AsUser([&] { return inner_.ResolvePath(path, resolved); }, kRefused);
}

// This call names no path, yet it too runs with the user's group.
uint16_t UserFiles::CurrentDirectory(std::string& path) {
  path.clear();
  return AsUser([&] { return inner_.CurrentDirectory(path); }, kRefused);
}

}  // namespace vorn
