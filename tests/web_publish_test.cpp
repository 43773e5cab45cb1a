// The page and the Atom feed for web readers, read back as parsed documents: which
// announcements they hold, in which order, with which fields; the Atom rules; the
// escaping of hostile titles and texts; and writing the two files into a directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "management/web_publish.h"
#include "platform/cp437.h"
#include "platform/faulty_files.h"
#include "platform/posix_files.h"
#include "store/digest.h"
#include "support/markup_documents.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::AttributeOf;
using testing::AttributesOf;
using testing::MarkupDocument;
using testing::One;
using testing::ParseHtml;
using testing::ParseXml;
using testing::Select;
using testing::TextOf;
using testing::TextsOf;

// kMarch6Start is midnight UTC of the day SmallBoard uses as Today, the floor that the feed's
// updated time is held to.
constexpr int64_t kMarch4At083005 = 1709541005;  // 2024-03-04T08:30:05Z
constexpr int64_t kMarch6At1015 = 1709720100;    // 2024-03-06T10:15:00Z
constexpr int64_t kMarch6Start = 1709683200;     // 2024-03-06T00:00:00Z

// n starts at 0, so a date that DateToDayNumber does not set comes back as day 0, which the tests
// treat as no date; the weekday is discarded.
DayNumber Day(uint16_t month, uint16_t day, uint16_t year) {
  DayNumber n = 0;
  uint16_t weekday = 0;
  DateToDayNumber(month, day, year, n, weekday);
  return n;
}

// The digest covers only owner, title, first day and text, so number, last day, name, phone and
// message time can change without changing it; any caller that edits one of those four fields
// afterwards must recompute Digest.
WebAnnouncement Announcement(int16_t number, std::string owner, std::string title, DayNumber first, DayNumber last,
                             std::string name, std::string phone, std::string text, int64_t modified) {
  WebAnnouncement a;
  a.Number = number;
  a.Owner = std::move(owner);
  a.Title = std::move(title);
  a.FirstDay = first;
  a.LastDay = last;
  a.FullName = std::move(name);
  a.Phone = std::move(phone);
  a.Text = std::move(text);
  a.ModifiedAt = modified;
  a.Digest = AnnouncementDigest(a.Owner, a.Title, a.FirstDay, a.Text);
  return a;
}

// A small board: two paragraphs and a line break, code page 437 letters and
// glyphs, an announcement without a name or text.
WebBoard SmallBoard() {
  WebBoard b;
  b.BoardTitle = "Staff Notices";
  b.Company = "Harbour Mills Ltd";
  b.Today = Day(3, 6, 2024);
  // Numbers 2, 5 and 9 are in ascending order, yet the tests expect output in list order. The
  // second has no phone, and the third has no name, phone or text.
  b.Announcements = {
      Announcement(2, "OFFICE/JSMITH", "Summer party", Day(3, 1, 2024), Day(3, 20, 2024), "Jane Smith", "5551234",
                   "Bring a chair.\r\n\r\nFood from 6 pm.\r\nMusic from 8.\r\n", kMarch4At083005),
      Announcement(5, "OFFICE/JOSE", "Caf\x82 \x01 opens", Day(3, 6, 2024), Day(3, 6, 2024), "Jos\x82", "",
                   "\xC9\xCD\xBB  na\x8Bve r\x82sum\x82 \xAE\xE0\xE1\xBB", kMarch6At1015),
      Announcement(9, "OFFICE/ABROWN", "Car park closed", Day(2, 28, 2024), Day(3, 31, 2024), "", "", "",
                   kMarch4At083005),
  };
  return b;
}

// These are the UTF-8 forms the renderer must produce for the board's titles, in list order; the
// second is the code page 437 title as converted.
const char* const kSmallBoardTitles[] = {"Summer party", "Café ☺ opens", "Car park closed"};

