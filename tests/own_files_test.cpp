// Every command that writes a file the user names refuses the store's own files,
// whatever the name they are reached by, and leaves the store as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "console/editor.h"
#include "console/editor_file_commands.h"
#include "management/export_import.h"
#include "management/news_sheet.h"
#include "support/store_fixture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

class OwnFiles : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The store in s/, the program started in it; o/ is another directory.
    fs::create_directory(dir_.File("s"));
    fs::create_directory(dir_.File("o"));
    UseDirectory(dir_.File("s"));
    CreateStore();
    Post();
    fs::create_symlink("../s/VORNMSG.NDX", dir_.File("o/link"));
    fs::create_hard_link(dir_.File("s/VORNMSG.NDX"), dir_.File("o/hard"));
    fs::create_symlink("../s/VORNMSG.002", dir_.File("o/next"));  // a message file still to come
    before_ = fs::current_path();
    fs::current_path(dir_.File("s"));
  }
  void TearDown() override {
    fs::current_path(before_);
    StoreTest::TearDown();
  }
  // Every file of the store directory with its bytes.
  std::string StoreFiles() const {
    std::string all;
    for (const auto& entry : fs::directory_iterator(dir_.File("s")))
      all += entry.path().filename().string() + ":" + testing::ReadWholeFile(entry.path()) + "\n";
    return all;
  }

  fs::path before_;
};

struct Command {
  const char* name;
  size_t longestName;  // what its name field takes
  std::function<void(const std::string&)> run;
};

TEST_F(OwnFiles, ExportEditorAndNewsSheetRefuseTheStoresFilesByAnyName) {
  const std::string names[] = {
      "VORNMSG.NDX",  "./VORNMSG.NDX", "../s/VORNMSG.NDX", dir_.File("s/VORNMSG.NDX"),
      "../o/link",    "../o/hard",     "VORNMSG.001",      "vornmsg.001",
      "../o/next",    "VORNMSG.002",
  };
  const Command commands[] = {
      {"export", 255,
       [this](const std::string& name) { EXPECT_FALSE(WriteExportFile(desk(), name, 0)); }},
      {"F8 in the editor", kFileNameRoom,
       [this](const std::string& name) {
         char text[4002] = "Some text\r\n";
         int16_t length = 11, mode = 0, exitCode = 0;
         console_.AddScan(0x42);  // F8
         console_.AddKeys(name + "\r");
         console_.AddScan(0x44);  // F10 leaves
         EditText(10, 5, 18, 77, 0, 4000, "A", mode, exitCode, text, length, desk().StoreFileGuard());
         EXPECT_EQ(exitCode, 50);
       }},
      {"the news sheet", 30,
       [this](const std::string& name) {
         // The proposed name is cleared, the refused one is asked again, ESC leaves.
         console_.AddKeys(std::string(40, '\b') + name + "\r\x1B");
         PublishNewsSheet(desk());
       }},
  };
  const std::string store = StoreFiles();
  for (const Command& command : commands) {
    for (const std::string& name : names) {
      if (name.size() > command.longestName) continue;  // cannot be typed there
      SCOPED_TRACE(std::string(command.name) + " to " + name);
      EXPECT_TRUE(board().IsOwnFile(name));
      const long long waited = console_.ElapsedMilliseconds();
      console_.ClearScreen();
      command.run(name);
      EXPECT_EQ(console_.KeysLeft(), 0u);
      EXPECT_EQ(console_.ElapsedMilliseconds() - waited, kStoreFileNoticeMilliseconds);  // the notice, once
      EXPECT_EQ(StoreFiles(), store);
    }
  }
}

TEST_F(OwnFiles, OtherNamesAreWritten) {
  for (const std::string name : {"out.txt", "../o/VORNMSG.NDX", "VORNMSG", "../o/sheet.doc"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(board().IsOwnFile(name));
    EXPECT_TRUE(WriteExportFile(desk(), name, 0));
    EXPECT_TRUE(fs::exists(name));
  }
}

}  // namespace
}  // namespace vorn
