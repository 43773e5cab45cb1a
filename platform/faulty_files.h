// A file system for tests that passes every call on to another one, except the
// calls it was told to fail: those fail with a chosen old error code and never
// reach the other file system.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"

namespace vorn {

enum class FileCall {
  Any, Open, Create, CreateNew, Close, Seek, Read, Write, Lock, Unlock, Flush, Delete, RenameNoReplace, ReplaceFile,
  MakeDirectory, MakePrivateDirectory, CreateTemporary,
};

class FaultyFiles : public FileSystem {
 public:
  explicit FaultyFiles(FileSystem& inner) : inner_(inner) {}

  // The nth call of `kind` from now on (1: the next one) fails with `code`, and so
  // do the `times - 1` calls of that kind after it (times < 0: all after it).
  void FailCall(FileCall kind, int nth, uint16_t code, int times = 1);
  void ClearFaults() { faults_.clear(); }
  int Calls(FileCall kind) const;  // calls of that kind so far, failed ones included
  int Failures() const { return failures_; }
  // The kind of every call so far, in order (failed ones included).
  const std::vector<FileCall>& History() const { return history_; }

  uint16_t Open(const std::string& path, uint8_t mode, uint16_t& handle) override;
  uint16_t Create(const std::string& path, uint16_t& handle) override;
  uint16_t CreateNew(const std::string& path, uint16_t& handle) override;
  uint16_t Close(uint16_t handle) override;
  uint16_t Seek(uint16_t handle, int method, int64_t distance, int64_t& position) override;
  uint16_t Read(uint16_t handle, void* buffer, size_t count, size_t& done) override;
  uint16_t Write(uint16_t handle, const void* buffer, size_t count, size_t& done) override;
  uint16_t Lock(uint16_t handle, uint32_t offset, uint32_t length) override;
  uint16_t Unlock(uint16_t handle, uint32_t offset, uint32_t length) override;
  uint16_t Flush(uint16_t handle) override;
  uint16_t Delete(const std::string& path) override;
  uint16_t RenameNoReplace(const std::string& from, const std::string& to) override;
  uint16_t ReplaceFile(const std::string& from, const std::string& to) override;
  uint16_t MakeDirectory(const std::string& path) override;
  uint16_t MakePrivateDirectory(const std::string& path) override;
  uint16_t CreateTemporary(const std::string& prefix, uint16_t& handle, std::string& path) override;
  uint16_t CanonicalPath(const std::string& path, std::string& canonical) override {
    return inner_.CanonicalPath(path, canonical);
  }
  bool Exists(const std::string& path) override { return inner_.Exists(path); }
  // A failure made here has the usual words for its code; a real one the inner
  // file system's.
  std::string ErrorText(uint16_t code) override {
    return code == injected_ ? DosErrorText(code) : inner_.ErrorText(code);
  }
  uint16_t SyncDirectory(const std::string& directory) override { return inner_.SyncDirectory(directory); }
  bool Executable(const std::string& path) override { return inner_.Executable(path); }
  uint16_t MakeExecutable(const std::string& path) override { return inner_.MakeExecutable(path); }
  uint16_t CurrentDirectory(std::string& path) override { return inner_.CurrentDirectory(path); }
  uint16_t Identify(const std::string& path, FileIdentity& identity) override { return inner_.Identify(path, identity); }
  uint16_t ResolvePath(const std::string& path, std::string& resolved) override {
    return inner_.ResolvePath(path, resolved);
  }
  void ShareNewFiles(const std::string& namePrefix, const std::string& modelFile) override {
    inner_.ShareNewFiles(namePrefix, modelFile);
  }

 private:
  struct Fault {
    FileCall kind;
    int pass;       // calls to let through first
    uint16_t code;
    int times;      // failures left; < 0 for no end
  };
  // Counts the call and answers the code it must fail with, or 0 to pass it on.
  uint16_t Fail(FileCall kind);

  FileSystem& inner_;
  std::vector<Fault> faults_;
  std::map<FileCall, int> calls_;
  std::vector<FileCall> history_;
  int failures_ = 0;
  uint16_t injected_ = 0;  // the code of the last failure made here, 0 after a call passed on
};

}  // namespace vorn
