#include "desk/reading.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/editor.h"
#include "console/field_entry.h"
#include "console/screen_frame.h"
#include "desk/desk_state.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/message_file.h"

namespace vorn {
namespace {

// The work box, where the editor shows an announcement's text.
constexpr int16_t kWorkTop = 10, kWorkLeft = 5, kWorkBottom = 18, kWorkRight = 77;
constexpr int kPageHeight = kWorkBottom - kWorkTop + 1;

// The read-only viewer over the current announcement; the shared mode variable is
// kept as it was.
int16_t ViewCurrentText(int16_t viewMode) {
  const int16_t saved = Desk.Editor.EditMode;
  Desk.Editor.EditMode = viewMode;
  const int16_t exitCode = EditCurrentText(Desk.Editor.EditMode);
  Desk.Editor.EditMode = saved;
  return exitCode;
}

void ShowNoneAvailable() {
  ClearHelpBox();
  WriteAt(10, 23, "No announcements available for viewing at this time.");
  Con().Delay(1500);
  ClearHelpBox();
}

// Browse's own state while it runs.
struct TitleBrowser {
  int32_t Top = 1;
  int32_t LastScanned = 1;
  int32_t Count = 0;  // N, read once when Browse starts
  int PageRows = 0;
  int Highlight = 0;
  int PreviousHighlight = 0;
  std::array<std::string, kPageHeight> PageTitles;
  std::array<int16_t, kPageHeight> PageRecords{};
  bool EndReached = false;
  bool NoneFound = true;
  bool Leave = false;
};

TitleBrowser Browse;

void DrawTitlesScreen() {
  ClearHeadingBox();
  const std::string& boardTitle = Desk.Settings.BoardTitle;
  PutStoredText(static_cast<int16_t>((80 - static_cast<int>(boardTitle.size())) / 2), 4, boardTitle);
  WriteAt(30, 5, "Announcement Titles");
  ClearHelpBox();
  WriteAt(10, 21, "Press the ARROW keys to highlight an announcement");
  WriteAt(10, 22, "Press PAGE UP or PAGE DOWN to scroll");
  WriteAt(10, 23, "Press ENTER to read the highlighted announcement");
  WriteAt(10, 24, "Press ESC to return to the main menu");
}

// Lists the current titles from record Top on, as many as the work box holds.
void FillTitlePage() {
  Browse.EndReached = false;
  ClearWorkBox();
  int filled = 0;
  Browse.PageRows = kPageHeight;
  Browse.LastScanned = Browse.Top - 1;
  IndexRecord record;
  while (filled < Browse.PageRows && !Browse.EndReached) {
    ++Browse.LastScanned;
    ReadIndexRecord(Browse.LastScanned, record);
    if (IsCurrent(record)) {
      PutStoredText(20, static_cast<int16_t>(kWorkTop + filled), record.Title);
      Browse.PageTitles[filled] = record.Title;
      Browse.PageRecords[filled] = static_cast<int16_t>(Browse.LastScanned);
      ++filled;
      Browse.NoneFound = false;
    }
    if (Browse.LastScanned >= Browse.Count) {
      Browse.EndReached = true;
      Browse.LastScanned = Browse.Count;
      Browse.PageRows = filled;
    }
  }
}

// Puts the previous row back in the normal colours and the highlighted row in
// inverse. Rows beyond the page (a page that shrank while its records changed
// elsewhere) are left alone.
void DrawTitleHighlight() {
  const int previous = Browse.PreviousHighlight;
  if (previous >= 0 && previous < Browse.PageRows)
    PutStoredText(20, static_cast<int16_t>(kWorkTop + previous), Browse.PageTitles[previous]);
  const int row = Browse.Highlight;
  if (row >= 0 && row < Browse.PageRows) {
    SetInverseColours();
    PutStoredText(20, static_cast<int16_t>(kWorkTop + row), Browse.PageTitles[row]);
    SetNormalColours();
  }
}

// Moves Top back to the k-th current record before it, or the earliest one found.
void ScrollTitlesBack(int k) {
  int found = 0;
  int32_t t = Browse.Top;
  IndexRecord record;
  while (found < k && Browse.Top > 1) {
    --Browse.Top;
    ReadIndexRecord(Browse.Top, record);
    if (IsCurrent(record)) {
      t = Browse.Top;
      ++found;
    }
  }
  Browse.Top = t;
}

// Moves Top on to the k-th current record after it, or the last one found.
void ScrollTitlesForward(int k) {
  int found = 0;
  int32_t t = Browse.Top;
  IndexRecord record;
  while (found < k && Browse.Top < Browse.Count) {
    ++Browse.Top;
    ReadIndexRecord(Browse.Top, record);
    if (IsCurrent(record)) {
      t = Browse.Top;
      ++found;
    }
  }
  Browse.Top = t;
}

// Keeps the highlight on a row the page has (the first row of an empty page).
void KeepHighlightOnPage() {
  Browse.Highlight = std::clamp(Browse.Highlight, 0, std::max(Browse.PageRows - 1, 0));
  Browse.PreviousHighlight = std::clamp(Browse.PreviousHighlight, 0, std::max(Browse.PageRows - 1, 0));
}

void ReadHighlightedAnnouncement() {
  const int16_t r = Browse.PageRecords[Browse.Highlight];
  // The announcement's own index record, so that a missing message file is shown
  // with this record's data and not with the last record the page scan read.
  ReadIndexRecord(r, Desk.CurrentRecord);
  Desk.CurrentRecordNumber = r;
  LoadAnnouncement(r);
  ShowAnnouncement(false);
  WriteAt(60, 2, "Msg " + std::to_string(r) + " of " + std::to_string(Browse.Count));
  ClearHelpBox();
  WriteAt(10, 22, "Use ARROW keys, PGUP and PGDN to read announcement");
  WriteAt(10, 23, "Press ESC to browse through the titles again.");
  ViewCurrentText(4);
}

}  // namespace

bool IsCurrent(const IndexRecord& record) {
  const DayNumber today = Desk.Today.Number;
  if (today < record.FirstDay || today > record.LastDay) return false;
  return record.Title.empty() || static_cast<uint8_t>(record.Title[0]) > 8;
}

void PutStoredText(int16_t column, int16_t row, std::string_view text) {
  Console& con = Con();
  int c = column;
  for (char b : text) {
    if (c > kScreenColumns) break;
    con.PutCell(c, row, Cell{static_cast<uint8_t>(b), con.Attribute()});
    ++c;
  }
  con.GotoXY(c, row);
}

int16_t EditCurrentText(int16_t& mode) {
  Announcement& a = Desk.Current;
  // A text longer than the usual capacity (an imported one) is shown and kept whole,
  // as far as the text's room leaves the editor its two bytes for a final line end.
  constexpr int16_t kLargest = static_cast<int16_t>(kMessageTextRoom - 2);
  const int16_t capacity = std::clamp(std::max(Desk.Editor.TextCapacity, a.TextLength), int16_t{1}, kLargest);
  a.TextLength = std::clamp(a.TextLength, int16_t{0}, capacity);
  int16_t exitCode = 0;
  EditText(kWorkTop, kWorkLeft, kWorkBottom, kWorkRight, Desk.Editor.StartAtEnd, capacity, Desk.Editor.LiteralKeys,
           mode, exitCode, a.MessageText.data(), a.TextLength);
  return exitCode;
}

void ShowAnnouncement(bool withHeader) {
  ClearHeadingBox();
  ClearWorkBox();
  const Announcement& a = Desk.Current;
  if (withHeader) {
    PutStoredText(10, 2, a.OwnerId);
    WriteAt(10, 3, "            full name:  ");
    PutStoredText(34, 3, a.FullName);
    WriteAt(10, 4, "             Phone no:  ");
    PutStoredText(34, 4, a.Phone);
    WriteAt(10, 5, "First date to publish:  ");
    PutStoredText(34, 5, a.FirstDayText);
    WriteAt(10, 6, " Last date to publish:  ");
    PutStoredText(34, 6, a.LastDayText);
    WriteAt(10, 7, "Title for the message:  ");
    PutStoredText(34, 7, a.MessageTitle);
    const std::string& title = Desk.CurrentRecord.Title;
    if (!title.empty() && title[0] == RemovedMark) WriteAt(65, 6, "removed");
    if (!title.empty() && title[0] == UnapprovedMark) WriteAt(63, 6, "unapproved");
  } else {
    const int length = static_cast<int>(a.MessageTitle.size());
    PutStoredText(static_cast<int16_t>(40 - length / 2), 4, a.MessageTitle);
  }
  ViewCurrentText(1);
}

void ViewAnnouncements() {
  ClearHelpBox();
  WriteAt(10, 21, "Press the ARROW keys or PAGE UP and PAGE DOWN to scroll");
  WriteAt(10, 22, "Press F10 to read the next announcement");
  WriteAt(10, 23, "Press F9  to read the previous announcement");
  WriteAt(10, 24, "Press ESC to return to the main menu");
  IndexRecord countRecord;
  ReadIndexRecord(0, countRecord);
  const int32_t count = countRecord.FirstDay;
  bool noneShown = true;
  bool backward = false;
  int32_t i = 1;
  while (i <= count) {
    ReadIndexRecord(i, Desk.CurrentRecord);
    Desk.CurrentRecordNumber = static_cast<int16_t>(i);
    if (IsCurrent(Desk.CurrentRecord)) {
      LoadAnnouncement(static_cast<int16_t>(i));
      ShowAnnouncement(false);
      noneShown = false;
      WriteAt(60, 2, "Msg " + std::to_string(i));
      switch (ViewCurrentText(4)) {
        case ResultNext:
          ++i;
          backward = false;
          break;
        case ResultPrevious:
          if (i > 1) --i;
          backward = true;
          break;
        default:  // ESC, or a viewer that could not run
          i = count + 1;
          break;
      }
    } else if (backward) {
      if (i == 1) {
        backward = false;
        i = 2;
      } else {
        --i;
      }
    } else {
      ++i;
    }
  }
  if (noneShown) ShowNoneAvailable();
}

void BrowseTitles() {
  Browse = TitleBrowser{};
  IndexRecord countRecord;
  ReadIndexRecord(0, countRecord);
  Browse.Count = countRecord.FirstDay;
  if (Browse.Count <= 0) {
    Browse.Leave = true;
  } else {
    DrawTitlesScreen();
    FillTitlePage();
    Browse.Highlight = 0;
    Browse.PreviousHighlight = 0;
    if (Browse.PageRows <= 0) Browse.Leave = true;
    else DrawTitleHighlight();
  }
  while (!Browse.Leave) {
    Con().GotoXY(18, kWorkTop + Browse.Highlight);
    const uint8_t key = Con().ReadKey();
    if (key == key::Esc) {
      Browse.Leave = true;
    } else if (key == key::Enter) {
      if (Browse.Highlight >= Browse.PageRows) continue;  // an empty page
      ReadHighlightedAnnouncement();
      FillTitlePage();
      KeepHighlightOnPage();
      Browse.PreviousHighlight = Browse.Highlight;
      DrawTitleHighlight();
      DrawTitlesScreen();
    } else if (key == 0) {
      switch (Con().ReadKey()) {
        case scan::Up:
          if (Browse.Highlight > 0) {
            Browse.PreviousHighlight = Browse.Highlight;
            --Browse.Highlight;
            DrawTitleHighlight();
          } else if (Browse.Top > 1) {
            ScrollTitlesBack(1);
            FillTitlePage();
            Browse.Highlight = 0;
            Browse.PreviousHighlight = 0;
            DrawTitleHighlight();
          }
          break;
        case scan::Down:
          if (Browse.Highlight < Browse.PageRows - 1) {
            Browse.PreviousHighlight = Browse.Highlight;
            ++Browse.Highlight;
            DrawTitleHighlight();
          } else if (Browse.LastScanned < Browse.Count) {
            ScrollTitlesForward(1);
            FillTitlePage();
            Browse.Highlight = Browse.PageRows - 1;
            KeepHighlightOnPage();
            Browse.PreviousHighlight = Browse.Highlight;
            DrawTitleHighlight();
          }
          break;
        case scan::PgUp:
          if (Browse.Top > 1) {
            ScrollTitlesBack(kPageHeight);
            FillTitlePage();
            Browse.Highlight = Browse.PageRows - 1;
            KeepHighlightOnPage();
            Browse.PreviousHighlight = Browse.Highlight;
            DrawTitleHighlight();
          }
          break;
        case scan::PgDn:
          if (Browse.LastScanned < Browse.Count) {
            ScrollTitlesForward(kPageHeight);
            FillTitlePage();
            Browse.Highlight = 0;
            Browse.PreviousHighlight = 0;
            DrawTitleHighlight();
          }
          break;
        default:
          break;
      }
    }
  }
  if (Browse.NoneFound) ShowNoneAvailable();
}

}  // namespace vorn