// Each announcement becomes one article under main, and its fields are read back from the parsed
// page, not from the raw string.
TEST(WebPage, ListsEveryAnnouncementInTheGivenOrderWithItsFields) {
  const WebPages pages = RenderWebPages(SmallBoard());
  const MarkupDocument doc = ParseHtml(pages.Page);
  ASSERT_TRUE(doc);
  const auto articles = Select(doc.get(), "//main/article");
  ASSERT_EQ(articles.size(), 3u);
  EXPECT_EQ(TextsOf(Select(doc.get(), "//main/article/h2")),
            std::vector<std::string>(std::begin(kSmallBoardTitles), std::end(kSmallBoardTitles)));

  struct Expected {
    const char* dates;
    std::vector<std::string> datetimes;
    const char* byline;  // empty: no byline at all
    std::vector<std::string> paragraphs;
  };
  // One CRLF stays inside a paragraph as "\n", an empty line starts a new paragraph, and a
  // trailing CRLF adds nothing. An empty name gives no byline element at all, and empty text gives
  // no paragraphs.
  const Expected expected[] = {
      {"From 3/1/2024 to 3/20/2024", {"2024-03-01", "2024-03-20"}, "by Jane Smith",
       {"Bring a chair.", "Food from 6 pm.\nMusic from 8."}},
      {"From 3/6/2024 to 3/6/2024", {"2024-03-06", "2024-03-06"}, "by José", {"╔═╗  naïve résumé «αß╗"}},
      {"From 2/28/2024 to 3/31/2024", {"2024-02-28", "2024-03-31"}, "", {}},
  };
  for (size_t i = 0; i < articles.size(); ++i) {
    SCOPED_TRACE(kSmallBoardTitles[i]);
    xmlNode* a = articles[i];
    // Relative XPath evaluated with the article as context, so each check sees only that article's
    // elements.
    EXPECT_EQ(TextsOf(Select(doc.get(), "p[@class='dates']", a)), std::vector<std::string>{expected[i].dates});
    EXPECT_EQ(AttributesOf(Select(doc.get(), "p[@class='dates']/time", a), "datetime"), expected[i].datetimes);
    const auto byline = TextsOf(Select(doc.get(), "p[@class='byline']", a));
    // An empty expected byline means the selection must be empty, not an empty paragraph.
    EXPECT_EQ(byline, *expected[i].byline ? std::vector<std::string>{expected[i].byline} : std::vector<std::string>{});
    EXPECT_EQ(TextsOf(Select(doc.get(), "div[@class='text']/p", a)), expected[i].paragraphs);
  }
  // The phone and the identity stay off the page unless asked for.
  EXPECT_EQ(pages.Page.find("5551234"), std::string::npos);
  // "OFFICE/" is the prefix shared by every owner on the small board, so this rules out every
  // identity at once.
  EXPECT_EQ(pages.Page.find("OFFICE/"), std::string::npos);
}

TEST(WebPage, HeadingNamesBoardCompanyAndDayAndTheHeadLinksTheFeed) {
  const WebPages pages = RenderWebPages(SmallBoard());
  const MarkupDocument doc = ParseHtml(pages.Page);
  ASSERT_TRUE(doc);
  EXPECT_EQ(TextOf(One(Select(doc.get(), "//header/h1"))), "Staff Notices");
  EXPECT_EQ(TextsOf(Select(doc.get(), "//header/p[@class='company']")), std::vector<std::string>{"Harbour Mills Ltd"});
  EXPECT_EQ(AttributesOf(Select(doc.get(), "//header/p[@class='today']/time"), "datetime"),
            std::vector<std::string>{"2024-03-06"});
  // The page title joins board title and company with an em dash; the feed link's title attribute
  // is expected to carry the same text.
  EXPECT_EQ(TextOf(One(Select(doc.get(), "/html/head/title"))), "Staff Notices — Harbour Mills Ltd");
  EXPECT_EQ(AttributeOf(One(Select(doc.get(), "/html")), "lang"), "en");

  // Exactly one alternate link, with a relative href, so the feed is found next to the page
  // wherever both are published.
  const auto feedLinks = Select(doc.get(), "/html/head/link[@rel='alternate']");
  ASSERT_EQ(feedLinks.size(), 1u);
  EXPECT_EQ(AttributeOf(feedLinks[0], "type"), "application/atom+xml");
  EXPECT_EQ(AttributeOf(feedLinks[0], "href"), "feed.atom");
  EXPECT_EQ(Select(doc.get(), "/html/head/meta[@charset='utf-8']").size(), 1u);
  EXPECT_EQ(Select(doc.get(), "/html/head/meta[@name='viewport']").size(), 1u);
}

