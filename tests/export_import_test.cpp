// Exporting announcements to a text file and importing them from one: the file's
// exact bytes, what an import stores, damaged and hostile files, the screens and
// prompts, a full store, and the errors that end the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desk/desk.h"
#include "management/export_import.h"
#include "platform/dos_errors.h"
#include "platform/faulty_files.h"
#include "store/file_layer.h"
#include "store/message_file.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// Separator ending each exported entry: 44 hyphens and CR LF. The shape tests show that a line of
// 50 hyphens followed by more text also separates, while "---" or "-" is read as text.
const std::string kSep = std::string(44, '-') + "\r\n";

// A console that keeps a copy of the screen at every key read and every delay, so
// that a test can see what stood on screen while the program waited.
class RecordingConsole : public testing::WatchedConsole {
 public:
  // Screen state taken at one moment, for checks of what stood on screen while the program waited.
  struct Snapshot {
    std::vector<std::string> rows;  // rows[r] is screen row r (1 to 25)
    int cursorColumn = 0, cursorRow = 0;
    int delay = 0;  // the delay's length; 0 for a key read
  };
  std::vector<Snapshot> keyReads, delays;

  // Snapshots the screen before the key is taken, so it shows what the prompt displayed while it
  // waited for that key.
  uint8_t ReadKey() override {
    keyReads.push_back(Take(0));
    return WatchedConsole::ReadKey();
  }
  // Snapshots before delegating, so each entry shows what a timed notice or progress screen
  // displayed.
  void Delay(int milliseconds) override {
    delays.push_back(Take(milliseconds));
    WatchedConsole::Delay(milliseconds);
  }

 private:
  Snapshot Take(int delay) const {
    // The first row is an empty placeholder, so the screen rows pushed after it start at index 1
    // and match screen row numbers.
    Snapshot s{{""}, WhereX(), WhereY(), delay};
    for (int r = 1; r <= kScreenRows; ++r) s.rows.push_back(RowText(r));
    return s;
  }
};

