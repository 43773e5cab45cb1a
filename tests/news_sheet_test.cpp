// The news sheet: which announcements go on it, the bytes of both versions, the
// dialogue before it, and the file errors that end the program.
#include "management/news_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desk/desk.h"
#include "platform/faulty_files.h"
#include "store/calendar.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/message_file.h"
#include "support/store_fixture.h"
#include "support/temp_dir.h"

namespace vorn::testing {
namespace {

// A file system whose current directory is whatever the test says and whose
// relative names lie in the test's directory; it can also fail chosen calls.
class SheetFiles : public FaultyFiles {
 public:
  // Wraps `inner` through FaultyFiles, so chosen calls can still be failed, and keeps `base` as
  // the directory that relative names are joined to.
  SheetFiles(FileSystem& inner, std::string base) : FaultyFiles(inner), base_(std::move(base)) {}
  // Each name-field case sets this, and CurrentDirectory hands it back exactly as it is.
  std::string cwd;  // empty: the current directory cannot be told

  // An empty cwd answers DosPathNotFound, and the name field then proposes the bare VORN.DOC, as
  // the last name-field case expects.
  uint16_t CurrentDirectory(std::string& path) override {
    path = cwd;
    return cwd.empty() ? DosPathNotFound : DosOk;
  }
  // Create, Open and Exists resolve relative names, so VORN.DOC or B.DOC lands in the test's
  // directory while the process's working directory stays where it is. Calls not overridden here
  // go straight to FaultyFiles.
  uint16_t Create(const std::string& path, uint16_t& handle) override {
    return FaultyFiles::Create(Resolve(path), handle);
  }
  uint16_t Open(const std::string& path, uint8_t mode, uint16_t& handle) override {
    return FaultyFiles::Open(Resolve(path), mode, handle);
  }
  bool Exists(const std::string& path) override { return FaultyFiles::Exists(Resolve(path)); }

 private:
  // Names starting with '/' are kept as they are. Any other name gets base_ and a slash in front,
  // so "B.DOC" becomes "<base>/B.DOC".
  std::string Resolve(const std::string& path) const {
    return !path.empty() && path[0] == '/' ? path : base_ + "/" + path;
  }
  std::string base_;
};

// Seven blanks, the board title and underscores up to 67 characters, then the date.
const std::string kHeading = "       Staff News" + std::string(50, '_') + "12/14/2026";

// The plain version's separator is the seven-blank indent, then 35 "- " pairs (70 characters),
// then CRLF: 79 bytes in all.
std::string Separator() {
  std::string line = "       ";
  for (int i = 0; i < 35; ++i) line += "- ";
  return line + "\r\n";
}
const std::string kSeparator = Separator();

// Every page after the first carries this line: 67 blanks, then "Page N". That puts "Page" in
// column 68, just past the 67 characters of the heading before its date.
std::string PageLine(int page) { return std::string(67, ' ') + "Page " + std::to_string(page) + "\r\n"; }

class NewsSheetTest : public StoreTest {
 protected:
  // The environment's file system is pointed at sheetFiles_, so the sheet's own file calls go
  // through it and can be failed. The board title set here is the one in kHeading.
  void SetUp() override {
    StoreTest::SetUp();
    Env().files = &sheetFiles_;
    CreateStore();
    desk().Store.settings().BoardTitle = "Staff News";
    today_ = desk().Session.Today.Number;
    // With today two days before that Monday, today is 12/12/2026, the date the picker shows when
    // there is no distribution day.
    publishing_ = static_cast<DayNumber>(today_ + 2);  // the distribution date, Monday 12/14/2026
  }

  // Only the title of index record n is rewritten. The tests use this to mark an announcement
  // removed or unapproved after posting it.
  void SetTitle(int16_t n, const std::string& title) {
    IndexRecord record = ReadRecord(n);
    record.Title = title;
    WriteRecord(n, record);
  }

  // Publishes with the proposed name (VORN.DOC), the proposed date and `version`.
  std::string Publish(const std::string& version) {
    // The first CR takes the proposed file name and the second the proposed date; then comes the
    // version letter with its own CR. KeysLeft of zero shows the dialogue read exactly these keys.
    console_.AddKeys("\r\r" + version + "\r");
    PublishNewsSheet(desk());
    EXPECT_EQ(console_.KeysLeft(), 0u);
    return ReadWholeFile(Path("VORN.DOC"));
  }

