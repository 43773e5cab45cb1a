// The board for web readers: a static page (index.html) and an Atom feed
// (feed.atom) of announcements that the caller has already chosen and put in order.
//
// Rendering is pure: plain input in, the bytes of the two files out. Everything that
// comes from an announcement or the settings is code page 437, is converted to UTF-8
// glyph by glyph (control bytes show as their PC glyphs, so no control character
// reaches either file) and is escaped for markup, so a title holding "<script>",
// "&" or quotes shows as text and runs nothing.
//
// Writing puts each file under a temporary name in the target directory and then
// renames it over the final name, so a web server serving that directory never sends
// half a page.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/calendar.h"

namespace vorn {

class FileSystem;

inline constexpr char kWebPageName[] = "index.html";
inline constexpr char kWebFeedName[] = "feed.atom";

// One announcement as the page and the feed show it. Texts are code page 437 bytes
// as the store holds them.
struct WebAnnouncement {
  int16_t Number = 0;     // record number; it changes with a condense, so no id is made from it
  std::string Owner;      // the owner's identity, shown only when asked for
  std::string Title;      // without a status mark
  DayNumber FirstDay = 0;
  DayNumber LastDay = 0;
  std::string FullName;   // the author's name as the form took it
  std::string Phone;      // shown only when asked for
  std::string Text;       // paragraphs end with CR LF
  int64_t ModifiedAt = 0;  // the message file's modification time, seconds since 1970 UTC
  // The announcement's content digest (AnnouncementDigest: owner, title, first day,
  // text), from which its feed id and page anchor are made, so both survive a
  // condense's renumbering.
  std::string Digest;
};

// What the administrator chose to show beyond title, dates, name and text.
struct WebPublishOptions {
  bool ShowPhone = false;
  bool ShowOwner = false;
};

struct WebBoard {
  std::string BoardTitle;  // code page 437, as in the settings
  std::string Company;
  DayNumber Today = 0;     // the day the announcements are current on
  WebPublishOptions Options;
  std::vector<WebAnnouncement> Announcements;  // chosen and ordered by the caller
};

struct WebPages {
  std::string Page;  // index.html
  std::string Feed;  // feed.atom
};

// The same board always gives the same bytes. The feed's updated time is the latest
// of the message files' times and the start of Today (midnight, written as UTC): the
// choice of current announcements changes with the day even when no file does.
WebPages RenderWebPages(const WebBoard& board);

// The entry ids of the feed, in the order of `announcements`: "urn:uuid:" and 128
// bits of the digest in the UUID form of version 8 (custom). An announcement whose
// digest already occurred earlier in the list (the same text posted twice by the
// same owner for the same day) gets an id made from the digest and its occurrence,
// so ids stay unique and stable as long as the order is kept.
std::vector<std::string> WebEntryIds(const std::vector<WebAnnouncement>& announcements);

// The outcome of writing the two files: DosOk, or the old DOS error code and the
// file it concerns, for the caller to report.
struct WebWriteResult {
  uint16_t DosError = 0;
  std::string Path;
};

// Writes index.html and feed.atom into `directory`: each to a temporary name there
// ("." + final name + "." + `tempTag` + ".tmp"), flushed to disk, then renamed over
// the final name; the feed goes first, so the page never links to a feed older than
// itself. A file that already holds exactly its new bytes is left alone, keeping its
// time for web caches and feed readers. `tempTag` keeps the temporary names of
// publishers running at the same time apart (a process id serves). On failure the
// temporary files are deleted and a final name keeps its earlier content. A
// directory that does not exist answers DosPathNotFound.
//
// The caller decides whether `directory` may be written at all: it must refuse the
// store's own directory (compared by device and inode, not by name) before calling,
// because the page must never be written among the store's files.
WebWriteResult WriteWebPages(FileSystem& files, const std::string& directory, const WebPages& pages,
                             std::string_view tempTag);

}  // namespace vorn
