/*
 * Wraps another file system and fails chosen calls. Each hooked call first goes through Fail,
 * which counts it, records its kind and checks the list of faults. A nonzero code returns at once,
 * with the output arguments already cleared; otherwise the call goes on to the inner file system.
 * Calls without a hook pass straight through and are not counted.
 */
#include "platform/faulty_files.h"

namespace vorn {

void FaultyFiles::FailCall(FileCall kind, int nth, uint16_t code, int times) {
  // nth counts from 1, so the fault lets nth-1 calls pass first, and an nth of 0 or 1 hits the
  // next call. Example: FailCall(Read, 3, 33, 2) lets two reads pass, fails the third and fourth
  // with 33, and passes the fifth.
  faults_.push_back(Fault{kind, nth > 1 ? nth - 1 : 0, code, times});
}

int FaultyFiles::Calls(FileCall kind) const {
  // Fail never counts a call under Any, so Any gives the sum over every kind.
  if (kind == FileCall::Any) {
    int total = 0;
    for (const auto& [k, n] : calls_) total += n;
    return total;
  }
  auto it = calls_.find(kind);
  return it == calls_.end() ? 0 : it->second;
}

uint16_t FaultyFiles::Fail(FileCall kind) {
  ++calls_[kind];
  history_.push_back(kind);
  uint16_t code = 0;
  // Every matching fault steps down its own pass and times on each call, even when an earlier
  // fault has already given the code, so two faults on one kind run side by side.
  for (Fault& f : faults_) {
    if (f.kind != FileCall::Any && f.kind != kind) continue;
    if (f.pass > 0) {
      --f.pass;
      continue;
    }
    // A spent fault stays in the list but no longer fires. A negative times never reaches zero, so
    // that fault fails every later call.
    if (f.times == 0) continue;
    if (f.times > 0) --f.times;
    if (code == 0) code = f.code;  // the first fault due gives the code
  }
  if (code != 0) ++failures_;
  // Set to 0 on a call that passes, so ErrorText gives the usual words only for the code of the
  // latest failure made here.
  injected_ = code;
  return code;
}

uint16_t FaultyFiles::Open(const std::string& path, uint8_t mode, uint16_t& handle) {
  // The handle is cleared before the check, so a failed Open leaves it at 0.
  handle = 0;
  if (uint16_t code = Fail(FileCall::Open)) return code;
  return inner_.Open(path, mode, handle);
}

uint16_t FaultyFiles::Create(const std::string& path, uint16_t& handle) {
  handle = 0;
  if (uint16_t code = Fail(FileCall::Create)) return code;
  return inner_.Create(path, handle);
}

uint16_t FaultyFiles::CreateNew(const std::string& path, uint16_t& handle) {
  handle = 0;
  if (uint16_t code = Fail(FileCall::CreateNew)) return code;
  return inner_.CreateNew(path, handle);
}

uint16_t FaultyFiles::Close(uint16_t handle) {
  if (uint16_t code = Fail(FileCall::Close)) return code;
  return inner_.Close(handle);
}

uint16_t FaultyFiles::Seek(uint16_t handle, int method, int64_t distance, int64_t& position) {
  if (uint16_t code = Fail(FileCall::Seek)) return code;
  return inner_.Seek(handle, method, distance, position);
}

uint16_t FaultyFiles::Read(uint16_t handle, void* buffer, size_t count, size_t& done) {
  // done is 0 after a failed read, so no bytes count as read.
  done = 0;
  if (uint16_t code = Fail(FileCall::Read)) return code;
  return inner_.Read(handle, buffer, count, done);
}

uint16_t FaultyFiles::Write(uint16_t handle, const void* buffer, size_t count, size_t& done) {
  done = 0;
  if (uint16_t code = Fail(FileCall::Write)) return code;
  return inner_.Write(handle, buffer, count, done);
}

uint16_t FaultyFiles::Lock(uint16_t handle, uint32_t offset, uint32_t length) {
  if (uint16_t code = Fail(FileCall::Lock)) return code;
  return inner_.Lock(handle, offset, length);
}

uint16_t FaultyFiles::Unlock(uint16_t handle, uint32_t offset, uint32_t length) {
  if (uint16_t code = Fail(FileCall::Unlock)) return code;
  return inner_.Unlock(handle, offset, length);
}

uint16_t FaultyFiles::Flush(uint16_t handle) {
  if (uint16_t code = Fail(FileCall::Flush)) return code;
  return inner_.Flush(handle);
}

uint16_t FaultyFiles::Delete(const std::string& path) {
  if (uint16_t code = Fail(FileCall::Delete)) return code;
  return inner_.Delete(path);
}

uint16_t FaultyFiles::RenameNoReplace(const std::string& from, const std::string& to) {
  if (uint16_t code = Fail(FileCall::RenameNoReplace)) return code;
  return inner_.RenameNoReplace(from, to);
}

uint16_t FaultyFiles::ReplaceFile(const std::string& from, const std::string& to) {
  if (uint16_t code = Fail(FileCall::ReplaceFile)) return code;
  return inner_.ReplaceFile(from, to);
}

uint16_t FaultyFiles::MakeDirectory(const std::string& path) {
  if (uint16_t code = Fail(FileCall::MakeDirectory)) return code;
  return inner_.MakeDirectory(path);
}

uint16_t FaultyFiles::MakePrivateDirectory(const std::string& path) {
  if (uint16_t code = Fail(FileCall::MakePrivateDirectory)) return code;
  return inner_.MakePrivateDirectory(path);
}

uint16_t FaultyFiles::CreateTemporary(const std::string& prefix, uint16_t& handle, std::string& path) {
  handle = 0;
  path.clear();
  if (uint16_t code = Fail(FileCall::CreateTemporary)) return code;
  return inner_.CreateTemporary(prefix, handle, path);
}

}  // namespace vorn