  // Built from the base fixture's files_ and dir_, which are already constructed when this member
  // is initialised.
  SheetFiles sheetFiles_{files_, dir_.path()};
  DayNumber today_ = 0;
  DayNumber publishing_ = 0;
};

// Three of the eight posts are left out. "Over the day before" ends before publishing_, "Starts
// the day after" begins after it, and "Gone" carries the removed mark. The other five appear in
// posting order, and "Pending" shows without its unapproved mark.
TEST_F(NewsSheetTest, BothVersionsHoldTheAnnouncementsCurrentOnThePublishingDateInStoreOrder) {
  Post({.Title = "Lunch on the roof", .Text = "Bring a chair.\r\n"});
  Post({.FirstDay = static_cast<DayNumber>(today_ - 10), .LastDay = static_cast<DayNumber>(publishing_ - 1),
        .Title = "Over the day before"});
  Post({.LastDay = publishing_, .Title = "Ends that day", .Text = "Last chance.\r\n"});
  Post({.FirstDay = static_cast<DayNumber>(publishing_ + 1), .Title = "Starts the day after"});
  SetTitle(Post({.Title = "Gone"}), MarkTitle(RemovedMark, "Gone"));
  SetTitle(Post({.Title = "Pending", .Text = "Wait.\r\n"}), MarkTitle(UnapprovedMark, "Pending"));
  // Text without a final CRLF still gets one in both versions. Empty text leaves only the title
  // and its empty line.
  Post({.Title = "No end", .Text = "Last line without end"});
  Post({.Title = "Empty", .Text = ""});

  const std::string top = "\r\n" + kHeading + "\r\n\r\n";
  struct Case {
    std::string version;
    std::string expected;
  };
  // The plain version indents by seven blanks, puts a separator after each announcement and ends
  // with a form feed. The word version prefixes titles with "&%", writes the text unindented and
  // adds an empty line. Lowercase "w" is accepted.
  const Case cases[] = {
      {"P", top +
                "       Lunch on the roof\r\n\r\n       Bring a chair.\r\n" + kSeparator +
                "       Ends that day\r\n\r\n       Last chance.\r\n" + kSeparator +
                "       Pending\r\n\r\n       Wait.\r\n" + kSeparator +
                "       No end\r\n\r\n       Last line without end\r\n" + kSeparator +
                "       Empty\r\n\r\n" + kSeparator + "\x0C"},
      {"w", top +
                "&%Lunch on the roof\r\n\r\nBring a chair.\r\n\r\n"
                "&%Ends that day\r\n\r\nLast chance.\r\n\r\n"
                "&%Pending\r\n\r\nWait.\r\n\r\n"
                "&%No end\r\n\r\nLast line without end\r\n\r\n"
                "&%Empty\r\n\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(Publish(c.version), c.expected);
  }
}

TEST_F(NewsSheetTest, AStoreWithNothingCurrentGivesOnlyTheHeading) {
  const std::string top = "\r\n" + kHeading + "\r\n\r\n";
  EXPECT_EQ(Publish("P"), top + "\x0C");
  EXPECT_EQ(Publish("W"), top);
  SetTitle(Post({.Title = "Gone"}), MarkTitle(RemovedMark, "Gone"));
  EXPECT_EQ(Publish("P"), top + "\x0C");
}

TEST_F(NewsSheetTest, MissingMessageFileIsWrittenWithTheNotAvailableTextAndAnUnmarkedTitle) {
  const int16_t n = Post({.Title = "Pending"});
  SetTitle(n, MarkTitle(UnapprovedMark, "Pending"));
  std::filesystem::remove(MessageFileName(n));
  EXPECT_EQ(Publish("W"), "\r\n" + kHeading + "\r\n\r\n&%Pending\r\n\r\n" + kNotAvailableText + "\r\n\r\n");
}

// Traces for the cases. In "71st character a blank", a30, a blank and b39 make 70 characters and
// the next blank is the 71st, so the cut comes right after it. In "cut after the last blank", the
// first 71 characters have their last blank at position 31, so b40 plus bbbbb moves down whole.
// words70 is 34+1+35 = 70 characters and fits.
TEST_F(NewsSheetTest, PlainTextIsWrappedAtTheLastBlankWithinSeventyOneCharacters) {
  const std::string a30(30, 'a'), b39(39, 'b'), b40(40, 'b'), x71(71, 'x'), x29(29, 'x'), y70(70, 'y');
  const std::string words70 = std::string(34, 'w') + " " + std::string(35, 'w');
  struct Case {
    const char* what;
    std::string text;
    std::string lines;  // the text lines as written, between the title and the separator
  };
  const Case cases[] = {
      {"no blank: cut whole", x71 + x29 + "\r\n", "       " + x71 + "\r\n       " + x29 + "\r\n"},
      {"71st character a blank", a30 + " " + b39 + " ccc\r\n", "       " + a30 + " " + b39 + " \r\n       ccc\r\n"},
      {"cut after the last blank", a30 + " " + b40 + "bbbbb\r\n", "       " + a30 + " \r\n       " + b40 + "bbbbb\r\n"},
      {"a full line keeps its line end", y70 + "\r\n" + "z\r\n", "       " + y70 + "\r\n       z\r\n"},
      {"a full line of words stays whole", words70 + "\r\n", "       " + words70 + "\r\n"},
      {"unfinished last line", a30 + " " + b40, "       " + a30 + " \r\n       " + b40 + "\r\n"},
  };
  int16_t previous = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous announcement is removed so that only the newly posted one is current and the
    // expected sheet holds one title.
    if (previous != 0) SetTitle(previous, MarkTitle(RemovedMark, "T"));
    previous = Post({.Title = "T", .Text = c.text});
    EXPECT_EQ(Publish("P"), "\r\n" + kHeading + "\r\n\r\n       T\r\n\r\n" + c.lines + kSeparator + "\x0C");
  }
}

// Thirteen four-line items fill 52 lines, and item 14 opens page 2 behind a form feed, the heading
// and the page line. No short item is split, so no "(continued)" title appears.
TEST_F(NewsSheetTest, ManyShortAnnouncementsStartANewPageBeforeTheOneThatFindsFiftyLines) {
  // Each takes four lines: title, empty line, one text line, separator.
  for (int i = 1; i <= 14; ++i) Post({.Title = "Item " + std::to_string(i), .Text = "Short.\r\n"});
  const std::string sheet = Publish("P");
  const std::string item13 = "       Item 13\r\n\r\n       Short.\r\n" + kSeparator;
  const std::string expectedBreak =
      item13 + "\x0C\r\n\r\n" + kHeading + "\r\n" + PageLine(2) + "       Item 14\r\n\r\n       Short.\r\n" + kSeparator;
  EXPECT_NE(sheet.find(expectedBreak), std::string::npos);
  EXPECT_EQ(sheet.find("(continued)"), std::string::npos);
  EXPECT_EQ(sheet.find("Page 1"), std::string::npos);  // the first page has no page line
  EXPECT_EQ(sheet.substr(sheet.size() - 1), "\x0C");
}

TEST_F(NewsSheetTest, ALongAnnouncementContinuesOnANewPageUnderItsTitle) {
  std::string text;
  for (int i = 1; i <= 120; ++i) text += "line " + std::to_string(i) + "\r\n";
  Post({.Title = "Long", .Text = text});
  const std::string sheet = Publish("P");
  // Title, empty line, 52 text lines: 55 counted. The indent of the next line is
  // already written when the page ends.
  const auto pageBreak = [](int page, int lastLine) {
    return "line " + std::to_string(lastLine) + "\r\n       \x0C\r\n\r\n" + kHeading + "\r\n" + PageLine(page) +
           "       Long   (continued)\r\n\r\n       line " + std::to_string(lastLine + 1) + "\r\n";
  };
  EXPECT_NE(sheet.find(pageBreak(2, 52)), std::string::npos);
  EXPECT_NE(sheet.find(pageBreak(3, 104)), std::string::npos);
  EXPECT_EQ(sheet.find("Page 4"), std::string::npos);
}

// A title at kTitleCapacity and exactly 4000 characters of words are posted. The loop strips the
// page furniture and joins the text lines back together, which proves the wrapping neither loses
// nor adds a character.
TEST_F(NewsSheetTest, LongTitlesAndTextsKeepEveryCharacterOnLinesThatFit) {
  const std::string title(kTitleCapacity, 'T');
  std::string text;
  while (text.size() < 3990) text += "word" + std::to_string(text.size() % 97) + " ";
  // Resizing can end the text in the middle of a word with no line end. The join still has to
  // match it exactly.
  text.resize(4000);
  Post({.Owner = std::string(kOwnerCapacity, 'O'), .Title = title, .Text = text});
  const std::string sheet = Publish("P");

  std::string joined;
  size_t at = sheet.find(title + "\r\n\r\n");
  ASSERT_NE(at, std::string::npos);
  // Skips the title and the CRLF CRLF after it, to reach the first text line.
  at += title.size() + 4;
  for (;;) {
    const size_t end = sheet.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string line = sheet.substr(at, end - at);
    at = end + 2;
    // The separator line ends the announcement's text.
    if (line.rfind("       - - -", 0) == 0) break;
    // Form-feed lines, empty lines, page lines, the repeated heading and the continued title
    // belong to page breaks, not to the text.
    if (line.find("\x0C") != std::string::npos || line.empty() || line.find("Page ") != std::string::npos ||
        line == kHeading || line.find("(continued)") != std::string::npos)
      continue;
    ASSERT_LE(line.size(), 7u + 71u) << line;
    ASSERT_EQ(line.substr(0, 7), "       ");
    joined += line.substr(7);
  }
  EXPECT_EQ(joined, text);
  EXPECT_NE(sheet.find("       " + title + "   (continued)\r\n"), std::string::npos);

  // The progress line stays inside the work box.
  EXPECT_EQ(console_.RowText(14, 6, 77), (" 1: " + title + " by " + std::string(kOwnerCapacity, 'O')).substr(0, 72));
  // Columns 6 to 77 of row 14 hold the first 72 characters of the progress line. Columns 78 to 80
  // and all of row 15 stay blank, so nothing spills or wraps.
  EXPECT_EQ(console_.RowText(14, 78, 80), "   ");
  EXPECT_EQ(console_.RowText(15), std::string(80, ' '));
}

// Only "First" and "Pending" are written, at 500 ms each, which gives 1000 ms. "Later" starts
// after the publishing date and costs no pause. Row 14 ends on record 3, numbered by store
// position, with the owner padded to width.
TEST_F(NewsSheetTest, EachWrittenAnnouncementShowsItsProgressLineForHalfASecond) {
  Post({.Title = "First"});
  Post({.FirstDay = static_cast<DayNumber>(publishing_ + 1), .Title = "Later"});
  SetTitle(Post({.Title = "Pending"}), MarkTitle(UnapprovedMark, "Pending"));
  Publish("P");
  EXPECT_EQ(console_.ElapsedMilliseconds(), 1000);
  EXPECT_EQ(console_.RowText(14, 6, 30), " 3: \x07Pending by USER1    ");  // the mark as its glyph
  EXPECT_EQ(console_.Bells(), 0);
  EXPECT_EQ(console_.RowText(22, 10, 45), "Press ESC to return to the main menu");
}

// One key is read after each written record. The extended key is consumed whole and "x" is
// ignored, so the ESC read after "Third" stops the run and "Fourth" is never written.
TEST_F(NewsSheetTest, EscapeWhileWritingStopsAfterTheRecordAtWhichItIsRead) {
  Post({.Title = "First", .Text = "One.\r\n"});
  Post({.Title = "Second", .Text = "Two.\r\n"});
  Post({.Title = "Third", .Text = "Three.\r\n"});
  Post({.Title = "Fourth"});
  // One key is taken after each record: an extended key whole, then x, then ESC.
  console_.AddKeys("\r\rW\r");
  console_.AddScan(0x3B);
  console_.AddKeys("x\x1B");
  PublishNewsSheet(desk());
  EXPECT_EQ(console_.KeysLeft(), 0u);
  EXPECT_EQ(ReadWholeFile(Path("VORN.DOC")), "\r\n" + kHeading +
                                                 "\r\n\r\n&%First\r\n\r\nOne.\r\n\r\n&%Second\r\n\r\nTwo.\r\n\r\n"
                                                 "&%Third\r\n\r\nThree.\r\n\r\n");

  // The plain version is closed with its form feed after an ESC too.
  console_.AddKeys("\r\rP\r\x1B");
  // This time ESC is the first key read after "First". The plain file still ends with its form
  // feed.
  PublishNewsSheet(desk());
  EXPECT_EQ(ReadWholeFile(Path("VORN.DOC")),
            "\r\n" + kHeading + "\r\n\r\n       First\r\n\r\n       One.\r\n" + kSeparator + "\x0C");
}

// Each case leaves at a different question. The row and column show the text on screen at that
// moment, and in every case no VORN.DOC exists afterwards.
TEST_F(NewsSheetTest, EscapeAtAnyQuestionLeavesNoFile) {
  struct Case {
    const char* keys;
    int row, column;
    std::string shown;
  };
  const Case cases[] = {
      {"\x1B", 11, 10, "Publish a printable news sheet"},
      {"\x1B", 13, 10, "Please enter the path and name of the output file."},
      {"\x1B", 15, 10, "ASCII text file name:  VORN.DOC"},
      {"\x1B", 21, 10, "Enter the information requested for each field."},
      {"\r\x1B", 17, 14, "Pick a Publishing Date:  12/14/2026 Mon "},
      {"\r\x1B", 21, 10, "Press the LEFT ARROW or RIGHT ARROW to change the date by a week."},
      {"\r\r\x1B", 22, 14, "Enter:   P   for a plain and simple printable version"},
      {"\r\r\x1B", 23, 14, "   or:   W   for a word processor editable version"},
      {"\r\rx\r\x1B", 24, 23, " "},  // a wrong answer is asked again from empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    console_.AddKeys(c.keys);
    PublishNewsSheet(desk());
    EXPECT_EQ(console_.KeysLeft(), 0u);
    EXPECT_EQ(console_.RowText(c.row, c.column, c.column + static_cast<int>(c.shown.size()) - 1), c.shown);
    EXPECT_FALSE(std::filesystem::exists(Path("VORN.DOC")));
  }
}

// Distribution day 1 starts the picker on Monday 12/14, two days after today. Day 9 starts it on
// today, 12/12. The heading is read from offset 2 because each sheet begins with CRLF.
TEST_F(NewsSheetTest, ThePickerStartsOnTheDistributionDateOrOnTodayWithoutOne) {
  struct Case {
    uint16_t distributionDay;
    std::string date;
  };
  const Case cases[] = {{1, "12/14/2026"}, {9, "12/12/2026"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distributionDay);
    desk().Store.settings().DistributionDay = c.distributionDay;
    console_.AddKeys("\r\r\x1B");
    PublishNewsSheet(desk());
    EXPECT_EQ(console_.RowText(17, 39, 48), c.date);
    console_.AddKeys("\r\rP\r");
    PublishNewsSheet(desk());
    const std::string sheet = ReadWholeFile(Path("VORN.DOC"));
    EXPECT_EQ(sheet.substr(2, 77), kHeading.substr(0, 67) + c.date);
  }
}

// The picker starts on 12/14. "This week" ends on today+3, which is 12/15, before 12/20, so it is
// left out. "Next week" runs from 12/19 to 12/26, which includes 12/20, so it is written.
TEST_F(NewsSheetTest, ThePickedDateChoosesTheAnnouncementsAndHeadsTheSheet) {
  Post({.LastDay = static_cast<DayNumber>(today_ + 3), .Title = "This week"});
  Post({.FirstDay = static_cast<DayNumber>(today_ + 7), .LastDay = static_cast<DayNumber>(today_ + 14),
        .Title = "Next week"});
  console_.AddKeys("\r");
  console_.AddScan(0x4D);     // RIGHT: a week later, 12/21/2026
  console_.AddKeys("\x08\r");  // BACKSPACE: a day earlier, 12/20/2026
  console_.AddKeys("w\r");
  PublishNewsSheet(desk());
  const std::string sheet = ReadWholeFile(Path("VORN.DOC"));
  EXPECT_EQ(sheet.substr(0, 79), "\r\n" + kHeading.substr(0, 67) + "12/20/2026");
  EXPECT_EQ(sheet.find("This week"), std::string::npos);
  EXPECT_NE(sheet.find("&%Next week"), std::string::npos);
}

// The proposal is the directory plus "/VORN.DOC", and the root gives "/VORN.DOC", not a double
// slash. The too-long case would need 30 + 9 = 39 characters, more than the field's 30 columns 33
// to 62, so it falls back to the bare name.
TEST_F(NewsSheetTest, TheNameFieldProposesTheCurrentDirectoryAndTakesATypedName) {
  struct Case {
    std::string cwd;
    std::string proposed;
  };
  const Case cases[] = {
      {"/srv/board", "/srv/board/VORN.DOC"},
      {"/", "/VORN.DOC"},
      {"/srv/a-directory-name-too-long", "VORN.DOC"},  // would not fit the field
      {"", "VORN.DOC"},                                // cannot be told
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cwd);
    sheetFiles_.cwd = c.cwd;
    EXPECT_EQ(ProposedNewsSheetName(), c.proposed);
    console_.AddKeys("\x1B");
    PublishNewsSheet(desk());
    EXPECT_EQ(console_.RowText(15, 33, 62), (c.proposed + std::string(30, ' ')).substr(0, 30));
  }

