#include "management/web_publish.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/cp437.h"
#include "platform/files.h"
#include "store/digest.h"

namespace vorn {
namespace {

// Said where the board has nothing current, in the words the board's own screens use.
constexpr char kEmptyBoardText[] = "No announcements available for viewing at this time.";

// The one style sheet of the page: a readable column on any screen, dark where the
// reader prefers it, and plain black on white without the feed link when printed.
// The announcement text keeps its own blanks and line breaks and a fixed pitch, as
// texts made on an 80-column screen line up columns with blanks.
constexpr char kStyleSheet[] =
    ":root{color-scheme:light dark}"
    "body{margin:0 auto;max-width:46em;padding:0 1em 1em;font:1rem/1.5 system-ui,sans-serif}"
    "header{border-bottom:3px double;padding:.5em 0;margin-bottom:.5em}"
    "h1{margin:0;font-size:1.6em;overflow-wrap:anywhere}"
    "header p{margin:.1em 0}"
    ".company{font-size:1.15em}"
    ".today,.dates,.byline{opacity:.8}"
    "article{border-bottom:1px solid;padding:.4em 0 .8em}"
    "h2{font-size:1.25em;margin:.4em 0 .1em;overflow-wrap:anywhere}"
    ".dates,.byline{margin:0}"
    ".text p{white-space:pre-wrap;overflow-wrap:anywhere;font-family:ui-monospace,monospace;line-height:1.25;margin:.6em 0}"
    ".empty{font-style:italic}"
    "footer{font-size:.9em;padding:.5em 0}"
    "@media print{:root{color-scheme:light}body{max-width:none;padding:0;font-size:11pt}"
    "footer{display:none}article{break-inside:avoid}}";

// Each byte of code page 437 as the UTF-8 of its glyph, escaped where the glyph is
// a markup character. The escapes are the same in HTML and XML. Control bytes have
// glyphs too (01h a smiling face, 07h a bullet), so none reaches the output.
const std::array<std::string, 256>& EscapedGlyphs() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; ++b) {
      const char32_t glyph = Cp437Glyph(static_cast<uint8_t>(b));
      switch (glyph) {
        case U'&': t[b] = "&amp;"; break;
        case U'<': t[b] = "&lt;"; break;
        case U'>': t[b] = "&gt;"; break;
        case U'"': t[b] = "&quot;"; break;
        case U'\'': t[b] = "&#39;"; break;
        default: AppendUtf8(t[b], glyph);
      }
    }
    return t;
  }();
  return table;
}

// Bytes that stand for themselves in UTF-8 markup: printable ASCII but the markup
// characters.
const std::array<bool, 256>& PlainBytes() {
  static const std::array<bool, 256> table = [] {
    std::array<bool, 256> t{};
    const auto& glyphs = EscapedGlyphs();
    for (int b = 0; b < 256; ++b) t[b] = glyphs[b].size() == 1 && glyphs[b][0] == static_cast<char>(b);
    return t;
  }();
  return table;
}

void AppendText(std::string& out, std::string_view cp437) {
  const auto& glyphs = EscapedGlyphs();
  const auto& plain = PlainBytes();
  size_t i = 0;
  while (i < cp437.size()) {
    // Runs of plain bytes go over as they are, the rest byte by byte.
    size_t run = i;
    while (run < cp437.size() && plain[static_cast<uint8_t>(cp437[run])]) ++run;
    out.append(cp437, i, run - i);
    if (run == cp437.size()) break;
    out += glyphs[static_cast<uint8_t>(cp437[run])];
    i = run + 1;
  }
}

std::string Escaped(std::string_view cp437) {
  std::string out;
  AppendText(out, cp437);
  return out;
}

bool IsBlankLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\0'; });
}

// The text's paragraphs: lines end at LF (a CR before it belongs to the line end);
// lines that follow each other form one paragraph, with a line break between them;
// blank lines separate paragraphs. A CR elsewhere shows as its glyph, like any
// other control byte.
void AppendParagraphs(std::string& out, std::string_view text, bool xml) {
  bool open = false;
  auto line = [&](std::string_view l) {
    if (IsBlankLine(l)) {
      if (open) out += "</p>\n";
      open = false;
      return;
    }
    out += open ? (xml ? "<br/>" : "<br>") : "<p>";
    open = true;
    AppendText(out, l);
  };
  size_t start = 0;
  for (size_t lf; (lf = text.find('\n', start)) != std::string_view::npos; start = lf + 1) {
    size_t end = lf;
    if (end > start && text[end - 1] == '\r') --end;
    line(text.substr(start, end - start));
  }
  if (start < text.size()) line(text.substr(start));
  if (open) out += "</p>\n";
}

