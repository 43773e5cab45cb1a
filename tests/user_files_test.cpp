// The file system for the files a user names: every call that reaches a file by its
// name runs with the user's own group, calls on open handles go straight through,
// and a call is refused outright when the user's own group cannot be taken.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/user_files.h"

namespace vorn {
namespace {

// Notes whether the user's own group is in force.
class SwitchRecorder : public GroupSwitch {
 public:
  // CallRecorder reads this flag at the moment each inner call arrives; only a successful
  // EnterUserGroup sets it and LeaveUserGroup clears it.
  bool inUserGroup = false;
  // When set, EnterUserGroup fails and leaves inUserGroup false, which stands for a user whose own
  // group cannot be taken.
  bool refuse = false;
  // Both counts go up on every call, refused ones included. The tests expect one enter and one
  // leave per named call, and no enter for calls on a handle.
  int enters = 0, leaves = 0;
  // The count rises before the refusal check, so a refused entry still counts as an attempt.
  bool EnterUserGroup() override {
    ++enters;
    if (refuse) return false;
    inUserGroup = true;
    return true;
  }
  // Clears the flag whether or not the matching entry succeeded.
  void LeaveUserGroup() override {
    ++leaves;
    inUserGroup = false;
  }
};

// Answers every call with success and notes, for each, whether the user's own
// group was in force when it came.
class CallRecorder : public FileSystem {
 public:
  // Holds a reference to the switch, so the SwitchRecorder must outlive this recorder; in every
  // test both are locals of the same scope.
  explicit CallRecorder(const SwitchRecorder& groups) : groups_(groups) {}
  // One entry per call that reaches this file system. inUserGroup is a snapshot taken at that
  // moment, not a live view.
  struct Call {
    std::string name;
    bool inUserGroup = false;
  };
  std::vector<Call> calls;

  // Calls that hand back a handle go through the two-argument Note, which sets the handle to 7.
  // The handle test passes 7 as well.
  uint16_t Open(const std::string&, uint8_t, uint16_t& handle) override { return Note("Open", handle); }
  uint16_t Create(const std::string&, uint16_t& handle) override { return Note("Create", handle); }
  uint16_t CreateNew(const std::string&, uint16_t& handle) override { return Note("CreateNew", handle); }
  uint16_t Close(uint16_t) override { return Note("Close"); }
  uint16_t Seek(uint16_t, int, int64_t, int64_t&) override { return Note("Seek"); }
  uint16_t Read(uint16_t, void*, size_t, size_t&) override { return Note("Read"); }
  uint16_t Write(uint16_t, const void*, size_t, size_t&) override { return Note("Write"); }
  uint16_t Lock(uint16_t, uint32_t, uint32_t) override { return Note("Lock"); }
  uint16_t Unlock(uint16_t, uint32_t, uint32_t) override { return Note("Unlock"); }
  uint16_t Flush(uint16_t) override { return Note("Flush"); }
  uint16_t Delete(const std::string&) override { return Note("Delete"); }
  uint16_t RenameNoReplace(const std::string&, const std::string&) override { return Note("RenameNoReplace"); }
  uint16_t ReplaceFile(const std::string&, const std::string&) override { return Note("ReplaceFile"); }
  uint16_t MakeDirectory(const std::string&) override { return Note("MakeDirectory"); }
  uint16_t MakePrivateDirectory(const std::string&) override { return Note("MakePrivateDirectory"); }
  uint16_t CreateTemporary(const std::string&, uint16_t& handle, std::string&) override {
    return Note("CreateTemporary", handle);
  }
  uint16_t CanonicalPath(const std::string&, std::string&) override { return Note("CanonicalPath"); }
  // These two answer bool, so they report true only because Note always returns DosOk.
  bool Exists(const std::string&) override { return Note("Exists") == DosOk; }
  bool Executable(const std::string&) override { return Note("Executable") == DosOk; }
  uint16_t MakeExecutable(const std::string&) override { return Note("MakeExecutable"); }
  uint16_t SyncDirectory(const std::string&) override { return Note("SyncDirectory"); }
  uint16_t Identify(const std::string&, FileIdentity&) override { return Note("Identify"); }
  uint16_t ResolvePath(const std::string&, std::string&) override { return Note("ResolvePath"); }
  uint16_t CurrentDirectory(std::string&) override { return Note("CurrentDirectory"); }

