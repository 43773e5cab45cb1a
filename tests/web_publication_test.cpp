// PUBLISH on a real store: which announcements the page and the feed get and with
// which fields and times, the feed's ids through a condense, a board without a
// store, the command line, and every way the run can fail (one line on standard
// error, an exit code, no file touched). The documents are read back parsed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "management/web_publication.h"
#include "platform/faulty_files.h"
#include "store/digest.h"
#include "support/board_files.h"
#include "support/fake_host.h"
#include "support/markup_documents.h"
#include "support/run_capture.h"
#include "support/store_fixture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::AttributesOf;
using testing::MarkupDocument;
using testing::ParseHtml;
using testing::ParseXml;
using testing::Select;
using testing::TextOf;
using testing::TextsOf;

// The two times are exactly 86400 seconds apart, and the index file later gets kMonday + 60, so
// each of the three modification times in a test can be told apart from the others.
constexpr int64_t kMonday = 1796979600;   // 2026-12-14T09:00:00Z
constexpr int64_t kTuesday = 1797066000;  // 2026-12-15T09:00:00Z

// Sets both the access time (times[0]) and the modification time (times[1]) to the same whole
// second with zero nanoseconds, following a symbolic link since the flags are 0; a failing call
// ends only this helper, and the test goes on marked as failed with the path.
void SetModified(const std::string& path, int64_t seconds) {
  const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Only the bare names one level down go into the set, so comparisons ignore order and full paths;
// a directory that does not exist makes directory_iterator throw.
std::set<std::string> FilesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

// A store in the fixture's directory, today Saturday 12/12/2026 by the console's
// clock, and a directory for the web pages beside it.
class Publication : public testing::StoreTest {
 protected:
  // The base fixture's SetUp runs first, so Env() and the session exist before the host and the
  // clock are set. today_ is read after the clock is set, and every announcement day below is an
  // offset from it.
  void SetUp() override {
    StoreTest::SetUp();
    Env().host = &host_;
    console_.SetClock({2026, 12, 12, 9, 0, 0, 0});
    today_ = session_.Today.Number;
  }
  // The whole run as the command line starts it; `err` receives standard error.
  int Publish(std::vector<std::string> words, std::string* err = nullptr) {
    // The keyword goes in front, so callers pass only the words that follow it, just as a user
    // would type them after the program name.
    words.insert(words.begin(), "publish");
    ::testing::internal::CaptureStderr();
    const int code = RunPublish(dir_.path(), words);
    // Only standard error written during RunPublish is captured. When the caller gives no `err`,
    // any text there fails the test, so every successful run must stay silent on standard error.
    const std::string written = ::testing::internal::GetCapturedStderr();
    if (err) *err = written;
    else EXPECT_EQ(written, "");
    return code;
  }
  MarkupDocument Feed() {
    std::string error;
    // A feed that does not parse gives a null document and the parser's error message in the
    // failure; callers check the document before they use it.
    MarkupDocument feed = ParseXml(testing::ReadWholeFile(web_.File("feed.atom")), error);
    EXPECT_TRUE(feed) << error;
    return feed;
  }
  MarkupDocument Page() { return ParseHtml(testing::ReadWholeFile(web_.File("index.html"))); }
  // Entry id by title, from the feed now in the web directory.
  std::map<std::string, std::string> IdsByTitle() {
    // Keyed by title, so each title in a test must be unique or an earlier entry is overwritten.
    // An unparsable feed gives an empty map, which makes the size checks fail.
    const MarkupDocument feed = Feed();
    std::map<std::string, std::string> ids;
    if (!feed) return ids;
    for (xmlNode* entry : Select(feed.get(), "/a:feed/a:entry"))
      ids[TextOf(testing::One(Select(feed.get(), "a:title", entry)))] =
          TextOf(testing::One(Select(feed.get(), "a:id", entry)));
    return ids;
  }

  testing::FakeHost host_;
  testing::TempDir web_;
  DayNumber today_ = 0;
};

// Seven posts take record numbers 1 to 7 in posting order, and only 1, 6 and 7 should come out. 2
// gets the unapproved mark, 3 ended yesterday, 4 starts tomorrow, 5 is removed, and 7 loses its
// message file but stays.
TEST_F(Publication, CollectsTheCurrentAnnouncementsInOrderWithTheirMessageFileFieldsAndTimes) {
  board().settings().BoardTitle = "Staff Notices";
  board().settings().CompanyName = "Harbour Mills";
  CreateStore();
  // day(0) is today. Fay's single day day(0)..day(0) is included, while Cat's last day day(-1) is
  // not, so both ends of the range count as shown.
  const auto day = [&](int offset) { return static_cast<DayNumber>(today_ + offset); };
  Post({.Owner = "SRV/ANN", .FirstDay = day(-3), .LastDay = day(3), .Title = "Lunch on the roof",
        .Text = "Bring a chair.\r\n", .FullName = "Ann Author", .Phone = "555-0100"});
  Post({.Owner = "SRV/BOB", .FirstDay = day(-1), .LastDay = day(0), .Title = "Waits for approval"});
  Post({.Owner = "SRV/CAT", .FirstDay = day(-9), .LastDay = day(-1), .Title = "Ended yesterday"});
  Post({.Owner = "SRV/DAN", .FirstDay = day(1), .LastDay = day(5), .Title = "Starts tomorrow"});
  Post({.Owner = "SRV/EVE", .FirstDay = day(0), .LastDay = day(0), .Title = "Removed"});
  Post({.Owner = "SRV/FAY", .FirstDay = day(0), .LastDay = day(0), .Title = "Only today",
        .Text = "Caf\x82 at noon.\r\n", .FullName = "Fay", .Phone = ""});
  Post({.Owner = "SRV/GUS", .FirstDay = day(-2), .LastDay = day(2), .Title = "File gone"});
  // Record 2 is read, its title marked as unapproved, and written back in place; nothing else
  // about it changes.
  IndexRecord waiting = ReadRecord(2);
  waiting.Title = MarkTitle(UnapprovedMark, waiting.Title);
  WriteRecord(2, waiting);
  ASSERT_TRUE(board().MarkRemoved(5, ReadRecord(5), ReadRecord(5)).ok());
  // Removing the message file of record 7 makes the collection fall back to what the index record
  // holds for that announcement.
  ASSERT_EQ(unlink(MessageFileName(7).c_str()), 0);
  SetModified(MessageFileName(1), kMonday);
  SetModified(MessageFileName(6), kTuesday);
  // The index file is given a time 60 seconds after Monday, so an announcement that takes its time
  // from the index (kMonday + 60) differs from one that takes it from its own message file.
  SetModified(Path("VORNMSG.NDX"), kMonday + 60);

  WebBoard web;
  // ShowPhone is on, so phones are copied; Fay's empty phone must stay empty and must not be
  // replaced by anything.
  ASSERT_TRUE(CollectWebBoard(board(), today_, {.ShowPhone = true}, web).ok());
  EXPECT_EQ(web.BoardTitle, "Staff Notices");
  EXPECT_EQ(web.Company, "Harbour Mills");
  EXPECT_EQ(web.Today, today_);
  EXPECT_TRUE(web.Options.ShowPhone);
  const struct {
    int16_t number;
    const char* owner;
    const char* title;
    DayNumber first, last;
    const char* name;
    const char* phone;
    std::string text;
    int64_t modified;
  } expected[] = {
      {1, "SRV/ANN", "Lunch on the roof", day(-3), day(3), "Ann Author", "555-0100", "Bring a chair.\r\n", kMonday},
      {6, "SRV/FAY", "Only today", day(0), day(0), "Fay", "", "Caf\x82 at noon.\r\n", kTuesday},
      // Without its message file: what the index record tells, at the index file's time.
      {7, "SRV/GUS", "File gone", day(-2), day(2), "", "", kNotAvailableText, kMonday + 60},
  };
  // The size is asserted before the loop, so the indexing below never reads past the end of the
  // collected list.
  ASSERT_EQ(web.Announcements.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& e = expected[i];
    const WebAnnouncement& a = web.Announcements[i];
    // Each failure is labelled with the title of the announcement being checked.
    SCOPED_TRACE(e.title);
    EXPECT_EQ(a.Number, e.number);
    EXPECT_EQ(a.Owner, e.owner);
    EXPECT_EQ(a.Title, e.title);
    EXPECT_EQ(a.FirstDay, e.first);
    EXPECT_EQ(a.LastDay, e.last);
    EXPECT_EQ(a.FullName, e.name);
    EXPECT_EQ(a.Phone, e.phone);
    EXPECT_EQ(a.Text, e.text);
    EXPECT_EQ(a.ModifiedAt, e.modified);
    // The rule shared with the display of new announcements.
    EXPECT_EQ(a.Digest, AnnouncementDigest(e.owner, e.title, e.first, e.text));
  }
}

// Runs the whole command on a store with two posts. It checks the page, the feed, the absence of
// the phone by default, and that the index file is byte for byte unchanged.
TEST_F(Publication, WritesThePageAndTheFeedOfTheStoreAndNothingElse) {
  board().settings().BoardTitle = "Staff Notices";
  CreateStore();
  Post({.Owner = "SRV/ANN", .Title = "Lunch on the roof", .Text = "Bring a chair.\r\n\r\nFood at one.\r\n",
        .FullName = "Ann Author", .Phone = "555-0100"});
  Post({.Owner = "SRV/BOB", .Title = "Car park <closed> & fenced", .FullName = "Bob", .Phone = ""});
  // The index bytes are taken before publishing and compared afterwards, which proves that
  // publishing only reads the store.
  const std::string index = IndexBytes();

  ASSERT_EQ(Publish({web_.path()}), 0);

  // Exactly two names are in the directory, so no temporary or extra file remains after a
  // successful run.
  EXPECT_EQ(FilesIn(web_.path()), (std::set<std::string>{"feed.atom", "index.html"}));
  const MarkupDocument page = Page();
  ASSERT_TRUE(page);
  EXPECT_EQ(TextOf(testing::One(Select(page.get(), "//h1"))), "Staff Notices");
  EXPECT_EQ(TextsOf(Select(page.get(), "//article/h2")),
            (std::vector<std::string>{"Lunch on the roof", "Car park <closed> & fenced"}));
  EXPECT_EQ(TextsOf(Select(page.get(), "//article/p[@class='byline']/span[@class='name']")),
            (std::vector<std::string>{"Ann Author", "Bob"}));
  // The empty line in "Bring a chair.\r\n\r\nFood at one.\r\n" splits the text into two
  // paragraphs, each without its line ending.
  EXPECT_EQ(TextsOf(Select(page.get(), "//article[1]/div[@class='text']/p")),
            (std::vector<std::string>{"Bring a chair.", "Food at one."}));
  EXPECT_TRUE(Select(page.get(), "//span[@class='phone']").empty());  // not asked for
  // The date shown is the console clock set in SetUp, in month/day/year form.
  EXPECT_EQ(TextOf(testing::One(Select(page.get(), "//p[@class='today']/time"))), "12/12/2026");
  const MarkupDocument feed = Feed();
  ASSERT_TRUE(feed);
  EXPECT_EQ(TextsOf(Select(feed.get(), "/a:feed/a:entry/a:title")),
            (std::vector<std::string>{"Lunch on the roof", "Car park <closed> & fenced"}));
  EXPECT_EQ(IndexBytes(), index);  // the store only read

  // With the options the phone and the identity show too.
  ASSERT_EQ(Publish({"--show-owner", "--show-phone", web_.path()}), 0);
  // The second run writes into the same directory and overwrites the earlier page; the owner
  // identity is shown in parentheses.
  const MarkupDocument full = Page();
  EXPECT_EQ(TextsOf(Select(full.get(), "//span[@class='phone']")), std::vector<std::string>{"555-0100"});
  EXPECT_EQ(TextsOf(Select(full.get(), "//span[@class='owner']")), (std::vector<std::string>{"(SRV/ANN)", "(SRV/BOB)"}));
}

// Each id comes from the digest of owner, title, first day and text, none of which a condense
// changes. So after record 2 is removed and the store is renumbered, the three remaining entries
// keep their ids.
TEST_F(Publication, EntryIdsOfTheAnnouncementsThatStaySurviveARemovalAndACondense) {
  CreateStore();
  for (const char* title : {"First", "Second", "Third", "Fourth"})
    Post({.Owner = std::string("SRV/") + title, .Title = title, .Text = std::string(title) + " text\r\n"});
  ASSERT_EQ(Publish({web_.path()}), 0);
  const std::map<std::string, std::string> before = IdsByTitle();
  ASSERT_EQ(before.size(), 4u);

  ASSERT_TRUE(board().MarkRemoved(2, ReadRecord(2), ReadRecord(2)).ok());
  CondenseObserver quiet;
  ASSERT_TRUE(board().Condense(quiet).ok());
  // This check proves that a renumbering really took place: "Third" has moved from record 3 to
  // record 2.
  ASSERT_EQ(ReadRecord(2).Title, "Third");  // renumbered
  ASSERT_EQ(Publish({web_.path()}), 0);
  const std::map<std::string, std::string> after = IdsByTitle();

  EXPECT_EQ(after, (std::map<std::string, std::string>{
                       {"First", before.at("First")}, {"Third", before.at("Third")}, {"Fourth", before.at("Fourth")}}));
  // The page's anchors are the same ids.
  const MarkupDocument page = Page();
  std::vector<std::string> anchors;
  // Each article's id attribute drops its first two characters, and "urn:uuid:" goes in front of
  // the rest. An anchor therefore matches the feed's entry id only when both carry the same
  // identifier.
  for (const std::string& id : AttributesOf(Select(page.get(), "//article"), "id"))
    anchors.push_back("urn:uuid:" + id.substr(2));
  EXPECT_EQ(anchors, (std::vector<std::string>{before.at("First"), before.at("Third"), before.at("Fourth")}));
}

// With no parameters set, publishing still writes both documents with the default settings and an
// empty-board message.
TEST_F(Publication, WithoutAStoreThePageSaysThereIsNothingAndNoStoreIsMade) {
  ASSERT_TRUE(board().ParametersNotSet());
  ASSERT_EQ(Publish({web_.path()}), 0);
  const MarkupDocument page = Page();
  ASSERT_TRUE(page);
  EXPECT_EQ(TextOf(testing::One(Select(page.get(), "//main/p[@class='empty']"))),
            "No announcements available for viewing at this time.");
  EXPECT_EQ(TextOf(testing::One(Select(page.get(), "//h1"))), "THE VORNWIRE");  // the default settings
  const MarkupDocument feed = Feed();
  ASSERT_TRUE(feed);
  EXPECT_TRUE(Select(feed.get(), "/a:feed/a:entry").empty());
  // The fixture's store directory stays empty, so publishing never creates a store.
  EXPECT_TRUE(FilesIn(dir_.path()).empty());
}

// Every case ends with kPublishUsageError and exactly one line. Options given with no directory
// count as no directory, and an empty string counts as a directory with an empty name.
TEST_F(Publication, CommandLinesThatAskForNoPublicationEndWithUsageCodeAndOneLine) {
  const struct {
    std::vector<std::string> words;
    const char* line;
  } cases[] = {
      {{}, "vornbrd: PUBLISH: no directory given (vornbrd PUBLISH [--show-phone] [--show-owner] DIR)\n"},
      {{"--show-phone"}, "vornbrd: PUBLISH: no directory given (vornbrd PUBLISH [--show-phone] [--show-owner] DIR)\n"},
      {{"--show-email", "web"}, "vornbrd: PUBLISH: unknown option --show-email\n"},
      {{"web", "more"}, "vornbrd: PUBLISH: one directory only, not also more\n"},
      {{""}, "vornbrd: PUBLISH: the directory's name is empty\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string err;
    EXPECT_EQ(Publish(c.words, &err), kPublishUsageError);
    EXPECT_EQ(err, c.line);
  }
  // None of these cases names web_, so it must stay empty.
  EXPECT_TRUE(FilesIn(web_.path()).empty());
}

// The parser alone, without a run. Options may come before or after the directory. After "--" even
// an option's spelling is taken as the directory, and a lone "-" is always a directory.
TEST(PublishArguments, OptionsStandAnywhereAndTwoDashesEndThem) {
  const struct {
    std::vector<std::string> words;
    bool phone, owner;
    const char* directory;
  } cases[] = {
      {{"web"}, false, false, "web"},
      {{"--show-owner", "web", "--show-phone"}, true, true, "web"},
      {{"--show-phone", "--", "--show-owner"}, true, false, "--show-owner"},
      {{"--", "-"}, false, false, "-"},
      {{"-"}, false, false, "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    PublishRequest request;
    std::string problem;
    ASSERT_TRUE(ParsePublishArguments(c.words, request, problem)) << problem;
    EXPECT_EQ(request.Options.ShowPhone, c.phone);
    EXPECT_EQ(request.Options.ShowOwner, c.owner);
    EXPECT_EQ(request.Directory, c.directory);
  }
}

// A missing path and a plain file both end with code 3. The store's directory ends with 5 whether
// it is named directly, through a symbolic link, or with a trailing "/.", so the check compares
// the directory and not the spelling; the message repeats the name as given.
TEST_F(Publication, DirectoriesItMayNotWriteEndWithTheirCodeAndOneLineLeavingEverythingAsItWas) {
  CreateStore();
  Post();
  ASSERT_EQ(symlink(dir_.path().c_str(), web_.File("board").c_str()), 0);
  testing::WriteWholeFile(web_.File("plain"), "x");
  const struct {
    const char* what;
    std::string directory;
    int code;
    std::string line;
  } cases[] = {
      {"missing", web_.File("missing"), 3, web_.File("missing") + ": no such directory (DOS error 3)"},
      {"a file", web_.File("plain"), 3, web_.File("plain") + ": no such directory (DOS error 3)"},
      {"the store's directory", dir_.path(), 5,
       dir_.path() + ": the board's own directory (the page is never written among the store's files)"},
      {"the store's directory by a link", web_.File("board"), 5,
       web_.File("board") + ": the board's own directory (the page is never written among the store's files)"},
      {"the store's directory by another spelling", dir_.path() + "/.", 5,
       dir_.path() + "/.: the board's own directory (the page is never written among the store's files)"},
  };
  // The file names in both directories are taken before the loop and compared after it, so no case
  // may leave a file behind or remove one.
  const std::set<std::string> store = FilesIn(dir_.path()), web = FilesIn(web_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string err;
    EXPECT_EQ(Publish({c.directory}, &err), c.code);
    EXPECT_EQ(err, "vornbrd: PUBLISH: " + c.line + "\n");
  }
  EXPECT_EQ(FilesIn(dir_.path()), store);
  EXPECT_EQ(FilesIn(web_.path()), web);
}

// "Second" is posted after the first publish, so any successful rewrite would change the bytes.
// Equal bytes afterwards prove that a failure at any step of writing feed.atom replaces neither
// document.
TEST_F(Publication, AFailedWriteEndsWithItsCodeAndKeepsTheEarlierPage) {
  CreateStore();
  Post({.Title = "First"});
  ASSERT_EQ(Publish({web_.path()}), 0);
  const std::string page = testing::ReadWholeFile(web_.File("index.html"));
  const std::string feed = testing::ReadWholeFile(web_.File("feed.atom"));
  Post({.Title = "Second"});

  const struct {
    FileCall call;
    uint16_t code;
    const char* file;
  } cases[] = {
      {FileCall::CreateNew, DosAccessDenied, "feed.atom"},
      {FileCall::Write, DosDiskFull, "feed.atom"},
      {FileCall::ReplaceFile, DosAccessDenied, "feed.atom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    FaultyFiles faulty(files_);
    faulty.FailCall(c.call, 1, c.code);
    // The faulty file system is used only for this run and is put back right after it, so later
    // cases and the fixture's teardown use the real files.
    Env().files = &faulty;
    std::string err;
    const int code = Publish({web_.path()}, &err);
    Env().files = &files_;
    EXPECT_EQ(code, c.code);
    // The wording is chosen by the code: DosDiskFull reads "no space left" and DosAccessDenied
    // reads "permission denied", and the number follows in parentheses.
    EXPECT_EQ(err, "vornbrd: PUBLISH: cannot write " + web_.File(c.file) + ": " +
                       (c.code == DosDiskFull ? "no space left" : "permission denied") + " (DOS error " +
                       std::to_string(c.code) + ")\n");
    EXPECT_EQ(testing::ReadWholeFile(web_.File("index.html")), page);
    EXPECT_EQ(testing::ReadWholeFile(web_.File("feed.atom")), feed);
    EXPECT_EQ(FilesIn(web_.path()), (std::set<std::string>{"feed.atom", "index.html"}));
  }
}

TEST_F(Publication, AStoreThatCannotBeReadEndsWithItsCodeAndKeepsTheEarlierPage) {
  CreateStore();
  Post({.Title = "First"});
  ASSERT_EQ(Publish({web_.path()}), 0);
  const std::string page = testing::ReadWholeFile(web_.File("index.html"));

  // An index file nobody may open.
  {
    FaultyFiles faulty(files_);
    faulty.FailCall(FileCall::Open, 1, DosAccessDenied, 2);
    Env().files = &faulty;
    std::string err;
    const int code = Publish({web_.path()}, &err);
    Env().files = &files_;
    EXPECT_EQ(code, 5);
    EXPECT_EQ(err, "vornbrd: PUBLISH: cannot read the store " + Path("VORNMSG.NDX") +
                       ": permission denied (DOS error 5)\n");
  }
  // A record that another program keeps locked past the wait.
  PosixFileSystem other;
  uint16_t handle = 0;
  // A second, separate file system opens the index with no sharing restriction and locks the byte
  // range of record 1, as another program would.
  ASSERT_EQ(other.Open(Path("VORNMSG.NDX"), kOpenReadWriteDenyNone, handle), DosOk);
  ASSERT_EQ(other.Lock(handle, static_cast<uint32_t>(RecordOffset(1)), kRecordSize), DosOk);
  // Elapsed time is measured on the console's clock, and the run must wait at least
  // kPublishWaitMilliseconds before it gives up with DosLockViolation.
  const long long before = console_.ElapsedMilliseconds();
  std::string err;
  EXPECT_EQ(Publish({web_.path()}, &err), DosLockViolation);
  EXPECT_EQ(err, "vornbrd: PUBLISH: cannot read the store " + Path("VORNMSG.NDX") +
                     ": locked by another program (DOS error 33)\n");
  EXPECT_GE(console_.ElapsedMilliseconds() - before, kPublishWaitMilliseconds);
  // The handle is closed after the checks, which releases the lock, and the earlier page must
  // still be in place.
  other.Close(handle);
  EXPECT_EQ(testing::ReadWholeFile(web_.File("index.html")), page);
}

// The program itself, with standard input not a terminal, as a systemd service runs it.
TEST(PublishProgram, RunsWithoutATerminalInAnyCaseOfTheKeyword) {
  // The store and the web directory are separate folders inside one temporary directory. The
  // program finds the store through VORNBRD_DIR, not through its working directory.
  testing::TempDir dir;
  const std::string store = dir.File("store"), web = dir.File("web");
  ASSERT_EQ(mkdir(store.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(web.c_str(), 0755), 0);
  const DayNumber today = testing::TodayByTheClock();
  testing::BoardStore board;
  board.boardTitle = "Daily Board";
  testing::BoardAnnouncement a;
  a.title = "Lunch on the roof";
  a.firstDay = static_cast<DayNumber>(today - 1);
  a.lastDay = static_cast<DayNumber>(today + 1);
  a.text = "Bring a chair.\r\n";
  board.announcements.push_back(a);
  testing::WriteBoardStore(store, board);
  for (const char* keyword : {"PUBLISH", "publish", "Publish"}) {
    SCOPED_TRACE(keyword);
    // The page is deleted before each run, so the page read back is the one written by this
    // keyword's run and not one left from a previous run.
    std::filesystem::remove(web + "/index.html");
    const testing::CapturedRun run =
        testing::RunCaptured(VORNBRD_PATH, {keyword, web}, dir.path(), 30000, {{"VORNBRD_DIR", store}});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // A successful run writes nothing to standard output or standard error.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const MarkupDocument page = ParseHtml(testing::ReadWholeFile(web + "/index.html"));
    ASSERT_TRUE(page);
    EXPECT_EQ(TextsOf(Select(page.get(), "//article/h2")), std::vector<std::string>{"Lunch on the roof"});
  }
}

}  // namespace
}  // namespace vorn
