// Stores that are damaged or hostile: a count record that says anything at all,
// and names that lead to pipes, devices and directories instead of files. Every
// command ends, reads and writes only the records the index file holds, never makes
// it grow beyond them, and never waits on something that is not a file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desk/login_displays.h"
#include "desk/record_walk.h"
#include "management/approval.h"
#include "management/condense.h"
#include "management/export_import.h"
#include "management/news_sheet.h"
#include "platform/faulty_files.h"
#include "store/message_file.h"
#include "support/editor_harness.h"
#include "support/fake_host.h"
#include "support/management_fixture.h"
#include "support/run_capture.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;

// The program's own file system, with the current directory where a test wants it
// (the news sheet proposes its file there).
class FilesWithCurrentDirectory : public FaultyFiles {
 public:
  FilesWithCurrentDirectory(FileSystem& inner, std::string directory)
      : FaultyFiles(inner), directory_(std::move(directory)) {}
  uint16_t CurrentDirectory(std::string& path) override {
    path = directory_;
    return DosOk;
  }

 private:
  std::string directory_;
};

class DamagedStore : public testing::ManagementTest {
 protected:
  void SetUp() override {
    ManagementTest::SetUp();
    Env().files = &userFiles_;
    Env().host = &host_;
  }
  size_t IndexRecords() const { return (IndexBytes().size() - 960) / 120; }
  // Notes 1 to 5: note 2 removed, note 4 ended yesterday.
  void PostDamageable() {
    PostNotes(5);
    RemoveOnDisk({2});
    SetLastDayOnDisk(4, static_cast<DayNumber>(session_.Today.Number - 1));
  }
  void SetCount(uint16_t records) {
    IndexRecord count = ReadRecord(0);
    count.FirstDay = records;
    count.LastDay = records;  // the removed count is as wrong
    WriteRecord(0, count);
  }

  testing::TempDir user_;
  FilesWithCurrentDirectory userFiles_{files_, user_.path()};
  testing::FakeHost host_;
};

