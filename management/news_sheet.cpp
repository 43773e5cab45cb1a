#include "management/news_sheet.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "console/editor_file_commands.h"
#include "console/field_entry.h"
#include "console/screen_frame.h"
#include "desk/desk.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/files.h"
#include "store/calendar.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/message_file.h"

namespace vorn {
namespace {

constexpr char kDefaultName[] = "VORN.DOC";
constexpr int16_t kNameMaxLength = 30;
constexpr uint16_t kNoDistributionDay = 9;

constexpr char kFormFeed[] = "\x0C";
constexpr char kLineEnd[] = "\r\n";
constexpr std::string_view kIndent = "       ";  // seven blanks before every line of the plain version
constexpr size_t kHeadingWidth = 67;             // the date follows from column 68
constexpr size_t kWrapWidth = 70;                // a text line longer than this is cut
constexpr int kNewPageBeforeAnnouncement = 50;   // line count at which an announcement starts a page
constexpr int kNewPageWithinAnnouncement = 55;
constexpr int kNotAFileMilliseconds = 2000;      // the notice of a name that is no file
constexpr int kLinesAfterContinuedHeader = 3;

constexpr int kProgressColumn = 6;
constexpr int kProgressRow = 14;
constexpr int kWorkBoxRight = 77;
constexpr int kProgressMilliseconds = 500;

// The sheet's output file. Bytes are gathered and written in blocks; any error
// while creating, writing or closing it ends the program.
struct SheetFile {
  std::string name;
  uint16_t handle = 0;
  std::string pending;
};

constexpr size_t kBlockSize = 16384;

void FlushSheet(SheetFile& f) {
  for (size_t at = 0; at < f.pending.size(); at += kBlockSize) {
    const size_t count = std::min(kBlockSize, f.pending.size() - at);
    const uint16_t code = WriteBlock(Files(), f.handle, f.pending.data() + at, static_cast<uint16_t>(count));
    if (code != DosOk) FatalDosError(code, "writing " + f.name);
  }
  f.pending.clear();
}

void Put(SheetFile& f, std::string_view bytes) {
  f.pending.append(bytes);
  if (f.pending.size() >= kBlockSize) FlushSheet(f);
}

void PutLine(SheetFile& f, std::string_view bytes) {
  Put(f, bytes);
  Put(f, kLineEnd);
}

// Where the plain version stands: the page number and the lines counted on it.
struct PlainPages {
  int page = 1;
  int lines = 0;
};

struct SheetLayout {
  bool plain = true;
  std::string heading;  // the heading line at the top of every page
};

std::string PageLine(int page) { return std::string(40, ' ') + std::string(27, ' ') + "Page " + std::to_string(page); }

// A form-feed line, then the heading of the next page.
void StartPage(SheetFile& f, const SheetLayout& layout, PlainPages& pages) {
  PutLine(f, kFormFeed);
  ++pages.page;
  PutLine(f, "");
  PutLine(f, layout.heading);
  PutLine(f, PageLine(pages.page));
}

void WritePlainAnnouncement(SheetFile& f, const SheetLayout& layout, PlainPages& pages, const std::string& title,
                            std::string_view text) {
  if (pages.lines >= kNewPageBeforeAnnouncement) {
    StartPage(f, layout, pages);
    pages.lines = 0;
  }
  PutLine(f, std::string(kIndent) + title);
  PutLine(f, "");
  pages.lines += 3;  // the title line, the empty line and the separator to come
  Put(f, kIndent);

  std::string line;
  size_t breakAfter = 0;  // 0: no blank in the line yet
  for (const char c : text) {
    line.push_back(c);
    if (c == ' ') breakAfter = line.size();
    if (c == '\n') {
      Put(f, line);  // ends with the text's own line end
      line.clear();
      breakAfter = 0;
      ++pages.lines;
      Put(f, kIndent);
    } else if (line.size() > kWrapWidth && c != '\r') {
      // A CR that arrives at the edge is the start of the text's own line end: it
      // stays with its LF, so that every line of the sheet ends with CR LF.
      const size_t cut = breakAfter != 0 ? breakAfter : line.size();
      PutLine(f, std::string_view(line).substr(0, cut));
      line.erase(0, cut);
      breakAfter = 0;
      ++pages.lines;
      Put(f, kIndent);
    }
    if (pages.lines >= kNewPageWithinAnnouncement) {
      StartPage(f, layout, pages);
      PutLine(f, std::string(kIndent) + title + "   (continued)");
      PutLine(f, "");
      Put(f, kIndent);
      pages.lines = kLinesAfterContinuedHeader;
    }
  }
  if (!line.empty()) {
    PutLine(f, line);
    Put(f, kIndent);
  }
  std::string separator;
  for (int i = 0; i < 35; ++i) separator += "- ";
  PutLine(f, separator);
}

void WriteWordProcessorAnnouncement(SheetFile& f, const std::string& title, std::string_view text) {
  PutLine(f, "&%" + title);
  PutLine(f, "");
  Put(f, text);
  if (text.empty() || text.back() != '\n') Put(f, kLineEnd);
  PutLine(f, "");
}

// Writes stored bytes as their glyphs from (column, row), no further than column
// `right`: a status mark shows as its glyph instead of ringing or moving the cursor.
void PutStoredText(int column, int row, std::string_view text, int right) {
  const uint8_t attr = Con().Attribute();
  for (const char c : text) {
    if (column > right) break;
    Con().PutCell(column++, row, Cell{static_cast<uint8_t>(c), attr});
  }
  Con().GotoXY(std::min(column, kScreenColumns), row);
}

void ShowProgress(int32_t number, const IndexRecord& record) {
  ClearArea(kProgressRow, kProgressColumn, kProgressRow, kWorkBoxRight);
  std::string line = std::to_string(number);
  if (line.size() < 2) line.insert(0, 2 - line.size(), ' ');
  line += ": " + record.Title + " by " + record.Owner;
  PutStoredText(kProgressColumn, kProgressRow, line, kWorkBoxRight);
}

bool CurrentOn(const IndexRecord& record, DayNumber day) {
  if (!record.Title.empty() && record.Title[0] == RemovedMark) return false;
  return record.FirstDay <= day && day <= record.LastDay;
}

// The sheet's answers, gathered by the dialogue.
struct SheetRequest {
  std::string fileName;
  uint16_t month = 0, day = 0, year = 0;
  std::string dateText;
  bool plain = true;
};

void ShowNameField(const Desk& desk) {
  ClearWorkBox(desk.Style);
  ClearHelpBox(desk.Style);
  ShowFieldHelp(desk.Style);
  Con().GotoXY(10, 11);
  Con().Write("Publish a printable news sheet");
  Con().GotoXY(10, 13);
  Con().Write("Please enter the path and name of the output file.");
  Con().GotoXY(10, 15);
  Con().Write("ASCII text file name:  ");
}

void RefuseStoreFile(const Desk& desk) {
  ClearHelpBox(desk.Style);
  Con().GotoXY(10, 23);
  Con().Write(kStoreFileNotice);
  Con().Delay(kStoreFileNoticeMilliseconds);
  ClearHelpBox(desk.Style);
}

// A name that leads to a pipe, a device or a directory is no place for a sheet; the
// sheet's own failure to create its file would end the program.
bool NamesSomethingElseThanAFile(const std::string& name) {
  FileIdentity identity;
  return Files().Identify(name, identity) == DosOk && !identity.Regular;
}

void RefuseNotAFile(const Desk& desk, const std::string& name) {
  ClearHelpBox(desk.Style);
  Con().GotoXY(10, 23);
  Con().Write("The file " + name + " could not be created.");
  Con().Delay(kNotAFileMilliseconds);
  ClearHelpBox(desk.Style);
}

// Asks for the file name, the date and the version. False when the user left with ESC.
bool AskForSheet(Desk& desk, SheetRequest& request) {
  request.fileName = ProposedNewsSheetName();
  const DateParts& start = desk.Store.settings().DistributionDay != kNoDistributionDay ? desk.Session.DistributionDate : desk.Session.Today;
  request.month = start.Month;
  request.day = start.Day;
  request.year = start.Year;

  // The name and the date form a two-field form: UP on the date goes back to the name.
  int field = 1;
  ShowNameField(desk);
  while (field < 3) {
    int16_t result = 0;
    if (field == 1) {
      EditField(15, 33, kNameMaxLength, request.fileName, result);
      if (result == ResultQuit) return false;
      if (result == ResultPrevious || request.fileName.empty()) continue;
      if (desk.Store.IsOwnFile(request.fileName)) {
        RefuseStoreFile(desk);
        ShowFieldHelp(desk.Style);
        continue;
      }
      if (NamesSomethingElseThanAFile(request.fileName)) {
        RefuseNotAFile(desk, request.fileName);
        ShowFieldHelp(desk.Style);
        continue;
      }
      field = 2;
    } else {
      ClearHelpBox(desk.Style);
      ShowDateHelp(desk.Style);
      Con().GotoXY(14, 17);
      Con().Write("Pick a Publishing Date:  ");
      PickDate(17, 39, desk.Session.Today.Number, request.month, request.day, request.year, request.dateText, result);
      if (result == ResultQuit) return false;
      if (result == ResultPrevious) {
        ShowFieldHelp(desk.Style);
        field = 1;
      } else {
        field = 3;
      }
    }
  }

  ClearHelpBox(desk.Style);
  Con().GotoXY(14, 22);
  Con().Write("Enter:   P   for a plain and simple printable version");
  Con().GotoXY(14, 23);
  Con().Write("   or:   W   for a word processor editable version");
  for (;;) {
    std::string answer;
    int16_t result = 0;
    EditField(24, 23, 1, answer, result);
    if (result == ResultQuit) return false;
    const char letter = answer.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
    if (letter == 'P' || letter == 'W') {
      request.plain = letter == 'P';
      return true;
    }
  }
}

void WriteSheet(Desk& desk, const SheetRequest& request, DayNumber publishingDay) {
  SheetLayout layout;
  layout.plain = request.plain;
  layout.heading = std::string(kIndent) + desk.Store.settings().BoardTitle;
  if (layout.heading.size() < kHeadingWidth) layout.heading.append(kHeadingWidth - layout.heading.size(), '_');
  layout.heading += request.dateText;

  SheetFile f;
  f.name = request.fileName;
  const uint16_t created = CreateFile(Files(), f.handle, f.name);
  if (created != DosOk) FatalDosError(created, "creating " + f.name);
  PutLine(f, "");
  PutLine(f, layout.heading);
  PutLine(f, "");
  PlainPages pages;

  StoreCounts counts;
  (void)desk.Store.ReadCounts(counts);
  const int32_t last = std::min<int32_t>(counts.Records, kMaxAnnouncements);
  bool stop = false;
  for (int32_t i = 1; i <= last && !stop; ++i) {
    (void)desk.Store.ReadIndexRecord(i, desk.CurrentRecord);
    if (CurrentOn(desk.CurrentRecord, publishingDay)) {
      desk.CurrentRecordNumber = static_cast<int16_t>(i);
      desk.Store.LoadAnnouncement(static_cast<int16_t>(i), desk.CurrentRecord, desk.Current);
      ShowProgress(i, desk.CurrentRecord);
      Con().Delay(kProgressMilliseconds);
      const Announcement& a = desk.Current;
      // A missing message file gives the record's title, which may carry the
      // waiting-for-approval mark; the sheet shows titles without marks.
      std::string title = a.MessageTitle;
      if (!title.empty() && title[0] == UnapprovedMark) title.erase(0, 1);
      const size_t length = static_cast<size_t>(std::clamp<int>(a.TextLength, 0, static_cast<int>(kMessageTextRoom)));
      const std::string_view text(a.MessageText.data(), length);
      if (layout.plain) {
        WritePlainAnnouncement(f, layout, pages, title, text);
      } else {
        WriteWordProcessorAnnouncement(f, title, text);
      }
    }
    if (Con().KeyPressed() && Con().ReadKeyPress().IsChar(key::Esc)) stop = true;
  }

  if (layout.plain) Put(f, kFormFeed);
  FlushSheet(f);
  const uint16_t closed = CloseFile(Files(), f.handle);
  if (closed != DosOk) FatalDosError(closed, "closing " + f.name);
}

}  // namespace

std::string ProposedNewsSheetName() {
  std::string directory;
  if (Files().CurrentDirectory(directory) != DosOk || directory.empty()) return kDefaultName;
  if (directory.back() != '/') directory += '/';
  std::string name = directory + kDefaultName;
  if (name.size() > static_cast<size_t>(kNameMaxLength)) return kDefaultName;
  return name;
}

void PublishNewsSheet(Desk& desk) {
  SheetRequest request;
  if (!AskForSheet(desk, request)) return;
  ClearHelpBox(desk.Style);
  ClearWorkBox(desk.Style);
  DayNumber publishingDay = 0;
  uint16_t weekday = 0;
  DateToDayNumber(request.month, request.day, request.year, publishingDay, weekday);
  Con().GotoXY(10, 22);
  Con().Write("Press ESC to return to the main menu");
  WriteSheet(desk, request, publishingDay);
}

}  // namespace vorn