TEST(WebPage, NeedsNothingButItselfAndAllowsOnlyItsOwnStyleSheet) {
  const MarkupDocument doc = ParseHtml(RenderWebPages(SmallBoard()).Page);
  ASSERT_TRUE(doc);
  // Any element that loads or runs something else would break the rule that the page needs nothing
  // but itself.
  EXPECT_TRUE(Select(doc.get(), "//script | //iframe | //object | //embed | //img | //form").empty());
  EXPECT_TRUE(Select(doc.get(), "//*[@src] | //link[@rel='stylesheet'] | //*[@style]").empty());
  const auto styles = Select(doc.get(), "//style");
  ASSERT_EQ(styles.size(), 1u);
  // The single inline style element must also hold the print rules, since no other sheet is
  // allowed.
  EXPECT_NE(TextOf(styles[0]).find("@media print"), std::string::npos);

  // The policy names the style sheet by its hash: a sheet changed on its way into
  // the page would not be applied by any browser.
  const auto policy = Select(doc.get(), "/html/head/meta[@http-equiv='Content-Security-Policy']");
  ASSERT_EQ(policy.size(), 1u);
  const std::string csp = AttributeOf(policy[0], "content");
  EXPECT_NE(csp.find("default-src 'none'"), std::string::npos);
  // The hash is taken of the style text as the parser reads it back, so any change to the sheet's
  // bytes between rendering and the policy would show here.
  const auto hash = Sha256(TextOf(styles[0]));
  std::string base64;
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Standard base64: each group of three bytes becomes four characters, and a short last group is
  // padded with '='. A 32-byte SHA-256 gives ten full groups plus one group of two bytes, so 44
  // characters ending in one '='.
  for (size_t i = 0; i < hash.size(); i += 3) {
    uint32_t n = uint32_t{hash[i]} << 16;
    if (i + 1 < hash.size()) n |= uint32_t{hash[i + 1]} << 8;
    if (i + 2 < hash.size()) n |= hash[i + 2];
    base64 += kDigits[n >> 18 & 63];
    base64 += kDigits[n >> 12 & 63];
    // When only one byte is left, the third and fourth characters are both padding; when two are
    // left, only the fourth is.
    base64 += i + 1 < hash.size() ? kDigits[n >> 6 & 63] : '=';
    base64 += i + 2 < hash.size() ? kDigits[n & 63] : '=';
  }
  EXPECT_NE(csp.find("style-src 'sha256-" + base64 + "'"), std::string::npos) << csp;
}

TEST(WebPage, PhoneAndOwnerIdentityShowOnlyWhenTheOptionsAskForThem) {
  struct Case {
    bool phone, owner;
    const char* byline;
  };
  // The owner goes in parentheses right after the name and the phone comes last after a comma,
  // whichever options are set.
  const Case cases[] = {
      {false, false, "by Jane Smith"},
      {true, false, "by Jane Smith, Phone no: 5551234"},
      {false, true, "by Jane Smith (OFFICE/JSMITH)"},
      {true, true, "by Jane Smith (OFFICE/JSMITH), Phone no: 5551234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byline);
    WebBoard board = SmallBoard();
    board.Options.ShowPhone = c.phone;
    board.Options.ShowOwner = c.owner;
    const WebPages pages = RenderWebPages(board);
    const MarkupDocument page = ParseHtml(pages.Page);
    ASSERT_TRUE(page);
    EXPECT_EQ(TextOf(One(Select(page.get(), "//article[1]/p[@class='byline']"))), c.byline);
    std::string error;
    const MarkupDocument feed = ParseXml(pages.Feed, error);
    ASSERT_TRUE(feed) << error;
    // The feed entry carries the same byline text as the page article, so both options must reach
    // both renderings.
    EXPECT_EQ(TextOf(One(Select(feed.get(), "//a:entry[1]/a:content/x:div/x:p[@class='byline']"))), c.byline);
    // The announcement without a name shows its identity alone when asked for.
    EXPECT_EQ(TextsOf(Select(page.get(), "//article[3]/p[@class='byline']")),
              c.owner ? std::vector<std::string>{"by (OFFICE/ABROWN)"} : std::vector<std::string>{});
  }
}

TEST(WebPage, EmptyBoardSaysSoAndItsFeedHasNoEntry) {
  WebBoard board = SmallBoard();
  board.Announcements.clear();
  const WebPages pages = RenderWebPages(board);
  const MarkupDocument page = ParseHtml(pages.Page);
  ASSERT_TRUE(page);
  EXPECT_TRUE(Select(page.get(), "//article").empty());
  // With no announcements, main holds only this one paragraph and no article.
  EXPECT_EQ(TextsOf(Select(page.get(), "//main/p")),
            std::vector<std::string>{"No announcements available for viewing at this time."});
  std::string error;
  const MarkupDocument feed = ParseXml(pages.Feed, error);
  ASSERT_TRUE(feed) << error;
  EXPECT_TRUE(Select(feed.get(), "//a:entry").empty());
  // With no entries there is no message time, so updated falls back to the start of Today.
  EXPECT_EQ(TextsOf(Select(feed.get(), "/a:feed/a:updated")), std::vector<std::string>{"2024-03-06T00:00:00Z"});
}

TEST(WebPage, DaysThatAreNoRealDateHaveNoMachineReadableDate) {
  // Day 0 (no date) and the 29 February 2100 that only the board's calendar has.
  const DayNumber leapOnlyHere = Day(2, 29, 2100);
  // A non-zero day here shows that the board's calendar accepts the date, even though it is no
  // real Gregorian day.
  ASSERT_NE(leapOnlyHere, 0);
  WebBoard board = SmallBoard();
  board.Announcements.resize(1);
  board.Announcements[0].FirstDay = 0;
  board.Announcements[0].LastDay = leapOnlyHere;
  const MarkupDocument page = ParseHtml(RenderWebPages(board).Page);
  ASSERT_TRUE(page);
  // The visible text still shows both days as the calendar spells them, whatever DayNumberToText
  // gives for day 0.
  EXPECT_EQ(TextOf(One(Select(page.get(), "//article/p[@class='dates']"))),
            "From " + DayNumberToText(0) + " to 2/29/2100");
  // Not even the real-looking end date gets a time element, so a reader never receives a
  // machine-readable date that does not exist.
  EXPECT_TRUE(Select(page.get(), "//article//time").empty());
}

TEST(WebPage, TextLinesAndParagraphsFollowTheLineEnds) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> paragraphs;
  };
  // A line of blanks only counts as an empty line between paragraphs, but leading blanks on a text
  // line are kept. Only CRLF or a bare LF end a line; a lone CR goes through the code page
  // conversion like any other byte.
  const Case cases[] = {
      {"no line end at the close", "one\r\ntwo", {"one\ntwo"}},
      {"blank lines between paragraphs", "one\r\n\r\n\r\ntwo\r\n", {"one", "two"}},
      {"blank lines at both ends", "\r\n  \r\none\r\n\r\n", {"one"}},
      {"a bare LF ends a line too", "one\ntwo", {"one\ntwo"}},
      {"a lone CR shows as its glyph", "one\rtwo", {"one♪two"}},
      {"leading blanks are kept", "   indented\r\n", {"   indented"}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WebBoard board = SmallBoard();
    board.Announcements.resize(1);
    board.Announcements[0].Text = c.text;
    const WebPages pages = RenderWebPages(board);
    const MarkupDocument page = ParseHtml(pages.Page);
    ASSERT_TRUE(page);
    EXPECT_EQ(TextsOf(Select(page.get(), "//div[@class='text']/p")), c.paragraphs);
    std::string error;
    const MarkupDocument feed = ParseXml(pages.Feed, error);
    ASSERT_TRUE(feed) << error;
    // Paragraphs without a class are the text; the classed one is the byline, so the feed must
    // split text exactly as the page does.
    EXPECT_EQ(TextsOf(Select(feed.get(), "//a:content/x:div/x:p[not(@class)]")), c.paragraphs);
  }
}