// Days from 1 January 1970 of a date of the proleptic Gregorian calendar (Howard
// Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct CivilDate {
  int64_t year;
  unsigned month, day;
};

CivilDate CivilFromDays(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

void AppendDigits(std::string& out, int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), '0');
  out += digits;
}

// A date as ISO 8601 writes it, 2024-03-06.
void AppendIsoDate(std::string& out, int64_t year, unsigned month, unsigned day) {
  AppendDigits(out, year, 4);
  out += '-';
  AppendDigits(out, month, 2);
  out += '-';
  AppendDigits(out, day, 2);
}

// Seconds since 1970 as an RFC 3339 time in UTC, 2024-03-06T10:15:00Z; kept within
// the four-digit years the format allows.
std::string Rfc3339(int64_t seconds) {
  constexpr int64_t kLast = 253402300799;  // 9999-12-31T23:59:59Z
  seconds = std::clamp<int64_t>(seconds, 0, kLast);
  const CivilDate d = CivilFromDays(seconds / 86400);
  const int64_t inDay = seconds % 86400;
  std::string out;
  AppendIsoDate(out, d.year, d.month, d.day);
  out += 'T';
  AppendDigits(out, inDay / 3600, 2);
  out += ':';
  AppendDigits(out, inDay / 60 % 60, 2);
  out += ':';
  AppendDigits(out, inDay % 60, 2);
  out += 'Z';
  return out;
}

// A day of the board's calendar as a real date, or false for day 0 and for the
// 29 February of 2100 that only the board's calendar has.
bool RealDate(DayNumber day, DateParts& parts) {
  if (day == 0) return false;
  parts = DayNumberToParts(day);
  return !(parts.Month == 2 && parts.Day == 29 && parts.Year % 100 == 0 && parts.Year % 400 != 0);
}

// A day as the board writes it (3/6/1993), marked up with its machine-readable date
// where it has one.
void AppendDay(std::string& out, DayNumber day) {
  DateParts parts;
  if (!RealDate(day, parts)) {
    out += DayNumberToText(day);
    return;
  }
  out += "<time datetime=\"";
  AppendIsoDate(out, parts.Year, parts.Month, parts.Day);
  out += "\">" + DayNumberToText(day) + "</time>";
}

// The start of `day` in seconds since 1970 (taken as UTC), 0 where it is no real date.
int64_t DayStart(DayNumber day) {
  DateParts parts;
  if (!RealDate(day, parts)) return 0;
  return DaysFromCivil(parts.Year, parts.Month, parts.Day) * 86400;
}

std::string UuidFromDigest(const std::string& hexDigest) {
  // 128 bits of the digest, with the version (8, custom) and variant bits of RFC 9562.
  std::string hex = hexDigest.substr(0, 32);
  hex.resize(32, '0');
  static constexpr char kHex[] = "0123456789abcdef";
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  hex[12] = '8';
  hex[16] = kHex[(nibble(hex[16]) & 0x3) | 0x8];
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20, 12);
}

std::string HexDigestOf(std::string_view data) {
  const auto d = Sha256(data);
  return HexText(d.data(), d.size());
}

// The UUID of the page's anchor and the feed's entry of each announcement.
std::vector<std::string> EntryUuids(const std::vector<WebAnnouncement>& announcements) {
  std::vector<std::string> uuids;
  uuids.reserve(announcements.size());
  std::map<std::string, int> seen;
  for (const WebAnnouncement& a : announcements) {
    const int occurrence = ++seen[a.Digest];
    uuids.push_back(UuidFromDigest(occurrence == 1 ? a.Digest
                                                   : HexDigestOf(a.Digest + "#" + std::to_string(occurrence))));
  }
  return uuids;
}

std::string Base64(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < count; i += 3) {
    const uint32_t n = (uint32_t{bytes[i]} << 16) | (i + 1 < count ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < count ? uint32_t{bytes[i + 2]} : 0);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < count ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < count ? kDigits[n & 63] : '=';
  }
  return out;
}

// The page allows nothing but its own style sheet: no script, no other resource.
std::string ContentSecurityPolicy() {
  const auto hash = Sha256(kStyleSheet);
  return "default-src 'none'; style-src 'sha256-" + Base64(hash.data(), hash.size()) +
         "'; base-uri 'none'; form-action 'none'";
}

