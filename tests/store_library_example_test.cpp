// The example of the store library's document: it is the program the tests build,
// and it lists what it says on a real store.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "support/run_capture.h"
#include "support/store_fixture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

TEST(StoreLibraryDocument, ShowsTheExampleProgramAsItIsBuilt) {
  const std::string document = testing::ReadWholeFile(VORN_DOCS_DIR "/store-library.md");
  const std::string source = testing::ReadWholeFile(LIST_TITLES_SOURCE);
  ASSERT_FALSE(source.empty());
  EXPECT_NE(document.find("```cpp\n" + source + "```"), std::string::npos);
}

class StoreLibraryExample : public testing::BoardTest {};

TEST_F(StoreLibraryExample, ListsTheCurrentAnnouncementsOfAStore) {
  // The example takes today from the machine's clock.
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  uint16_t weekday = 0;
  DateToDayNumber(static_cast<uint16_t>(local->tm_mon + 1), static_cast<uint16_t>(local->tm_mday),
                  static_cast<uint16_t>(local->tm_year + 1900), today_, weekday);
  CreateStore();
  Post({.Title = "Lunch on the roof", .FullName = "Ann Author"});
  Post({.Title = "Gone", .FullName = "Bob"});
  Post({.Title = "Fire drill", .FullName = "Cy"});
  IndexRecord gone = ReadRecord(2);
  ASSERT_TRUE(board().MarkRemoved(2, gone, gone).ok());

  const testing::CapturedRun run = testing::RunCaptured(LIST_TITLES_PATH, {dir_.path()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "  1  Lunch on the roof                         Ann Author\n"
                     "  3  Fire drill                                Cy\n");

  const testing::CapturedRun none = testing::RunCaptured(LIST_TITLES_PATH, {dir_.File("nothing")});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.err.find("no store"), std::string::npos);
}

}  // namespace
}  // namespace vorn