// Whole seconds in UTC with a literal Z; fractions and offsets would fail the match.
const std::regex kRfc3339Utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
// Lowercase hex only, with 8 as the version digit and 8, 9, a or b as the variant digit.
const std::regex kUrnUuid(R"(urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})");

// The rules of RFC 4287 that a reader relies on, checked on a parsed feed: one id,
// title and updated on the feed and on every entry, an author for every entry (its
// own or the feed's), unique ids, RFC 3339 times, xhtml content as one XHTML div.
void ExpectAtomRules(xmlDoc* feed) {
  // A failed ASSERT here returns from this helper only; the calling test keeps running, and the
  // failure is still recorded.
  ASSERT_EQ(Select(feed, "/a:feed").size(), 1u);
  for (const char* child : {"a:id", "a:title", "a:updated"})
    EXPECT_EQ(Select(feed, std::string("/a:feed/") + child).size(), 1u) << child;
  EXPECT_EQ(Select(feed, "/a:feed/a:author/a:name").size(), 1u);
  EXPECT_TRUE(std::regex_match(TextOf(One(Select(feed, "/a:feed/a:id"))), kUrnUuid));
  EXPECT_TRUE(std::regex_match(TextOf(One(Select(feed, "/a:feed/a:updated"))), kRfc3339Utc));
  std::set<std::string> ids;
  for (xmlNode* entry : Select(feed, "/a:feed/a:entry")) {
    for (const char* child : {"a:id", "a:title", "a:updated", "a:content"})
      EXPECT_EQ(Select(feed, child, entry).size(), 1u) << child;
    // An entry may lack its own author because the feed's author applies to it.
    EXPECT_LE(Select(feed, "a:author", entry).size(), 1u);
    const std::string id = TextOf(One(Select(feed, "a:id", entry)));
    EXPECT_TRUE(std::regex_match(id, kUrnUuid)) << id;
    // insert returns false for an id already seen, which catches duplicate ids across entries.
    EXPECT_TRUE(ids.insert(id).second) << "id twice: " << id;
    EXPECT_TRUE(std::regex_match(TextOf(One(Select(feed, "a:updated", entry))), kRfc3339Utc));
    xmlNode* content = One(Select(feed, "a:content", entry));
    EXPECT_EQ(AttributeOf(content, "type"), "xhtml");
    // The content element must have exactly one element child, and it must be the XHTML div.
    EXPECT_EQ(Select(feed, "*", content).size(), 1u);
    EXPECT_EQ(Select(feed, "x:div", content).size(), 1u);
  }
}