TEST_F(DamagedStore, EveryCommandTrustsTheCountOnlyAsFarAsTheIndexFileAndNeverGrowsIt) {
  const struct {
    const char* what;
    uint16_t count;
    int32_t extra;    // empty records written behind the five notes
    int32_t trusted;  // N as every command takes it
    int32_t kept;     // N after the purge and the condense: notes 1, 3 and 5
  } cases[] = {
      {"0", 0, 0, 0, 0},
      {"999", 999, 0, 5, 3},
      {"1000", 1000, 0, 5, 3},
      {"5000", 5000, 0, 5, 3},
      {"32767", 32767, 0, 5, 3},
      {"32768", 32768, 0, 5, 3},
      {"65535", 65535, 0, 5, 3},
      {"beyond the file's end", 7, 0, 5, 3},
      // The empty records behind the notes have no days: the purge takes them too.
      {"a file of 1005 records and 5000", 5000, 1000, 999, 3},
      {"a file of 1005 records and 65535", 65535, 1000, 999, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    PostDamageable();
    if (c.extra > 0) WriteRecord(5 + c.extra, IndexRecord{});
    SetCount(c.count);
    const size_t records = IndexRecords();

    StoreCounts counts;
    ASSERT_TRUE(board().ReadCounts(counts).ok());
    EXPECT_EQ(counts.Records, c.trusted);
    EXPECT_LE(counts.Removed, counts.Records);
    RecordWalk walk;
    StartRecordWalk(desk(), walk);
    EXPECT_EQ(walk.Count, c.trusted);

    desk().Session.Interactive = false;
    con.SetKeyboardAttached(false);
    ShowCurrentTitles(desk());
    const bool shows = c.trusted > 0;
    EXPECT_EQ(con.PlainOutput().find("Note 1") != std::string::npos, shows && c.trusted < 999) << con.PlainOutput();
    con.ClearPlainOutput();
    desk().Session.Arguments = {"MESSAGE", "3"};
    desk().Session.CommandKeyword = "MESSAGE";
    ShowSelectedAnnouncement(desk());
    EXPECT_EQ(con.PlainOutput().find("Text of note 3") != std::string::npos, shows) << con.PlainOutput();
    con.ClearPlainOutput();

    EXPECT_TRUE(WriteExportFile(desk(), user_.File("export.txt"), 0));
    EXPECT_EQ(ReadWholeFile(user_.File("export.txt")).find("Note 5") != std::string::npos, shows);
    con.AddKeys(std::string(30, '\x08') + user_.File("s") + "\r\rP\r");
    con.SetKeyboardAttached(true);
    PublishNewsSheet(desk());
    EXPECT_EQ(ReadWholeFile(user_.File("s")).find("Note 3") != std::string::npos, shows);
    con.SetKeyboardAttached(false);

    RemoveOldAnnouncements(desk());  // note 4, when the store holds it
    CondenseStore(desk());
    EXPECT_EQ(desk().Session.Problems, std::vector<std::string>{});
    const IndexRecord count = ReadRecord(0);
    const int32_t kept = c.kept;
    EXPECT_EQ(count.FirstDay, kept);
    EXPECT_EQ(count.LastDay, 0);
    EXPECT_EQ(IndexRecords(), records);  // nothing written past what the file holds

    // The next append takes the number after the trusted count: the file grows by
    // at most that one record.
    const int16_t number = Post({.Title = "After"});
    EXPECT_EQ(number, kept + 1);
    EXPECT_EQ(IndexRecords(), std::max<size_t>(records, static_cast<size_t>(number)));
  }
}

TEST_F(DamagedStore, ARemovalOfARecordBeyondTheTrustedCountWritesNothing) {
  PostDamageable();
  SetCount(3);
  const std::string before = IndexBytes();
  const IndexRecord fifth = ReadRecord(5);
  EXPECT_EQ(board().MarkRemoved(5, fifth, fifth), Status::Changed());
  EXPECT_EQ(board().MarkRemoved(0, fifth, fifth), Status::Changed());
  EXPECT_EQ(IndexBytes(), before);
}

// ---- Names that lead to something other than a file ----

// What stands under a name instead of a file.
enum class Thing { Pipe, Directory, Device, Socket };

const char* ThingName(Thing t) {
  switch (t) {
    case Thing::Pipe: return "named pipe";
    case Thing::Directory: return "directory";
    case Thing::Device: return "device";
    case Thing::Socket: return "socket";
  }
  return "";
}

// Puts `thing` at `path`; false when this machine cannot make one there.
bool Make(Thing thing, const std::string& path) {
  std::filesystem::remove_all(path);
  switch (thing) {
    case Thing::Pipe: return mkfifo(path.c_str(), 0666) == 0;
    case Thing::Directory: return mkdir(path.c_str(), 0777) == 0;
    case Thing::Device: return symlink("/dev/zero", path.c_str()) == 0;  // endless bytes
    case Thing::Socket: {
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
      path.copy(address.sun_path, path.size());
      const bool made = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(fd);
      return made;
    }
  }
  return false;
}

class NotAFile : public DamagedStore {
 protected:
  static constexpr Thing kThings[] = {Thing::Pipe, Thing::Directory, Thing::Device, Thing::Socket};
};

TEST_F(NotAFile, TheFileSystemRefusesToOpenOrCreateItWithoutWaiting) {
  for (const Thing thing : kThings) {
    SCOPED_TRACE(ThingName(thing));
    const std::string path = user_.File("thing");
    ASSERT_TRUE(Make(thing, path));
    uint16_t handle = 0;
    EXPECT_EQ(files_.Open(path, kOpenReadDenyNone, handle), DosAccessDenied);
    EXPECT_EQ(files_.Open(path, kOpenReadWriteDenyNone, handle), DosAccessDenied);
    EXPECT_EQ(files_.Create(path, handle), DosAccessDenied);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(files_.ErrorText(DosAccessDenied), "Not a regular file");
  }
}

TEST_F(NotAFile, EveryCommandRefusesItWithItsOwnNoticeOrTheNotAvailableText) {
  for (const Thing thing : kThings) {
    SCOPED_TRACE(ThingName(thing));
    TearDown();
    SetUp();
    PostNotes(2);
    const std::string thingPath = user_.File("t");

    // A message file: the announcement shows as not available, at once.
    ASSERT_TRUE(Make(thing, MessageFileName(1)));
    Announcement a;
    board().LoadAnnouncement(1, ReadRecord(1), a);
    EXPECT_EQ(std::string(a.Text()), kNotAvailableText);
    desk().Session.Arguments = {"MESSAGE", "1"};
    desk().Session.CommandKeyword = "MESSAGE";
    con.SetKeyboardAttached(false);
    desk().Session.Interactive = false;
    ShowSelectedAnnouncement(desk());
    EXPECT_NE(con.PlainOutput().find(kNotAvailableText), std::string::npos);
    std::filesystem::remove_all(MessageFileName(1));

    // An import file, an export and a news sheet target.
    ASSERT_TRUE(Make(thing, thingPath));
    con.SetKeyboardAttached(true);
    ReadImportFile(desk(), thingPath);
    EXPECT_EQ(CountInStore(), 2);
    EXPECT_FALSE(WriteExportFile(desk(), thingPath, 0));
    con.AddKeys(std::string(30, '\x08') + thingPath + "\r\x1B");  // the name, then ESC
    PublishNewsSheet(desk());
    EXPECT_EQ(con.KeysLeft(), 0u);  // refused at the name, then ESC there
    const std::string shown = con.Pauses().empty() ? "" : con.Pauses().back().At(23, 10, 77);
    EXPECT_NE(shown.find("could not be created"), std::string::npos) << shown;

    // F7 and F8 in the editor: nothing is read or written.
    testing::PacedConsole editing;
    testing::InstalledConsole installed(editing);
    const testing::EditOutcome untouched = testing::RunEditor(editing, "abc", testing::kF10);
    const testing::EditOutcome out = testing::RunEditor(
        editing, "abc", testing::kF7 + thingPath + "\r" + testing::kF8 + thingPath + "\r" + testing::kF10);
    EXPECT_EQ(out.text, untouched.text);
    EXPECT_TRUE(std::filesystem::exists(thingPath));
    EXPECT_FALSE(std::filesystem::is_regular_file(thingPath));
  }
}

TEST_F(NotAFile, ALoginDisplayOfAMessageFileThatIsAPipeEndsAtOnce) {
  PostNotes(1);
  ASSERT_TRUE(Make(Thing::Pipe, MessageFileName(1)));
  const testing::CapturedRun run =
      testing::RunCaptured(VORNBRD_PATH, {"MESSAGE", "1"}, "", 20000, {{"VORNBRD_DIR", dir_.path()}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find(kNotAvailableText), std::string::npos) << run.out;
}

}  // namespace
}  // namespace vorn