  // UP on the date goes back to the name; an emptied name is not taken.
  sheetFiles_.cwd.clear();
  console_.AddKeys("\r");
  console_.AddScan(0x48);
  // A CR, then UP, goes back to the name field. Eight backspaces empty "VORN.DOC" and the CR on
  // the empty field is refused. Then "B.DOC" is typed, the date is kept, and a lowercase p is
  // accepted.
  console_.AddKeys(std::string(8, '\x08') + "\r" + "B.DOC\r\rp\r");
  PublishNewsSheet(desk());
  EXPECT_EQ(console_.KeysLeft(), 0u);
  EXPECT_TRUE(std::filesystem::exists(Path("B.DOC")));
  EXPECT_FALSE(std::filesystem::exists(Path("VORN.DOC")));
}

// A lowercase name and a name ending in a bare dot still count as store files. The same names
// under another directory, a name without extension, and a path going through the index file do
// not.
TEST_F(NewsSheetTest, TheStoreFilesAreNeverOverwritten) {
  struct Case {
    const char* name;
    bool store;
  };
  // Decided by what the name leads to: the store's own names in its directory; the
  // same names elsewhere are other files. Names are typed here in the store's directory.
  const std::filesystem::path before = std::filesystem::current_path();
  // The relative cases are meant relative to the store's directory, so the process moves there for
  // them and returns before the test ends.
  std::filesystem::current_path(dir_.path());
  const Case cases[] = {
      {"VORNMSG.NDX", true},  {"vornmsg.001", true},   {"VORNMSG.", true}, {"/srv/board/vornmsg.001", false},
      {"VORN.DOC", false},    {"VORNMSG", false},      {"VORNMSG.NDX/x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(board().IsOwnFile(c.name), c.store) << c.name;

  // Names typed relative to the store's directory are refused for two seconds
  // each, and the name field is asked again.
  Post();
  const std::string index = IndexBytes();
  const std::string message = MessageBytes(1);
  // Eight backspaces clear VORN.DOC and eleven clear the refused VORNMSG.NDX. Two refusals at two
  // seconds each make the 4000 ms checked below.
  console_.AddKeys(std::string(8, '\x08') + "VORNMSG.NDX\r" + std::string(11, '\x08') + "vornmsg.001\r\x1B");
  PublishNewsSheet(desk());
  EXPECT_EQ(console_.KeysLeft(), 0u);
  EXPECT_EQ(console_.ElapsedMilliseconds(), 4000);
  EXPECT_EQ(console_.RowText(21, 10, 56), "Enter the information requested for each field.");
  EXPECT_EQ(IndexBytes(), index);
  EXPECT_EQ(MessageBytes(1), message);
  std::filesystem::current_path(before);
}

// Runs against the real POSIX file system and the process's own directory, applying the same
// rules: the root adds no extra slash, and anything over 30 characters falls back to VORN.DOC.
TEST(NewsSheetProposal, UsesTheRealCurrentDirectory) {
  PosixFileSystem files;
  Platform saved = Env();
  Env().files = &files;
  std::string cwd = std::filesystem::current_path().string();
  std::string expected = (cwd == "/" ? "" : cwd) + "/VORN.DOC";
  if (expected.size() > 30) expected = "VORN.DOC";
  EXPECT_EQ(ProposedNewsSheetName(), expected);
  Env() = saved;
}

using NewsSheetDeathTest = NewsSheetTest;

// Each case fails the sheet file's first Create, Write or Close with a DOS code. The process must
// exit with that code and print "DOS error N".
TEST_F(NewsSheetDeathTest, FailuresOnTheSheetFileEndTheProgramWithTheirCode) {
  Post();
  struct Case {
    FileCall call;
    int nth;  // the sheet's own call (the store's files are not on this file system)
    uint16_t code;
  };
  const Case cases[] = {{FileCall::Create, 1, DosAccessDenied},
                        {FileCall::Write, 1, DosDiskFull},
                        {FileCall::Close, 1, DosWriteFault}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.call));
    sheetFiles_.ClearFaults();
    sheetFiles_.FailCall(c.call, c.nth, c.code);
    console_.AddKeys("\r\rP\r");
    EXPECT_EXIT(PublishNewsSheet(desk()), ::testing::ExitedWithCode(c.code), "DOS error " + std::to_string(c.code));
    // EXPECT_EXIT runs the statement in a child process, so the keys stay queued in this process.
    // They are drained, and the faults cleared, before the next case.
    sheetFiles_.ClearFaults();
    while (console_.KeysLeft() > 0) console_.ReadKey();
  }
}

}  // namespace
}  // namespace vorn::testing
