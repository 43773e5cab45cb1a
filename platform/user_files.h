// The file system for the files a user names: the editor's F7 and F8, the export
// and the import, the news sheet, the web directory. In a protected run every call
// that reaches a file or directory by its name is made with the user's own group
// (GroupSwitch), so the program never reads or writes anything for a user that the
// user could not read or write himself; the store's own files go through the
// board's file system, with the program's group. Calls on an open handle go
// straight through: an open file keeps the access it was opened with.
#pragma once
#include "platform/files.h"
#include "platform/group_privilege.h"

namespace vorn {

class UserFiles : public FileSystem {
 public:
  UserFiles(FileSystem& inner, GroupSwitch& groups) : inner_(inner), groups_(groups) {}

  uint16_t Open(const std::string& path, uint8_t mode, uint16_t& handle) override;
  uint16_t Create(const std::string& path, uint16_t& handle) override;
  uint16_t CreateNew(const std::string& path, uint16_t& handle) override;
  uint16_t Close(uint16_t handle) override { return inner_.Close(handle); }
  uint16_t Seek(uint16_t handle, int method, int64_t distance, int64_t& position) override {
    return inner_.Seek(handle, method, distance, position);
  }
  uint16_t Read(uint16_t handle, void* buffer, size_t count, size_t& done) override {
    return inner_.Read(handle, buffer, count, done);
  }
  uint16_t Write(uint16_t handle, const void* buffer, size_t count, size_t& done) override {
    return inner_.Write(handle, buffer, count, done);
  }
  uint16_t Lock(uint16_t handle, uint32_t offset, uint32_t length) override { return inner_.Lock(handle, offset, length); }
  uint16_t Unlock(uint16_t handle, uint32_t offset, uint32_t length) override {
    return inner_.Unlock(handle, offset, length);
  }
  uint16_t Flush(uint16_t handle) override { return inner_.Flush(handle); }
  uint16_t Delete(const std::string& path) override;
  uint16_t RenameNoReplace(const std::string& from, const std::string& to) override;
  uint16_t ReplaceFile(const std::string& from, const std::string& to) override;
  uint16_t MakeDirectory(const std::string& path) override;
  uint16_t MakePrivateDirectory(const std::string& path) override;
  uint16_t CreateTemporary(const std::string& prefix, uint16_t& handle, std::string& path) override;
  uint16_t CanonicalPath(const std::string& path, std::string& canonical) override;
  bool Exists(const std::string& path) override;
  std::string ErrorText(uint16_t code) override { return inner_.ErrorText(code); }
  bool Executable(const std::string& path) override;
  uint16_t MakeExecutable(const std::string& path) override;
  uint16_t SyncDirectory(const std::string& directory) override;
  uint16_t Identify(const std::string& path, FileIdentity& identity) override;
  uint16_t ResolvePath(const std::string& path, std::string& resolved) override;
  uint16_t CurrentDirectory(std::string& path) override;
  // The user's files are never the store's: nothing they create is shared.
  void ShareNewFiles(const std::string& /*namePrefix*/, const std::string& /*modelFile*/) override {}

 private:
  // Runs `call` with the user's own group; `refused` when that group cannot be taken.
  template <typename Call, typename Result>
  Result AsUser(Call call, Result refused);

  FileSystem& inner_;
  GroupSwitch& groups_;
};

}  // namespace vorn