 private:
  // Every override funnels here, so calls holds the calls in the order they came, each with the
  // group state seen at that moment.
  uint16_t Note(const char* name) {
    calls.push_back({name, groups_.inUserGroup});
    return DosOk;
  }
  // The handle is set to 7 before the call is recorded, so a successful open or create never
  // leaves it at the caller's starting value.
  uint16_t Note(const char* name, uint16_t& handle) {
    handle = 7;
    return Note(name);
  }
  const SwitchRecorder& groups_;
};

// The name serves both as the SCOPED_TRACE label and as the name the inner recorder is expected to
// log.
struct NamedCall {
  const char* name;
  std::function<bool(FileSystem&)> run;  // true when the call answered success
};

// Every call that takes a name.
std::vector<NamedCall> CallsByName() {
  // Each lambda makes one call with a path under /home/u and throws its out-parameters away.
  // CurrentDirectory takes no name, yet it is listed, so it too must run with the user's own
  // group.
  return {
      {"Open", [](FileSystem& f) { uint16_t h = 0; return f.Open("/home/u/f", kOpenReadDenyNone, h) == DosOk; }},
      {"Create", [](FileSystem& f) { uint16_t h = 0; return f.Create("/home/u/f", h) == DosOk; }},
      {"CreateNew", [](FileSystem& f) { uint16_t h = 0; return f.CreateNew("/home/u/f", h) == DosOk; }},
      {"Delete", [](FileSystem& f) { return f.Delete("/home/u/f") == DosOk; }},
      {"RenameNoReplace", [](FileSystem& f) { return f.RenameNoReplace("/home/u/a", "/home/u/b") == DosOk; }},
      {"ReplaceFile", [](FileSystem& f) { return f.ReplaceFile("/home/u/a", "/home/u/b") == DosOk; }},
      {"MakeDirectory", [](FileSystem& f) { return f.MakeDirectory("/home/u/d") == DosOk; }},
      {"MakePrivateDirectory", [](FileSystem& f) { return f.MakePrivateDirectory("/home/u/d") == DosOk; }},
      {"CreateTemporary",
       [](FileSystem& f) { uint16_t h = 0; std::string p; return f.CreateTemporary("/home/u/.t", h, p) == DosOk; }},
      {"CanonicalPath", [](FileSystem& f) { std::string c; return f.CanonicalPath("/home/u/f", c) == DosOk; }},
      {"Exists", [](FileSystem& f) { return f.Exists("/home/u/f"); }},
      {"Executable", [](FileSystem& f) { return f.Executable("/home/u/f"); }},
      {"MakeExecutable", [](FileSystem& f) { return f.MakeExecutable("/home/u/f") == DosOk; }},
      {"SyncDirectory", [](FileSystem& f) { return f.SyncDirectory("/home/u") == DosOk; }},
      {"Identify", [](FileSystem& f) { FileIdentity i; return f.Identify("/home/u/f", i) == DosOk; }},
      {"ResolvePath", [](FileSystem& f) { std::string r; return f.ResolvePath("/home/u/f", r) == DosOk; }},
      {"CurrentDirectory", [](FileSystem& f) { std::string d; return f.CurrentDirectory(d) == DosOk; }},
  };
}

// Fresh recorders for each call keep the counts at zero at the start. The test checks that exactly
// one inner call arrives, that it has the same name, that it comes while the group is in force,
// and that the group is given back afterwards.
TEST(UserFiles, EveryCallThatReachesAFileByNameRunsWithTheUsersOwnGroup) {
  for (const NamedCall& c : CallsByName()) {
    SCOPED_TRACE(c.name);
    SwitchRecorder groups;
    CallRecorder inner(groups);
    UserFiles files(inner, groups);
    EXPECT_TRUE(c.run(files));
    // A failing ASSERT ends the whole test, not just this iteration, before calls[0] would be read
    // from an empty vector.
    ASSERT_EQ(inner.calls.size(), 1u);
    EXPECT_EQ(inner.calls[0].name, c.name);
    EXPECT_TRUE(inner.calls[0].inUserGroup);
    EXPECT_FALSE(groups.inUserGroup) << "the program's group is taken back after the call";
    EXPECT_EQ(groups.enters, 1);
    EXPECT_EQ(groups.leaves, 1);
  }
}

// With refuse set, each named call must answer failure and never reach the inner file system. The
// separate Open check then pins the exact code and the handle's value.
TEST(UserFiles, ACallIsRefusedWithoutReachingTheFileWhenTheUsersGroupCannotBeTaken) {
  for (const NamedCall& c : CallsByName()) {
    SCOPED_TRACE(c.name);
    SwitchRecorder groups;
    groups.refuse = true;
    CallRecorder inner(groups);
    UserFiles files(inner, groups);
    EXPECT_FALSE(c.run(files));
    EXPECT_TRUE(inner.calls.empty());
  }
  SwitchRecorder groups;
  groups.refuse = true;
  CallRecorder inner(groups);
  UserFiles files(inner, groups);
  // The handle starts at 99, neither 0 nor the 7 the recorder would set, so a reset to 0 is
  // visible.
  uint16_t handle = 99;
  EXPECT_EQ(files.Open("/home/u/f", kOpenReadDenyNone, handle), DosAccessDenied);
  EXPECT_EQ(handle, 0) << "no handle comes back from a refused open";
}

// Seven calls on handle 7 must reach the inner recorder with the group never entered. Their
// results are ignored because the recorder always succeeds.
TEST(UserFiles, CallsOnAnOpenHandleKeepTheAccessItWasOpenedWith) {
  SwitchRecorder groups;
  CallRecorder inner(groups);
  UserFiles files(inner, groups);
  char buffer[4] = {};
  size_t done = 0;
  int64_t position = 0;
  files.Read(7, buffer, sizeof buffer, done);
  files.Write(7, buffer, sizeof buffer, done);
  files.Seek(7, 0, 0, position);
  files.Lock(7, 0, 1);
  files.Unlock(7, 0, 1);
  files.Flush(7);
  files.Close(7);
  ASSERT_EQ(inner.calls.size(), 7u);
  for (const auto& call : inner.calls) EXPECT_FALSE(call.inUserGroup) << call.name;
  EXPECT_EQ(groups.enters, 0);
}

}  // namespace
}  // namespace vorn
