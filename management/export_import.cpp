#include "management/export_import.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "console/editor_file_commands.h"
#include "console/field_entry.h"
#include "console/screen_frame.h"
#include "desk/desk.h"
#include "desk/reading.h"
#include "platform/console.h"
#include "platform/dos_errors.h"
#include "platform/env.h"
#include "platform/files.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/message_file.h"

namespace vorn {
namespace {

constexpr int16_t kFileNameLength = 30;
constexpr int kExportShowMilliseconds = 1000;
constexpr int kImportShowMilliseconds = 2000;
constexpr int kNoticeMilliseconds = 2000;
constexpr int kStoreFullMilliseconds = 3000;
constexpr char kCtrlZ = '\x1A';
const std::string kLineEnd = "\r\n";

void ClearAllBoxes(const Desk& desk) {
  ClearWorkBox(desk.Style);
  ClearHelpBox(desk.Style);
  ClearHeadingBox(desk.Style);
}

// A notice in the help box, cleared after its time.
void ShowNotice(const Desk& desk, const std::string& text, int milliseconds) {
  WriteAt(10, 23, text);
  Con().Delay(milliseconds);
  ClearHelpBox(desk.Style);
}

// Takes a key that waits, with the second byte of an extended key; true for ESC.
bool EscWaiting() {
  Console& con = Con();
  if (!con.KeyPressed()) return false;
  return con.ReadKeyPress().IsChar(key::Esc);
}

// ---- Export ----

// Collects the bytes of the export file and hands them to the file in blocks; any
// error while writing ends the program.
class ExportWriter {
 public:
  ExportWriter(uint16_t handle, std::string name) : handle_(handle), name_(std::move(name)) {}
  void Add(const char* bytes, size_t count) {
    pending_.append(bytes, count);
    if (pending_.size() >= kBlock) Flush();
  }
  void Add(const std::string& bytes) { Add(bytes.data(), bytes.size()); }
  void Line(const std::string& text) {
    Add(text);
    Add(kLineEnd);
  }
  void Flush() {
    size_t at = 0;
    while (at < pending_.size()) {
      const auto count = static_cast<uint16_t>(std::min<size_t>(pending_.size() - at, kBlock));
      const uint16_t code = WriteBlock(Files(), handle_, pending_.data() + at, count);
      if (code != DosOk) Fail(code);
      at += count;
    }
    pending_.clear();
  }
  void Close() {
    Flush();
    const uint16_t code = CloseFile(Files(), handle_);
    if (code != DosOk) FatalDosError(code, "closing " + name_);
  }