TEST(WebFeed, IsAtomWithOneEntryPerAnnouncementInTheGivenOrder) {
  const WebBoard board = SmallBoard();
  std::string error;
  const MarkupDocument feed = ParseXml(RenderWebPages(board).Feed, error);
  ASSERT_TRUE(feed) << error;
  ExpectAtomRules(feed.get());
  EXPECT_EQ(TextsOf(Select(feed.get(), "/a:feed/a:entry/a:title")),
            std::vector<std::string>(std::begin(kSmallBoardTitles), std::end(kSmallBoardTitles)));
  // The feed's ids must be exactly those WebEntryIds gives for the same list, so callers can
  // compute ids without rendering.
  EXPECT_EQ(TextsOf(Select(feed.get(), "/a:feed/a:entry/a:id")), WebEntryIds(board.Announcements));
  // Each entry's updated time is its own ModifiedAt, not the feed's time.
  EXPECT_EQ(TextsOf(Select(feed.get(), "/a:feed/a:entry/a:updated")),
            (std::vector<std::string>{"2024-03-04T08:30:05Z", "2024-03-06T10:15:00Z", "2024-03-04T08:30:05Z"}));
  // Only entries with a name have an author of their own; the feed's covers the rest.
  EXPECT_EQ(TextsOf(Select(feed.get(), "/a:feed/a:entry/a:author/a:name")),
            (std::vector<std::string>{"Jane Smith", "José"}));
  EXPECT_EQ(TextsOf(Select(feed.get(), "/a:feed/a:author/a:name")), std::vector<std::string>{"Harbour Mills Ltd"});
  EXPECT_EQ(TextsOf(Select(feed.get(), "/a:feed/a:title")), std::vector<std::string>{"Staff Notices"});
  EXPECT_EQ(TextsOf(Select(feed.get(), "/a:feed/a:entry[2]/a:content/x:div/x:p[not(@class)]")),
            std::vector<std::string>{"╔═╗  naïve résumé «αß╗"});
  // The feed points back to the page by a relative href, as the page points to the feed.
  EXPECT_EQ(AttributesOf(Select(feed.get(), "/a:feed/a:link[@rel='alternate']"), "href"),
            std::vector<std::string>{"index.html"});

  // Each entry links to its own place on the page.
  const MarkupDocument page = ParseHtml(RenderWebPages(board).Page);
  ASSERT_TRUE(page);
  std::vector<std::string> anchors;
  // Each article's id becomes a fragment on index.html, and the list must match the entries one
  // for one, in order.
  for (const std::string& id : AttributesOf(Select(page.get(), "//article"), "id")) anchors.push_back("index.html#" + id);
  EXPECT_EQ(AttributesOf(Select(feed.get(), "/a:feed/a:entry/a:link[@rel='alternate']"), "href"), anchors);
}