// The text of `row` from `column` on, with the blanks at its end taken off.
std::string At(const std::vector<std::string>& rows, int column, int row) {
  // Column is 1-based, hence column - 1. A column beyond the row's end makes substr throw
  // std::out_of_range, and a row of only blanks gives an empty string because npos + 1 wraps to 0.
  std::string text = rows[static_cast<size_t>(row)].substr(static_cast<size_t>(column - 1));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Takes exactly TextLength bytes, so the result does not depend on any terminator in MessageText.
std::string TextOf(const Announcement& a) { return std::string(a.MessageText.data(), static_cast<size_t>(a.TextLength)); }

std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  // Every line gets CR LF, including the last one.
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The six heading lines of an entry from another program, with a fixed author.
std::string Head(const std::string& title) {
  // The order of the lines is full name, owner, phone, first day, last day and title, the same
  // order the export writes in the first export test.
  return Lines({"Ann Author", "NET/ANN", "555-0100", "3/8/1993", "3/20/1993", title});
}
std::string Entry(const std::string& title, const std::string& text) { return Head(title) + text + kSep; }

class ExportImport : public testing::StoreTest {
 protected:
  void SetUp() override {
    // The console is set before the store is created, so any screen output while the store is
    // created is recorded too.
    StoreTest::SetUp();
    Env().console = &screen_;
    CreateStore();
    savedDirectory_ = std::filesystem::current_path();
    // Working from the temporary directory lets relative names such as "out.txt" and "in.txt" land
    // beside the store.
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    // Restores the directory before the base class tears down the store.
    std::filesystem::current_path(savedDirectory_);
    StoreTest::TearDown();
  }

  // Moves the program to a new, empty store in `dir`.
  void SwitchToNewStore(const testing::TempDir& dir) {
    UseDirectory(dir.path());
    CreateStore();
  }

  // Record n and its announcement as loaded back from the store.
  IndexRecord Load(int16_t n) {
    // Both the record and the announcement are left in desk(), where later checks read them from
    // CurrentRecord and Current.
    desk().CurrentRecord = ReadRecord(n);
    desk().Store.LoadAnnouncement(n, desk().CurrentRecord, desk().Current);
    return desk().CurrentRecord;
  }

  void Import(const std::string& bytes) {
    WriteWholeFile(Path("in.txt"), bytes);
    // Passed as a relative name, which resolves to the file just written because SetUp changed
    // into the store directory.
    ReadImportFile(desk(), "in.txt");
  }

  std::vector<std::string> TitlesInStore() {
    std::vector<std::string> titles;
    // Store records are numbered from 1 up to the count.
    for (int16_t n = 1; n <= static_cast<int16_t>(CountInStore()); ++n) titles.push_back(ReadRecord(n).Title);
    return titles;
  }
  std::vector<std::string> TextsInStore() {
    std::vector<std::string> texts;
    for (int16_t n = 1; n <= static_cast<int16_t>(CountInStore()); ++n) {
      Load(n);
      texts.push_back(TextOf(desk().Current));
    }
    return texts;
  }

  RecordingConsole screen_;
  std::filesystem::path savedDirectory_;
};

TEST_F(ExportImport, ExportWritesEveryAnnouncementNotRemovedWhoseLastDayIsOnOrAfterTheCutoff) {
  const DayNumber t = desk().Session.Today.Number;
  Post({.Owner = "NET/ANN", .FirstDay = DayNumber(t - 3), .LastDay = t, .Title = "On the cutoff",
        .Text = "Line one\r\nLine two"});
  // Last day t - 1 is a day before the cutoff t, so this entry is left out.
  Post({.LastDay = DayNumber(t - 1), .Title = "A day too old"});
  const int16_t removed = Post({.LastDay = DayNumber(t + 5), .Title = "Removed"});
  const int16_t unapproved = Post({.Owner = "NET/BOB", .FirstDay = t, .LastDay = DayNumber(t + 9), .Title = "Waiting",
                                   .Text = "Ends with a line end\r\n", .FullName = "Bob", .Phone = ""});
  const int16_t missing = Post({.Owner = "NET/EVE", .FirstDay = t, .LastDay = DayNumber(t + 1), .Title = "Lost"});
  // The removed entry is left out; the unapproved and the missing ones are still written, with
  // their mark taken off.
  for (auto [n, mark] : {std::pair{removed, RemovedMark}, {unapproved, UnapprovedMark}, {missing, UnapprovedMark}}) {
    IndexRecord r = ReadRecord(n);
    r.Title = MarkTitle(mark, r.Title);
    WriteRecord(n, r);
  }
  // Deletes only the message file, leaving the index record in place.
  std::filesystem::remove(MessageFileName(missing));

  ASSERT_TRUE(WriteExportFile(desk(), "out.txt", t));

  // "Line two" gets a CR LF added before the separator, while "Ends with a line end\r\n" gets
  // none, so each entry ends with exactly one line end before its separator.
  const std::string expected =
      Lines({"Ann Author", "NET/ANN", "555-0100", DayNumberToText(DayNumber(t - 3)), DayNumberToText(t),
             "On the cutoff"}) +
      "Line one\r\nLine two\r\n" + kSep +
      Lines({"Bob", "NET/BOB", "", DayNumberToText(t), DayNumberToText(DayNumber(t + 9)), "Waiting"}) +
      "Ends with a line end\r\n" + kSep +
      // A missing message file gives the index record's data, without the status mark.
      Lines({"", "NET/EVE", "", DayNumberToText(t), DayNumberToText(DayNumber(t + 1)), "Lost"}) + kNotAvailableText +
      "\r\n" + kSep;
  EXPECT_EQ(ReadWholeFile(Path("out.txt")), expected);
}

TEST_F(ExportImport, ExportOfAnEmptyTextOrAnEmptyStoreStillEndsEveryEntryProperly) {
  ASSERT_TRUE(WriteExportFile(desk(), "empty.txt", 0));
  EXPECT_TRUE(std::filesystem::exists(Path("empty.txt")));
  // An empty store still creates the file, with zero bytes.
  EXPECT_EQ(ReadWholeFile(Path("empty.txt")), "");

  Post({.Title = "Nothing to say", .Text = ""});
  ASSERT_TRUE(WriteExportFile(desk(), "one.txt", 0));
  const std::string file = ReadWholeFile(Path("one.txt"));
  // 16 is the length of "Nothing to say\r\n"; an empty text is written as one empty line before
  // the separator.
  EXPECT_EQ(file.substr(file.find("Nothing to say\r\n") + 16), "\r\n" + kSep);
}

TEST_F(ExportImport, ExportShowsEachRecordForASecondAndEscStopsAfterTheRecordShown) {
  Post({.Owner = "USER1", .Title = "First"});
  Post({.Owner = "USER2", .Title = "Second"});
  Post({.Owner = "USER3", .Title = "Third"});
  // ESC is queued before the export, so it is found after the first record's one-second display.
  screen_.AddKeys("\x1B");
  ASSERT_TRUE(WriteExportFile(desk(), "out.txt", 0));

  // Only one display delay happens, which shows that the export stopped after the first record.
  ASSERT_EQ(screen_.delays.size(), 1u);
  EXPECT_EQ(screen_.delays[0].delay, 1000);
  EXPECT_EQ(At(screen_.delays[0].rows, 6, 14), " 1: First by USER1");
  const std::string file = ReadWholeFile(Path("out.txt"));
  EXPECT_NE(file.find("First"), std::string::npos);
  EXPECT_EQ(file.find("Second"), std::string::npos);
  EXPECT_EQ(screen_.KeysLeft(), 0u);
}

TEST_F(ExportImport, ImportStoresEachEntryApprovedWithItsOwnerDatesAndText) {
  const std::string fixture = ReadWholeFile(std::string(VORN_FIXTURES_DIR) + "/announcements.txt");
  ASSERT_FALSE(fixture.empty());
  Import(fixture);

  ASSERT_EQ(CountInStore(), 2);
  // Two entries shown for 2000 milliseconds each.
  EXPECT_EQ(screen_.ElapsedMilliseconds(), 2 * 2000);  // each one shown for two seconds

  IndexRecord r = Load(1);
  DayNumber first = 0, last = 0;
  uint16_t weekday = 0;
  DateToDayNumber(3, 8, 1993, first, weekday);
  DateToDayNumber(12, 31, 1999, last, weekday);
  EXPECT_EQ(r.Owner, "NET/ANN");
  EXPECT_EQ(r.FirstDay, first);
  EXPECT_EQ(r.LastDay, last);
  EXPECT_EQ(r.Title, "Picnic in the park");
  EXPECT_EQ(r.Password, "");
  const Announcement& a = desk().Current;
  EXPECT_EQ(a.FullName, "Ann Author");
  EXPECT_EQ(a.Phone, "555-0100");
  EXPECT_EQ(a.FirstDayText, "3/8/1993");
  // A two-digit year is stored as read in the text, while the day number is counted as 1999.
  EXPECT_EQ(a.LastDayText, "12/31/99");  // the line as read
  EXPECT_EQ(TextOf(a), "Bring food and:\r\n- a blanket\r\n- a ball\r\n");

  r = Load(2);
  const std::string owner = "NET/" + std::string(66, 'O');
  // "NET/" plus 66 letters is 70 characters; the owner is cut to 65.
  EXPECT_EQ(r.Owner, owner.substr(0, 65));
  EXPECT_EQ(desk().Current.OwnerId, owner.substr(0, 65));  // the message file holds the record's owner
  // The index record keeps 40 characters of the title, while the message file keeps it in full.
  EXPECT_EQ(r.Title, "Spring sale of the garden club: everythi");
  EXPECT_EQ(desk().Current.MessageTitle, "Spring sale of the garden club: everything must go");
  DateToDayNumber(1, 5, 2005, first, weekday);
  DateToDayNumber(2, 1, 2005, last, weekday);
  EXPECT_EQ(r.FirstDay, first);
  EXPECT_EQ(r.LastDay, last);
  EXPECT_EQ(desk().Current.Phone, "");
  EXPECT_EQ(TextOf(desk().Current), "Plants, pots and tools.\r\n");
}

TEST_F(ExportImport, ExportedAnnouncementsImportIntoAnotherStoreUnchangedButApprovedAndWithoutPasswords) {
  const DayNumber t = desk().Session.Today.Number;
  Post({.Owner = "NET/ANN", .FirstDay = t, .LastDay = DayNumber(t + 3), .Title = "Plain", .Text = "One\r\nTwo\r\n"});
  const int16_t waiting = Post({.Owner = "NET/BOB", .LastDay = DayNumber(t + 4), .Title = "Waiting",
                                .Password = "secret", .Text = "- first\r\n- second\r\n\r\nEnd"});
  Post({.Owner = "NET/CAT", .Title = "", .Password = "\x08", .Text = "", .FullName = "", .Phone = ""});
  IndexRecord r = ReadRecord(waiting);
  r.Title = MarkTitle(UnapprovedMark, r.Title);
  WriteRecord(waiting, r);
  ASSERT_TRUE(WriteExportFile(desk(), "out.txt", 0));

  std::vector<IndexRecord> records;
  std::vector<Announcement> announcements;
  for (int16_t n = 1; n <= 3; ++n) {
    records.push_back(Load(n));
    announcements.push_back(desk().Current);
  }
  const std::string exported = Path("out.txt");
  testing::TempDir second;
  SwitchToNewStore(second);
  ReadImportFile(desk(), exported);

  ASSERT_EQ(CountInStore(), 3);
  // The first text already ends with CR LF, so nothing is added. The second ends with "End", and
  // the empty third one is exported as an empty line, so each comes back with one CR LF more.
  const std::string addedLineEnd[] = {"", "\r\n", "\r\n"};
  for (int16_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const IndexRecord& before = records[static_cast<size_t>(n - 1)];
    const Announcement& was = announcements[static_cast<size_t>(n - 1)];
    const IndexRecord now = Load(n);
    EXPECT_EQ(now.Owner, before.Owner);
    EXPECT_EQ(now.FirstDay, before.FirstDay);
    EXPECT_EQ(now.LastDay, before.LastDay);
    EXPECT_EQ(now.Title, was.MessageTitle);  // no mark
    // Import clears the password, including the one set on the second announcement.
    EXPECT_EQ(now.Password, "");
    EXPECT_EQ(desk().Current.FullName, was.FullName);
    EXPECT_EQ(desk().Current.Phone, was.Phone);
    EXPECT_EQ(desk().Current.FirstDayText, was.FirstDayText);
    EXPECT_EQ(desk().Current.LastDayText, was.LastDayText);
    EXPECT_EQ(desk().Current.MessageTitle, was.MessageTitle);
    EXPECT_EQ(TextOf(desk().Current), TextOf(was) + addedLineEnd[n - 1]);
  }
  EXPECT_TRUE(std::filesystem::exists(second.File("VORNMSG.003")));
}

TEST_F(ExportImport, ImportReadsEveryShapeOfFileWithoutLosingOrInventingEntries) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> titles, texts;
  };
  // Ctrl+Z ends the file wherever it stands: inside a text the text is kept up to it without a
  // line end, after a separator no later entry is read, and inside a heading line one entry
  // remains with an empty title and text.
  const Case cases[] = {
      {"ends right after a separator", Entry("One", "a\r\n") + Entry("Two", "b\r\n"), {"One", "Two"}, {"a\r\n", "b\r\n"}},
      {"blank lines at the end make no entry", Entry("One", "a\r\n") + "\r\n  \r\n", {"One"}, {"a\r\n"}},
      {"no separator at the end", Entry("One", "a\r\n") + Head("Two") + "last words", {"One", "Two"},
       {"a\r\n", "last words"}},
      {"Ctrl+Z inside the text", Head("One") + "kept\x1Alost\r\n" + kSep + Entry("Two", "b\r\n"), {"One"}, {"kept"}},
      {"Ctrl+Z after a separator", Entry("One", "a\r\n") + "\x1A" + Entry("Two", "b\r\n"), {"One"}, {"a\r\n"}},
      {"Ctrl+Z inside a heading line", Lines({"Ann", "NET/ANN", "555"}) + "3/8\x1A/1993\r\n", {""}, {""}},
      {"lines that begin with hyphens are text", Entry("One", "- a\r\n---\r\n-\r\n"), {"One"}, {"- a\r\n---\r\n-\r\n"}},
      {"separator right after the title", Head("One") + kSep + Entry("Two", "b\r\n"), {"One", "Two"}, {"", "b\r\n"}},
      {"the rest of a separator line is skipped",
       Head("One") + "a\r\n" + std::string(50, '-') + " end\r\n" + Entry("Two", "b\r\n"), {"One", "Two"},
       {"a\r\n", "b\r\n"}},
      {"line ends of a lone LF", "Ann\nNET/ANN\n555\n3/8/1993\n3/9/1993\nUnix\ntext\n" + kSep, {"Unix"}, {"text\r\n"}},
      {"an empty file", "", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case imports into a fresh store, so record numbers start at 1 again.
    testing::TempDir store;
    SwitchToNewStore(store);
    Import(c.file);
    EXPECT_EQ(TitlesInStore(), c.titles);
    EXPECT_EQ(TextsInStore(), c.texts);
  }
}