 private:
  static constexpr size_t kBlock = 4096;
  [[noreturn]] void Fail(uint16_t code) {
    (void)CloseFile(Files(), handle_);
    FatalDosError(code, "writing " + name_);
  }
  uint16_t handle_;
  std::string name_;
  std::string pending_;
};

// The title as the file carries it: without a status mark (a missing message file
// gives the index record's title, mark included).
std::string TitleWithoutMark(const std::string& title) {
  if (!title.empty() && (title[0] == UnapprovedMark || title[0] == RemovedMark)) return title.substr(1);
  return title;
}

void WriteEntry(ExportWriter& out, const Announcement& a) {
  out.Line(a.FullName);
  out.Line(a.OwnerId);
  out.Line(a.Phone);
  out.Line(a.FirstDayText);
  out.Line(a.LastDayText);
  out.Line(TitleWithoutMark(a.MessageTitle));
  const size_t length = static_cast<size_t>(std::clamp<int>(a.TextLength, 0, static_cast<int>(kMessageTextRoom)));
  out.Add(a.MessageText.data(), length);
  if (length == 0 || a.MessageText[length - 1] != '\n') out.Add(kLineEnd);
  out.Line(kExportSeparator);
}

// The progress line of one record, kept inside the work box.
void ShowExportProgress(int32_t i, const IndexRecord& record) {
  WriteAt(6, 14, std::string(56, ' '));
  char number[16];
  std::snprintf(number, sizeof number, "%2d", static_cast<int>(i));
  std::string line = number + std::string(": ") + record.Title + " by " + record.Owner;
  line.resize(std::min<size_t>(line.size(), 77 - 6 + 1));
  WriteAt(6, 14, line);
}

}  // namespace

void ExportImportMenu(Desk& desk) {
  ClearAllBoxes(desk);
  WriteAt(24, 5, "Text File Exporting and Importing");
  WriteAt(10, 13, "Enter E  to Export announcements to a text file.");
  WriteAt(10, 15, "   or I  to Import announcements from a text file.");
  std::string answer;
  int16_t result = 0;
  EditField(17, 16, 1, answer, result);
  ClearWorkBox(desk.Style);
  if (result != ResultQuit) {
    if (answer == "E" || answer == "e") ExportAnnouncements(desk);
    else if (answer == "I" || answer == "i") ImportAnnouncements(desk);
  }
  ClearHeadingBox(desk.Style);
}

void ExportAnnouncements(Desk& desk) {
  ClearAllBoxes(desk);
  WriteAt(20, 5, "Export Announcements to an ASCII Text File");
  WriteAt(10, 22, "Please enter the path and name of the output file.");
  WriteAt(10, 12, "ASCII text file name:  ");
  std::string name;
  int16_t result = 0;
  for (;;) {
    EditField(12, 33, kFileNameLength, name, result);
    ClearHelpBox(desk.Style);
    if (result == ResultQuit) return;
    // A name of the store's own files is refused before anything is opened.
    if (!desk.Store.IsOwnFile(name)) break;
    ShowNotice(desk, kStoreFileNotice, kStoreFileNoticeMilliseconds);
    WriteAt(10, 22, "Please enter the path and name of the output file.");
  }

  ShowDateHelp(desk.Style);
  WriteAt(14, 17, "All messages with a last date equal to or later than the ");
  WriteAt(14, 18, "cutoff date will be written to the ASCII text file.");
  WriteAt(14, 15, "Pick a Cutoff Date:  ");
  const DateParts& start = desk.Store.settings().DistributionDay == 9 ? desk.Session.Today : desk.Session.DistributionDate;
  uint16_t month = start.Month, day = start.Day, year = start.Year;
  std::string dateText;
  PickDate(15, 39, desk.Session.Today.Number, month, day, year, dateText, result);
  DayNumber cutoff = 0;
  uint16_t weekday = 0;
  DateToDayNumber(month, day, year, cutoff, weekday);
  ClearHelpBox(desk.Style);
  ClearWorkBox(desk.Style);
  if (result == ResultQuit) return;

  WriteExportFile(desk, name, cutoff);
}

bool WriteExportFile(Desk& desk, const std::string& name, DayNumber cutoff) {
  if (desk.Store.IsOwnFile(name)) {
    ShowNotice(desk, kStoreFileNotice, kStoreFileNoticeMilliseconds);
    return false;
  }
  WriteAt(10, 22, "Writing Messages to " + name);
  WriteAt(10, 23, "Press ESC to return to the main menu");
  uint16_t handle = 0;
  if (CreateFile(Files(), handle, name) != DosOk) {
    // A name the user mistyped is no reason to end the program: say so and return.
    ClearHelpBox(desk.Style);
    ShowNotice(desk, "The file " + name + " could not be created.", kNoticeMilliseconds);
    return false;
  }
  ExportWriter out(handle, name);

  StoreCounts counts;
  (void)desk.Store.ReadCounts(counts);
  // Message files exist only for the numbers 1 to 999.
  const int32_t last = std::min<int32_t>(counts.Records, kMaxAnnouncements);
  bool stop = false;
  for (int32_t i = 1; i <= last && !stop; ++i) {
    IndexRecord record;
    (void)desk.Store.ReadIndexRecord(i, record);
    const bool removed = HasMark(record.Title, RemovedMark);
    if (record.LastDay >= cutoff && !removed) {
      desk.CurrentRecord = record;
      desk.CurrentRecordNumber = static_cast<int16_t>(i);
      desk.Store.LoadAnnouncement(static_cast<int16_t>(i), desk.CurrentRecord, desk.Current);
      ShowExportProgress(i, record);
      Con().Delay(kExportShowMilliseconds);
      WriteEntry(out, desk.Current);
    }
    stop = EscWaiting();
  }
  out.Close();
  return true;
}

void ImportAnnouncements(Desk& desk) {
  ClearHeadingBox(desk.Style);
  WriteAt(20, 5, "Import Announcements from an ASCII Text File");
  ClearWorkBox(desk.Style);
  ClearHelpBox(desk.Style);
  WriteAt(10, 22, "Please enter the path and name of the input file.");
  WriteAt(10, 15, "ASCII text file name:  ");
  std::string name;
  int16_t result = 0;
  EditField(15, 33, kFileNameLength, name, result);
  ClearHelpBox(desk.Style);
  if (result != ResultQuit) {
    WriteAt(10, 22, "Adding messages from " + name);
    ReadImportFile(desk, name);
  }
  ClearAllBoxes(desk);
}

void ReadImportFile(Desk& desk, const std::string& name) {
  uint16_t handle = 0;
  if (OpenShared(Files(), handle, name, kOpenReadDenyNone) != DosOk) {
    ShowNotice(desk, "The file " + name + " could not be found or opened.", kNoticeMilliseconds);
    return;
  }
  // The whole file is read before the first entry, so that loading or writing
  // announcements between entries cannot disturb it; a read error ends the program.
  std::string bytes;
  std::array<char, 4096> buffer{};
  for (;;) {
    uint16_t done = 0;
    const uint16_t code = ReadBlock(Files(), handle, buffer.data(), static_cast<uint16_t>(buffer.size()), done);
    if (code != DosOk) {
      (void)CloseFile(Files(), handle);
      FatalDosError(code, "reading " + name);
    }
    const std::string_view block(buffer.data(), done);
    bytes.append(block);
    // Nothing after a Ctrl+Z counts, and nothing is read after it.
    if (done == 0 || block.find(kCtrlZ) != std::string_view::npos) break;
  }
  TextFileReader in(bytes, static_cast<size_t>(EditorSettings{}.TextCapacity));
  IndexRecord record;
  while (in.Next(desk.Current, record)) {
    desk.CurrentRecord = record;
    int32_t number = 0;
    const Status status = desk.Store.AppendAnnouncement(record, desk.Current, number);
    if (status.outcome == Outcome::StoreFull) {
      ClearHelpBox(desk.Style);
      ShowNotice(desk, "The announcement file is full: no more announcements can be imported.",
                 kStoreFullMilliseconds);
      break;
    }
    // Given up, or a message file that could not be written: the entry was not
    // stored, and the rest of the file waits for another try.
    if (!status.ok()) {
      ClearHelpBox(desk.Style);
      ShowNotice(desk, "The announcement could not be saved.", kStoreFullMilliseconds);
      break;
    }
    desk.CurrentRecordNumber = static_cast<int16_t>(number);
    ShowAnnouncement(desk, false);
    Con().Delay(kImportShowMilliseconds);
  }
  (void)CloseFile(Files(), handle);
}

}  // namespace vorn