TEST(WebFeed, UpdatedIsTheLatestMessageTimeButNoEarlierThanTheStartOfToday) {
  struct Case {
    std::vector<int64_t> times;
    const char* updated;
  };
  // Example: with only 08:30:05 on 4 March, the latest time is earlier than 6 March 00:00:00, so
  // the feed says 2024-03-06T00:00:00Z. A negative time is held to the same floor, and one second
  // after midnight passes through unchanged.
  const Case cases[] = {
      {{kMarch4At083005, kMarch6At1015}, "2024-03-06T10:15:00Z"},
      {{kMarch4At083005}, "2024-03-06T00:00:00Z"},  // yesterday's text, but today's choice of announcements
      {{kMarch6Start + 1}, "2024-03-06T00:00:01Z"},
      {{-5}, "2024-03-06T00:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.updated);
    WebBoard board = SmallBoard();
    // resize trims the board to as many announcements as there are times, and each keeps its own
    // content.
    board.Announcements.resize(c.times.size());
    for (size_t i = 0; i < c.times.size(); ++i) board.Announcements[i].ModifiedAt = c.times[i];
    std::string error;
    const MarkupDocument feed = ParseXml(RenderWebPages(board).Feed, error);
    ASSERT_TRUE(feed) << error;
    ExpectAtomRules(feed.get());
    EXPECT_EQ(TextOf(One(Select(feed.get(), "/a:feed/a:updated"))), c.updated);
  }
}

TEST(WebFeed, EntryIdsSurviveRenumberingAndFollowTheContent) {
  const WebBoard before = SmallBoard();
  const std::vector<std::string> ids = WebEntryIds(before.Announcements);

  // A condense dropped the first announcement and renumbered the rest; a later
  // message time (the file was renamed) changes nothing either.
  std::vector<WebAnnouncement> after(before.Announcements.begin() + 1, before.Announcements.end());
  for (WebAnnouncement& a : after) {
    // Numbers 5 and 9 become 2 and 6, and each time moves one hour on; neither value is a digest
    // input.
    a.Number = static_cast<int16_t>(a.Number - 3);
    a.ModifiedAt += 3600;
  }
  // The survivors keep their ids, so an id depends neither on the number nor on the position once
  // the first announcement is gone.
  EXPECT_EQ(WebEntryIds(after), std::vector<std::string>(ids.begin() + 1, ids.end()));

  // Another text is another announcement.
  WebAnnouncement changed = before.Announcements[0];
  changed.Text += "Bring a cake.\r\n";
  // Copying keeps the old digest, so it is recomputed here; without that the changed text would
  // keep the old id.
  changed.Digest = AnnouncementDigest(changed.Owner, changed.Title, changed.FirstDay, changed.Text);
  EXPECT_NE(WebEntryIds({changed})[0], ids[0]);

  // The same announcement posted twice still gives two ids, the first as before.
  const std::vector<std::string> twice = WebEntryIds({before.Announcements[0], before.Announcements[0]});
  EXPECT_EQ(twice[0], ids[0]);
  // A second identical announcement must get a distinct id, while the first keeps the id it has
  // alone.
  EXPECT_NE(twice[1], twice[0]);
  WebBoard doubled = before;
  doubled.Announcements.push_back(before.Announcements[0]);
  std::string error;
  const MarkupDocument feed = ParseXml(RenderWebPages(doubled).Feed, error);
  ASSERT_TRUE(feed) << error;
  ExpectAtomRules(feed.get());
  const MarkupDocument page = ParseHtml(RenderWebPages(doubled).Page);
  const auto anchors = AttributesOf(Select(page.get(), "//article"), "id");
  // The page's article ids must be unique too, or the two entries' links would lead to the same
  // place.
  EXPECT_EQ(std::set<std::string>(anchors.begin(), anchors.end()).size(), anchors.size());
}

// Bytes a poster may type or import, each of which must come out as the very text
// it stands for in both files and never as markup.
const struct {
  const char* what;
  // A std::string, so the NUL in the control-byte case is kept rather than ending the text.
  std::string bytes;
} kHostileTexts[] = {
    {"script element", "<script>document.title='owned'</script>"},
    {"closing the title first", "</h2></title><script>alert(1)</script>"},
    {"attribute break-out", "\"><img src=x onerror=alert(1)>"},
    {"single quotes", "' onmouseover='alert(1)"},
    {"ampersands and entities", "Fish & Chips &amp; &lt;b&gt; &#60;b&#62; &nosuch;"},
    {"comment and CDATA openers", "<!-- x --> <![CDATA[ y ]]> ]]>"},
    {"processing instruction", "<?xml-stylesheet href='x'?>"},
    {"control bytes", std::string("a\x01\x07\x08\x0B\x0C\x1B\x7F", 8) + std::string(1, '\0') + "z"},
    {"high bytes", "\x80\x9B\xAE\xAF\xB0\xDB\xFE\xFF"},
};

TEST(WebEscaping, HostileTitlesNamesAndTextsShowAsTextInPageAndFeed) {
  for (const auto& c : kHostileTexts) {
    SCOPED_TRACE(c.what);
    // The expected text is whatever Cp437ToUtf8 makes of the bytes; the renderer must show that
    // text and nothing parsed from it.
    const std::string shown = Cp437ToUtf8(c.bytes);
    WebBoard board = SmallBoard();
    board.BoardTitle = c.bytes;
    board.Company = c.bytes;
    // Both options are on, so owner and phone also pass through the byline escaping.
    board.Options = {.ShowPhone = true, .ShowOwner = true};
    WebAnnouncement& a = board.Announcements[0];
    a.Title = c.bytes;
    a.FullName = c.bytes;
    a.Owner = c.bytes;
    a.Phone = c.bytes;
    // The trailing CRLF ends the single line, so the text must come out as exactly one paragraph.
    a.Text = c.bytes + "\r\n";
    // The owner, title and text changed, so the digest is recomputed to keep the entry ids
    // consistent with the content.
    a.Digest = AnnouncementDigest(a.Owner, a.Title, a.FirstDay, a.Text);
    const WebPages pages = RenderWebPages(board);

    const MarkupDocument page = ParseHtml(pages.Page);
    ASSERT_TRUE(page);
    EXPECT_TRUE(Select(page.get(), "//script | //img | //body//comment() | //@onerror | //@onmouseover").empty());
    EXPECT_EQ(TextOf(One(Select(page.get(), "/html/head/title"))), shown + " — " + shown);
    EXPECT_EQ(TextOf(One(Select(page.get(), "//header/h1"))), shown);
    EXPECT_EQ(TextOf(One(Select(page.get(), "//header/p[@class='company']"))), shown);
    EXPECT_EQ(TextsOf(Select(page.get(), "//main/article/h2")),
              (std::vector<std::string>{shown, kSmallBoardTitles[1], kSmallBoardTitles[2]}));
    EXPECT_EQ(TextOf(One(Select(page.get(), "//article[1]/p[@class='byline']/span[@class='name']"))), shown);
    EXPECT_EQ(TextOf(One(Select(page.get(), "//article[1]/p[@class='byline']/span[@class='owner']"))),
              "(" + shown + ")");
    EXPECT_EQ(TextOf(One(Select(page.get(), "//article[1]/p[@class='byline']/span[@class='phone']"))), shown);
    EXPECT_EQ(TextsOf(Select(page.get(), "//article[1]/div[@class='text']/p")), std::vector<std::string>{shown});
    // The attribute value is escaped as well, since a quote in it could otherwise end the
    // attribute.
    EXPECT_EQ(AttributeOf(One(Select(page.get(), "/html/head/link[@rel='alternate']")), "title"),
              shown + " — " + shown);

    std::string error;
    const MarkupDocument feed = ParseXml(pages.Feed, error);
    ASSERT_TRUE(feed) << error;
    ExpectAtomRules(feed.get());
    EXPECT_TRUE(Select(feed.get(), "//x:script | //x:img | //comment() | //processing-instruction()").empty());
    EXPECT_EQ(TextOf(One(Select(feed.get(), "/a:feed/a:title"))), shown);
    EXPECT_EQ(TextOf(One(Select(feed.get(), "/a:feed/a:subtitle"))), shown);
    EXPECT_EQ(TextOf(One(Select(feed.get(), "/a:feed/a:author/a:name"))), shown);
    EXPECT_EQ(TextOf(One(Select(feed.get(), "/a:feed/a:entry[1]/a:title"))), shown);
    EXPECT_EQ(TextOf(One(Select(feed.get(), "/a:feed/a:entry[1]/a:author/a:name"))), shown);
    EXPECT_EQ(TextsOf(Select(feed.get(), "/a:feed/a:entry[1]/a:content/x:div/x:p[not(@class)]")),
              std::vector<std::string>{shown});
    // No control character reaches either file (XML 1.0 allows none but TAB, LF, CR).
    for (const std::string* file : {&pages.Page, &pages.Feed})
      EXPECT_TRUE(std::none_of(file->begin(), file->end(),
                               [](char ch) { return (static_cast<unsigned char>(ch) < 0x20 && ch != '\n') || ch == 0x7F; }));
  }
}

// Writing into a directory of the real file system.
class WebFiles : public ::testing::Test {
 protected:
  // Sorted, so the list compares with kBoth; dot-files are listed too, so a leftover temporary
  // file makes the comparison fail.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Read(const char* name) const { return testing::ReadWholeFile(dir_.File(name)); }

  testing::TempDir dir_;
  PosixFileSystem files_;
  FaultyFiles faulty_{files_};
  // Kept in sorted order to match Names().
  const std::vector<std::string> kBoth{"feed.atom", "index.html"};
};

TEST_F(WebFiles, WritingPutsBothFilesInPlaceAndLeavesNoTemporaryFile) {
  const WebPages first = RenderWebPages(SmallBoard());
  WebWriteResult r = WriteWebPages(files_, dir_.path(), first, "41");
  EXPECT_EQ(r.DosError, DosOk);
  // Only the two published names remain, so any temporary file used along the way is gone.
  EXPECT_EQ(Names(), kBoth);
  EXPECT_EQ(Read("index.html"), first.Page);
  EXPECT_EQ(Read("feed.atom"), first.Feed);

  // Publishing again replaces both; a trailing '/' on the directory is fine.
  WebBoard board = SmallBoard();
  board.Announcements.clear();
  const WebPages second = RenderWebPages(board);
  // The second board is empty, so both files differ from the first run and both must be replaced.
  r = WriteWebPages(files_, dir_.path() + "/", second, "42");
  EXPECT_EQ(r.DosError, DosOk);
  EXPECT_EQ(Names(), kBoth);
  EXPECT_EQ(Read("index.html"), second.Page);
  EXPECT_EQ(Read("feed.atom"), second.Feed);
}

TEST_F(WebFiles, AFileThatAlreadyHoldsItsBytesIsLeftAlone) {
  auto inode = [&](const char* name) {
    // Zero-initialised, so a failed stat reads as inode 0 and cannot match a real earlier inode by
    // chance.
    struct stat st {};
    stat(dir_.File(name).c_str(), &st);
    return st.st_ino;
  };
  const WebPages pages = RenderWebPages(SmallBoard());
  ASSERT_EQ(WriteWebPages(files_, dir_.path(), pages, "1").DosError, DosOk);
  const ino_t page = inode("index.html"), feed = inode("feed.atom");
  ASSERT_EQ(WriteWebPages(files_, dir_.path(), pages, "2").DosError, DosOk);
  // The same inode means neither file was rewritten or replaced, since the bytes already in place
  // matched.
  EXPECT_EQ(inode("index.html"), page);
  EXPECT_EQ(inode("feed.atom"), feed);

  // Showing the phone changes both.
  WebBoard withPhone = SmallBoard();
  withPhone.Options.ShowPhone = true;
  const WebPages changed = RenderWebPages(withPhone);
  // Showing the phone changes the bylines in both page and feed, so both files get new inodes.
  ASSERT_EQ(WriteWebPages(files_, dir_.path(), changed, "3").DosError, DosOk);
  EXPECT_NE(inode("index.html"), page);
  EXPECT_NE(inode("feed.atom"), feed);
  EXPECT_EQ(Read("index.html"), changed.Page);
  EXPECT_EQ(Read("feed.atom"), changed.Feed);
  EXPECT_EQ(Names(), kBoth);
}

TEST_F(WebFiles, LeftoverTemporaryFileOfAnEarlierRunIsReplaced) {
  // A temporary file of the name pattern an earlier run with the same last argument could have
  // left behind; it must not stop the write or survive it.
  testing::WriteWholeFile(dir_.File(".index.html.7.tmp"), "half a page");
  const WebPages pages = RenderWebPages(SmallBoard());
  EXPECT_EQ(WriteWebPages(files_, dir_.path(), pages, "7").DosError, DosOk);
  EXPECT_EQ(Names(), kBoth);
  EXPECT_EQ(Read("index.html"), pages.Page);
}

TEST_F(WebFiles, MissingDirectoryIsPathNotFound) {
  const WebPages pages = RenderWebPages(SmallBoard());
  for (const std::string& dir : {dir_.File("nowhere"), dir_.File("nowhere/deeper")}) {
    const WebWriteResult r = WriteWebPages(files_, dir, pages, "1");
    // A missing directory and a missing parent both report path not found.
    EXPECT_EQ(r.DosError, DosPathNotFound) << dir;
    // The reported path is the feed, which shows the feed is attempted before the page.
    EXPECT_EQ(r.Path, dir + "/feed.atom");
  }
  testing::WriteWholeFile(dir_.File("plain-file"), "x");
  // A plain file where the directory should be also counts as path not found.
  EXPECT_EQ(WriteWebPages(files_, dir_.File("plain-file"), pages, "1").DosError, DosPathNotFound);
}

TEST_F(WebFiles, FailureComesBackAsItsCodeAndNeverLeavesAPartialFile) {
  const WebPages old = RenderWebPages(SmallBoard());
  ASSERT_EQ(WriteWebPages(files_, dir_.path(), old, "1").DosError, DosOk);
  WebBoard board = SmallBoard();
  // Dropping one announcement makes both files differ from the old ones, so every step of both
  // writes really runs.
  board.Announcements.pop_back();
  const WebPages fresh = RenderWebPages(board);

  struct Case {
    const char* what;
    FileCall call;
    // Which call of that kind fails, counted from 1 over the whole write.
    int nth;
    uint16_t code;
    const char* path;
    // True when the feed already holds the fresh bytes by the time the failure happens.
    bool feedReplaced;
  };
  const Case cases[] = {
      {"feed cannot be created", FileCall::CreateNew, 1, DosAccessDenied, "feed.atom", false},
      {"page cannot be created", FileCall::CreateNew, 2, DosAccessDenied, "index.html", false},
      {"disk full on the feed", FileCall::Write, 1, DosDiskFull, "feed.atom", false},
      {"disk full on the page", FileCall::Write, 2, DosDiskFull, "index.html", false},
      {"flush of the page fails", FileCall::Flush, 2, DosWriteFault, "index.html", false},
      // The first two closes end the reads that compare the files in place.
      {"close of the feed fails", FileCall::Close, 3, DosWriteFault, "feed.atom", false},
      {"feed cannot be renamed", FileCall::ReplaceFile, 1, DosAccessDenied, "feed.atom", false},
      // The feed is in place; the page keeps its earlier content, whose links stay good.
      {"page cannot be renamed", FileCall::ReplaceFile, 2, DosAccessDenied, "index.html", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The real file system restores the old files before each case, so each case starts from the
    // same state.
    ASSERT_EQ(WriteWebPages(files_, dir_.path(), old, "1").DosError, DosOk);
    // Faults from the previous case are cleared first, so only this case's single fault applies.
    faulty_.ClearFaults();
    faulty_.FailCall(c.call, c.nth, c.code);
    const WebWriteResult r = WriteWebPages(faulty_, dir_.path(), fresh, "2");
    EXPECT_EQ(r.DosError, c.code);
    EXPECT_EQ(r.Path, dir_.File(c.path));
    // No temporary file may remain after a failure.
    EXPECT_EQ(Names(), kBoth);
    EXPECT_EQ(Read("index.html"), old.Page);
    // Only when the page's rename fails is the feed already new; every earlier failure leaves both
    // files as they were.
    EXPECT_EQ(Read("feed.atom"), c.feedReplaced ? fresh.Feed : old.Feed);
  }
}

}  // namespace
}  // namespace vorn