// The lines under an announcement's title: its days and who wrote it.
void AppendAnnouncementHead(std::string& out, const WebAnnouncement& a, const WebPublishOptions& options, bool xml) {
  out += "<p class=\"dates\">From ";
  if (xml) out += DayNumberToText(a.FirstDay);
  else AppendDay(out, a.FirstDay);
  out += " to ";
  if (xml) out += DayNumberToText(a.LastDay);
  else AppendDay(out, a.LastDay);
  out += "</p>\n";
  const bool name = !a.FullName.empty();
  const bool owner = options.ShowOwner && !a.Owner.empty();
  const bool phone = options.ShowPhone && !a.Phone.empty();
  if (!name && !owner && !phone) return;
  out += "<p class=\"byline\">";
  if (name || owner) out += "by ";
  if (name) out += "<span class=\"name\">" + Escaped(a.FullName) + "</span>";
  if (name && owner) out += ' ';
  if (owner) out += "<span class=\"owner\">(" + Escaped(a.Owner) + ")</span>";
  if (phone) {
    if (name || owner) out += ", ";
    out += "Phone no: <span class=\"phone\">" + Escaped(a.Phone) + "</span>";
  }
  out += "</p>\n";
}

std::string PageTitle(const WebBoard& board) {
  std::string title = Escaped(board.BoardTitle);
  if (!board.Company.empty()) title += (title.empty() ? "" : " \xE2\x80\x94 ") + Escaped(board.Company);
  return title;
}

std::string RenderPage(const WebBoard& board, const std::vector<std::string>& uuids) {
  std::string out;
  size_t textBytes = 0;
  for (const WebAnnouncement& a : board.Announcements) textBytes += a.Text.size() + a.Title.size() + 256;
  out.reserve(4096 + textBytes * 2);
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + ContentSecurityPolicy() + "\">\n";
  out += "<meta name=\"referrer\" content=\"no-referrer\">\n";
  out += "<title>" + PageTitle(board) + "</title>\n";
  out += "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"" + PageTitle(board) + "\" href=\"" +
         std::string(kWebFeedName) + "\">\n";
  out += "<style>";
  out += kStyleSheet;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>" + Escaped(board.BoardTitle) + "</h1>\n";
  if (!board.Company.empty()) out += "<p class=\"company\">" + Escaped(board.Company) + "</p>\n";
  out += "<p class=\"today\">Announcements for ";
  AppendDay(out, board.Today);
  out += "</p>\n</header>\n<main>\n";
  if (board.Announcements.empty()) out += "<p class=\"empty\">" + std::string(kEmptyBoardText) + "</p>\n";
  for (size_t i = 0; i < board.Announcements.size(); ++i) {
    const WebAnnouncement& a = board.Announcements[i];
    out += "<article id=\"m-" + uuids[i] + "\">\n<h2>";
    AppendText(out, a.Title);
    out += "</h2>\n";
    AppendAnnouncementHead(out, a, board.Options, false);
    out += "<div class=\"text\">\n";
    AppendParagraphs(out, a.Text, false);
    out += "</div>\n</article>\n";
  }
  out += "</main>\n<footer><p><a href=\"" + std::string(kWebFeedName) +
         "\" type=\"application/atom+xml\">Atom feed</a> of these announcements</p></footer>\n</body>\n</html>\n";
  return out;
}

std::string RenderFeed(const WebBoard& board, const std::vector<std::string>& uuids) {
  int64_t updated = DayStart(board.Today);
  for (const WebAnnouncement& a : board.Announcements) updated = std::max(updated, a.ModifiedAt);
  // Somebody must be named as the feed's author, as not every entry has a name.
  std::string author = !board.Company.empty() ? Escaped(board.Company) : Escaped(board.BoardTitle);
  if (author.empty()) author = "Announcement board";

  std::string out;
  size_t textBytes = 0;
  for (const WebAnnouncement& a : board.Announcements) textBytes += a.Text.size() + a.Title.size() + 512;
  out.reserve(2048 + textBytes * 2);
  out += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
  out += "<id>urn:uuid:" + UuidFromDigest(HexDigestOf("vornwire board\n" + board.Company + "\n" + board.BoardTitle)) +
         "</id>\n";
  out += "<title type=\"text\">" + Escaped(board.BoardTitle) + "</title>\n";
  if (!board.Company.empty()) out += "<subtitle type=\"text\">" + Escaped(board.Company) + "</subtitle>\n";
  out += "<updated>" + Rfc3339(updated) + "</updated>\n";
  out += "<author><name>" + author + "</name></author>\n";
  out += "<link rel=\"self\" type=\"application/atom+xml\" href=\"" + std::string(kWebFeedName) + "\"/>\n";
  out += "<link rel=\"alternate\" type=\"text/html\" href=\"" + std::string(kWebPageName) + "\"/>\n";
  out += "<generator>vornbrd</generator>\n";
  for (size_t i = 0; i < board.Announcements.size(); ++i) {
    const WebAnnouncement& a = board.Announcements[i];
    out += "<entry>\n<id>urn:uuid:" + uuids[i] + "</id>\n<title type=\"text\">";
    AppendText(out, a.Title);
    out += "</title>\n<updated>" + Rfc3339(a.ModifiedAt) + "</updated>\n";
    if (!a.FullName.empty()) out += "<author><name>" + Escaped(a.FullName) + "</name></author>\n";
    out += "<link rel=\"alternate\" type=\"text/html\" href=\"" + std::string(kWebPageName) + "#m-" + uuids[i] +
           "\"/>\n";
    out += "<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">\n";
    AppendAnnouncementHead(out, a, board.Options, true);
    AppendParagraphs(out, a.Text, true);
    out += "</div></content>\n</entry>\n";
  }
  out += "</feed>\n";
  return out;
}