TEST_F(ExportImport, ImportTakesUtf8AsCodePage437AndLfLineEndsAsCrLf) {
  struct Case {
    const char* name;
    std::string file;
    std::string fullName, title, text;
  };
  const std::string separatorLf = std::string(44, '-') + "\n";
  const Case cases[] = {
      {"UTF-8 with LF line ends",
       "Ann O\xE2\x80\x99Neill\nNET/ANN\n555\n3/8/1993\n3/9/1993\nBoiler maintenance \xE2\x80\x93 Mon 9\xE2\x80\x93"
       "12 \xE2\x82\xAC\nCaf\xC3\xA9 \xE2\x80\x9C" "au lait\xE2\x80\x9D\xE2\x80\xA6\n\xE4\xB8\xAD\n" + separatorLf,
       "Ann O'Neill", "Boiler maintenance - Mon 9-12 EUR", "Caf\x82 \"au lait\"...\r\n?\r\n"},
      {"UTF-8 with CR LF line ends and a byte order mark",
       "\xEF\xBB\xBF" + Entry("Fa\xC3\xA7" "ade", "\xC3\x9C" "ber\r\n"), "Ann Author", "Fa\x87" "ade", "\x9A" "ber\r\n"},
      {"code page 437 with LF line ends",
       "Ann\nNET/ANN\n555\n3/8/1993\n3/9/1993\nCaf\x82\n\xC9\xCD\xBB\n" + separatorLf, "Ann", "Caf\x82",
       "\xC9\xCD\xBB\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir store;
    SwitchToNewStore(store);
    Import(c.file);
    ASSERT_EQ(CountInStore(), 1);
    const IndexRecord r = Load(1);
    EXPECT_EQ(r.Title, c.title);
    EXPECT_EQ(desk().Current.FullName, c.fullName);
    EXPECT_EQ(desk().Current.MessageTitle, c.title);
    EXPECT_EQ(TextOf(desk().Current), c.text);
  }
}

TEST_F(ExportImport, DateLinesGiveTheirDayOrNoDate) {
  auto day = [](uint16_t m, uint16_t d, uint16_t y) {
    DayNumber n = 0;
    uint16_t w = 0;
    DateToDayNumber(m, d, y, n, w);
    return n;
  };
  struct Case {
    const char* line;
    DayNumber expected;
  };
  // Two-digit years 93 and 99 give 1993 and 1999, and 05 gives 2005. Blanks around the parts are
  // allowed. A missing part, a non-digit, a month or day out of range, a five-digit year, and 1900
  // all give 0.
  const Case cases[] = {
      {"3/8/1993", day(3, 8, 1993)},   {"3/8/93", day(3, 8, 1993)},     {"12/31/99", day(12, 31, 1999)},
      {"1/5/05", day(1, 5, 2005)},     {"1/5/2005", day(1, 5, 2005)},   {" 3/ 8/ 1993 ", day(3, 8, 1993)},
      {"3/8/x", 0},                    {"3/8/19x3", 0},                 {"3/8", 0},
      {"3", 0},                        {"", 0},                         {"13/1/1993", 0},
      {"a/8/1993", 0},                 {"2/30/1993", 0},                {"3/8/99999", 0},
      {"3/8/1900", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DayFromDateLine(c.line), c.expected) << '"' << c.line << '"';
}

TEST_F(ExportImport, OverlongLinesAndTextsAreCutAndMarksCannotHideAnImportedTitle) {
  std::string text;
  while (text.size() < 5000) text += std::string(98, 'x') + "\r\n";
  const std::string file = Lines({std::string(300, 'n'), std::string(300, 'o'), std::string(300, 'p'), "3/8/1993",
                                  "3/9/1993", "\x07\x08" + std::string(300, 't')}) +
                           text + kSep + Entry("Next", "b\r\n");
  Import(file);

  ASSERT_EQ(CountInStore(), 2);
  const IndexRecord r = Load(1);
  EXPECT_EQ(r.Owner, std::string(65, 'o'));
  // The two leading control bytes are absent from the stored title; it holds only the letter, cut
  // to 40 characters.
  EXPECT_EQ(r.Title, std::string(40, 't'));
  EXPECT_EQ(desk().Current.FullName, std::string(255, 'n'));
  EXPECT_EQ(desk().Current.Phone, std::string(255, 'p'));
  EXPECT_EQ(desk().Current.MessageTitle, std::string(253, 't'));
  // The text is cut to its first 4000 bytes, and the following entry is still read correctly.
  EXPECT_EQ(TextOf(desk().Current), text.substr(0, 4000));
  EXPECT_EQ(ReadRecord(2).Title, "Next");
}

TEST_F(ExportImport, ImportIntoAFullStoreStopsAtRecord999AndSaysSo) {
  // Writing record 998 makes the file long enough, and the count kept in record 0's FirstDay makes
  // the store hold 998 records.
  WriteRecord(998, IndexRecord{});  // a store that holds 998 records
  IndexRecord count = ReadRecord(0);
  count.FirstDay = 998;
  WriteRecord(0, count);
  Import(Entry("Fits", "a\r\n") + Entry("Too many", "b\r\n") + Entry("Also too many", "c\r\n"));

  EXPECT_EQ(CountInStore(), 999);
  // Only one entry fits, as record 999; the two after it are not stored.
  EXPECT_EQ(ReadRecord(999).Title, "Fits");
  EXPECT_TRUE(std::filesystem::exists(Path("VORNMSG.999")));
  EXPECT_FALSE(std::filesystem::exists(Path("VORNMSG.1000")));
  EXPECT_EQ(ReadRecord(1000).Title, "");
  // Delay 0 is the display of the entry imported and delay 1 the full-store notice of 3000
  // milliseconds.
  ASSERT_EQ(screen_.delays.size(), 2u);  // the one imported, then the notice
  EXPECT_EQ(screen_.delays[1].delay, 3000);
  EXPECT_EQ(At(screen_.delays[1].rows, 10, 23), "The announcement file is full: no more announcements can be imported.");
  EXPECT_EQ(screen_.RowText(23, 5, 77), std::string(73, ' '));  // and cleared afterwards
}

TEST_F(ExportImport, ImportWaitsForTheCountRecordAndStopsWhenTheWaitIsGivenUp) {
  PosixFileSystem station;
  uint16_t handle = 0;
  // A second handle locks bytes 840 to 959 of the index file, so the import has to wait before it
  // can append.
  ASSERT_EQ(station.Open(desk().Store.IndexPath(), kOpenReadWriteDenyNone, handle), DosOk);
  ASSERT_EQ(station.Lock(handle, 840, 120), DosOk);

  // Released at the third retry: the import then appends as usual.
  screen_.onWait = [&](int wait) {
    // Unlocks at the third wait, after which the import goes ahead.
    if (wait == 3) station.Unlock(handle, 840, 120);
  };
  Import(Entry("One", "a\r\n"));
  EXPECT_EQ(CountInStore(), 1);
  EXPECT_EQ(ReadRecord(1).Title, "One");

  // Given up with ESC: nothing is written, the count record and its settings stay.
  ASSERT_EQ(station.Lock(handle, 840, 120), DosOk);
  screen_.onWait = nullptr;
  // Taken with the range locked again, so any write by the given-up import would change these
  // bytes.
  const std::string before = IndexBytes();
  screen_.AddKeys("\x1B");
  Import(Entry("Two", "b\r\n"));
  EXPECT_EQ(IndexBytes(), before);
  EXPECT_FALSE(std::filesystem::exists(Path("VORNMSG.002")));
  station.Close(handle);
}

TEST_F(ExportImport, MenuAsksForEOrIAndAnyOtherAnswerOrEscDoesNothing) {
  for (const char* keys : {"x\r", "\x1B", "\r"}) {
    SCOPED_TRACE(keys);
    screen_.keyReads.clear();
    screen_.AddKeys(keys);
    ExportImportMenu(desk());
    ASSERT_FALSE(screen_.keyReads.empty());
    const auto& prompt = screen_.keyReads[0];
    EXPECT_EQ(At(prompt.rows, 24, 5), "Text File Exporting and Importing");
    EXPECT_EQ(At(prompt.rows, 10, 13), "Enter E  to Export announcements to a text file.");
    EXPECT_EQ(At(prompt.rows, 10, 15), "   or I  to Import announcements from a text file.");
    EXPECT_EQ(prompt.cursorColumn, 16);
    EXPECT_EQ(prompt.cursorRow, 17);
    // Each key given is read once, so "x\r" makes exactly two reads and the menu asks nothing
    // more.
    EXPECT_EQ(screen_.keyReads.size(), std::string(keys).size());  // nothing else asked
    EXPECT_EQ(screen_.RowText(5, 5, 77), std::string(73, ' '));  // the heading box is cleared at the end
  }
  EXPECT_EQ(CountInStore(), 0);
}

TEST_F(ExportImport, ExportAsksForTheFileAndTheCutoffAndEscAtEitherLeavesNoFile) {
  struct Case {
    const char* keys;
    bool written;
  };
  const Case cases[] = {{"e\rout.txt\x1B", false}, {"E\rout.txt\r\x1B", false}, {"E\rout.txt\r\r", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::filesystem::remove(Path("out.txt"));
    screen_.keyReads.clear();
    screen_.AddKeys(c.keys);
    ExportImportMenu(desk());
    EXPECT_EQ(std::filesystem::exists(Path("out.txt")), c.written);

    // Reads 0 and 1 are the menu letter and ENTER, so read 2 is the first key typed into the name.
    const auto& name = screen_.keyReads[2];  // the first key of the file name
    EXPECT_EQ(At(name.rows, 20, 5), "Export Announcements to an ASCII Text File");
    EXPECT_EQ(At(name.rows, 10, 22), "Please enter the path and name of the output file.");
    EXPECT_EQ(At(name.rows, 10, 12), "ASCII text file name:");
    EXPECT_EQ(name.cursorColumn, 33);
    EXPECT_EQ(name.cursorRow, 12);
    // Cases that end at the name have fewer reads and skip the date checks.
    if (screen_.keyReads.size() < 11) continue;
    // "E\r" (2 keys), "out.txt" (7) and "\r" (1) make reads 0 to 9, so read 10 is the first key of
    // the date picker.
    const auto& date = screen_.keyReads[10];  // the date picker's key
    const DateParts& d = desk().Session.DistributionDate;
    EXPECT_EQ(At(date.rows, 14, 15).substr(0, 21), "Pick a Cutoff Date:  ");
    EXPECT_EQ(At(date.rows, 39, 15).substr(0, 10),
              (std::to_string(d.Month) + "/" + std::to_string(d.Day) + "/" + std::to_string(d.Year)).substr(0, 10));
    EXPECT_EQ(At(date.rows, 14, 17), "All messages with a last date equal to or later than the");
    EXPECT_EQ(At(date.rows, 14, 18), "cutoff date will be written to the ASCII text file.");
    EXPECT_EQ(At(date.rows, 10, 21), "Press the LEFT ARROW or RIGHT ARROW to change the date by a week.");
  }
}

TEST_F(ExportImport, ExportCutoffStartsOnTodayWithoutADistributionDay) {
  // With DistributionDay set to 9 the cutoff starts at today, so yesterday's announcement is left
  // out.
  desk().Store.settings().DistributionDay = 9;
  const DayNumber t = desk().Session.Today.Number;
  Post({.LastDay = DayNumber(t - 1), .Title = "Yesterday"});
  Post({.LastDay = t, .Title = "Today"});
  screen_.AddKeys("out.txt\r\r");
  ExportAnnouncements(desk());
  const std::string file = ReadWholeFile(Path("out.txt"));
  EXPECT_EQ(file.find("Yesterday"), std::string::npos);
  EXPECT_NE(file.find("Today"), std::string::npos);
  // The last delay shows the progress screen, with the file name as typed.
  EXPECT_EQ(At(screen_.delays.back().rows, 10, 22), "Writing Messages to out.txt");
  EXPECT_EQ(At(screen_.delays.back().rows, 10, 23), "Press ESC to return to the main menu");
}

TEST_F(ExportImport, ImportAsksForTheFileAndReportsOneThatCannotBeOpened) {
  screen_.AddKeys("I\rmissing.txt\r");
  ExportImportMenu(desk());
  const auto& name = screen_.keyReads[2];
  EXPECT_EQ(At(name.rows, 20, 5), "Import Announcements from an ASCII Text File");
  EXPECT_EQ(At(name.rows, 10, 22), "Please enter the path and name of the input file.");
  EXPECT_EQ(At(name.rows, 10, 15), "ASCII text file name:");
  EXPECT_EQ(name.cursorColumn, 33);
  EXPECT_EQ(name.cursorRow, 15);
  // The failed open is reported once, for 2000 milliseconds, and nothing is stored.
  ASSERT_EQ(screen_.delays.size(), 1u);
  EXPECT_EQ(screen_.delays[0].delay, 2000);
  EXPECT_EQ(At(screen_.delays[0].rows, 10, 22), "Adding messages from missing.txt");
  EXPECT_EQ(At(screen_.delays[0].rows, 10, 23), "The file missing.txt could not be found or opened.");
  EXPECT_EQ(CountInStore(), 0);

  // ESC at the name imports nothing and opens nothing.
  WriteWholeFile(Path("in.txt"), Entry("One", "a\r\n"));
  screen_.AddKeys("I\rin.txt\x1B");
  ExportImportMenu(desk());
  EXPECT_EQ(CountInStore(), 0);
}

TEST_F(ExportImport, AnExportFileThatCannotBeCreatedIsReportedAndTheProgramGoesOn) {
  Post();
  // A file that cannot be created makes WriteExportFile return false instead of ending the
  // program.
  EXPECT_FALSE(WriteExportFile(desk(), "no-such-directory/out.txt", 0));
  ASSERT_EQ(screen_.delays.size(), 1u);
  EXPECT_EQ(At(screen_.delays[0].rows, 10, 23), "The file no-such-directory/out.txt could not be created.");
}

class ExportImportDeathTest : public ExportImport {
 protected:
  void SetUp() override {
    ExportImport::SetUp();
    // Set after the base SetUp, so the store is created on the normal file layer and only later
    // file calls go through the wrapper.
    Env().files = &faulty_;
  }
  // Wraps the fixture's file layer, passing calls through to it except those a test has told to
  // fail.
  FaultyFiles faulty_{files_};
};

TEST_F(ExportImportDeathTest, ErrorsWritingTheExportOrReadingTheImportEndTheProgramWithTheirCode) {
  Post();
  // The first Write call fails with a disk-full error; the process must exit with that code and a
  // message naming the DOS error.
  faulty_.FailCall(FileCall::Write, 1, DosDiskFull);
  EXPECT_EXIT(WriteExportFile(desk(), "out.txt", 0), ::testing::ExitedWithCode(DosDiskFull), "DOS error 39");
  faulty_.ClearFaults();
  faulty_.FailCall(FileCall::Close, 1, DosWriteFault);  // the store's own files are not on this file system
  EXPECT_EXIT(WriteExportFile(desk(), "out.txt", 0), ::testing::ExitedWithCode(DosWriteFault), "DOS error 29");

  faulty_.ClearFaults();
  WriteWholeFile(Path("in.txt"), Entry("One", "a\r\n"));
  // The first Read of the import file fails, which ends the program with the read-fault code.
  faulty_.FailCall(FileCall::Read, 1, DosReadFault);
  EXPECT_EXIT(ReadImportFile(desk(), "in.txt"), ::testing::ExitedWithCode(DosReadFault), "DOS error 30");
}

}  // namespace
}  // namespace vorn