// Writes `bytes` to the new file `path` and flushes it to disk. A file of that name
// left behind by an earlier run that broke off is replaced.
uint16_t WriteNewFile(FileSystem& files, const std::string& path, const std::string& bytes, bool& made) {
  uint16_t handle = 0;
  uint16_t code = files.CreateNew(path, handle);
  if (code == DosFileExists && files.Delete(path) == DosOk) code = files.CreateNew(path, handle);
  if (code == DosFileNotFound) code = DosPathNotFound;  // the file is new, so its directory is what is missing
  if (code != DosOk) return code;
  made = true;
  size_t done = 0;
  code = files.Write(handle, bytes.data(), bytes.size(), done);
  if (code == DosOk && done != bytes.size()) code = DosDiskFull;
  if (code == DosOk) code = files.Flush(handle);
  const uint16_t closed = files.Close(handle);
  return code != DosOk ? code : closed;
}

// Whether the file at `path` holds exactly `bytes`.
bool HoldsExactly(FileSystem& files, const std::string& path, const std::string& bytes) {
  uint16_t handle = 0;
  if (files.Open(path, kOpenReadDenyNone, handle) != DosOk) return false;
  int64_t size = 0, start = 0;
  bool same = files.Seek(handle, 2, 0, size) == DosOk && size == static_cast<int64_t>(bytes.size()) &&
              files.Seek(handle, 0, 0, start) == DosOk;
  if (same) {
    std::string existing(bytes.size(), '\0');
    size_t done = 0;
    same = files.Read(handle, existing.data(), existing.size(), done) == DosOk && done == bytes.size() &&
           existing == bytes;
  }
  files.Close(handle);
  return same;
}

}  // namespace

std::vector<std::string> WebEntryIds(const std::vector<WebAnnouncement>& announcements) {
  std::vector<std::string> ids = EntryUuids(announcements);
  for (std::string& id : ids) id = "urn:uuid:" + id;
  return ids;
}

WebPages RenderWebPages(const WebBoard& board) {
  const std::vector<std::string> uuids = EntryUuids(board.Announcements);
  return {RenderPage(board, uuids), RenderFeed(board, uuids)};
}

WebWriteResult WriteWebPages(FileSystem& files, const std::string& directory, const WebPages& pages,
                             std::string_view tempTag) {
  struct Target {
    const char* name;
    const std::string* bytes;
    std::string temporary, final;
    bool unchanged = false;
    bool made = false;
  };
  // The feed first: once the page is renamed into place, the feed it links to is there.
  Target targets[] = {{kWebFeedName, &pages.Feed}, {kWebPageName, &pages.Page}};
  const std::string prefix = directory.empty() || directory.back() == '/' ? directory : directory + "/";
  for (Target& t : targets) {
    t.temporary = prefix + "." + t.name + "." + std::string(tempTag) + ".tmp";
    t.final = prefix + t.name;
    // A file that already holds these bytes keeps its time, so that web servers and
    // feed readers can tell that nothing changed.
    t.unchanged = HoldsExactly(files, t.final, *t.bytes);
  }
  auto fail = [&](uint16_t code, const std::string& path) {
    for (Target& t : targets)
      if (t.made) files.Delete(t.temporary);
    return WebWriteResult{code, path};
  };
  for (Target& t : targets)
    if (!t.unchanged)
      if (uint16_t code = WriteNewFile(files, t.temporary, *t.bytes, t.made)) return fail(code, t.final);
  for (Target& t : targets) {
    if (t.unchanged) continue;
    if (uint16_t code = files.ReplaceFile(t.temporary, t.final)) return fail(code, t.final);
    t.made = false;
  }
  return {};
}

}  // namespace vorn
