/*
 * Provides the reading screens: a sequential viewer that steps through announcements with F9 and
 * F10, and a title browser that pages through titles and opens the highlighted one. Both read
 * index records from desk.Store and skip records that IsCurrent rejects for today. They load the
 * chosen record into desk.CurrentRecord and desk.Current and show the text with EditCurrentText in
 * a view mode through ViewCurrentText. ViewCurrentText puts the shared editor mode back
 * afterwards. The browser keeps its page in a TitleBrowser: any move of Top must be followed by
 * FillTitlePage before DrawTitleHighlight, because the page arrays describe the last fill.
 */
#include "desk/reading.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/editor.h"
#include "console/field_entry.h"
#include "console/screen_frame.h"
#include "desk/desk.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/message_file.h"

namespace vorn {
namespace {

// The work box, where the editor shows an announcement's text.
constexpr int16_t kWorkTop = 10, kWorkLeft = 5, kWorkBottom = 18, kWorkRight = 77;
// 18 - 10 + 1 = 9 rows. This is also how many current records PAGE UP and PAGE DOWN move by.
constexpr int kPageHeight = kWorkBottom - kWorkTop + 1;

// The read-only viewer over the current announcement; the shared mode variable is
// kept as it was.
int16_t ViewCurrentText(Desk& desk, int16_t viewMode) {
  // The editor gets the mode by reference, so it is restored afterwards; this keeps the Add and
  // Edit forms' mode intact after viewing.
  const int16_t saved = desk.Editor.EditMode;
  desk.Editor.EditMode = viewMode;
  const int16_t exitCode = EditCurrentText(desk, desk.Editor.EditMode);
  desk.Editor.EditMode = saved;
  return exitCode;
}

void ShowNoneAvailable(const Desk& desk) {
  ClearHelpBox(desk.Style);
  WriteAt(10, 23, "No announcements available for viewing at this time.");
  Con().Delay(1500);
  ClearHelpBox(desk.Style);
}

// Browse's own state while it runs.
struct TitleBrowser {
  // The first record number scanned for the page.
  int32_t Top = 1;
  // The last record number the latest fill read; it equals Count once the end was reached. DOWN
  // and PAGE DOWN test it to know whether records follow.
  int32_t LastScanned = 1;
  int32_t Count = 0;  // N, read once when Browse starts
  // The rows actually filled. It stays 9 for a full page and can be 0.
  int PageRows = 0;
  // A row index into the page arrays. The previous highlight is the row to repaint in normal
  // colours.
  int Highlight = 0;
  int PreviousHighlight = 0;
  // Parallel arrays: row n shows PageTitles[n] from record PageRecords[n].
  std::array<std::string, kPageHeight> PageTitles;
  std::array<int16_t, kPageHeight> PageRecords{};
  bool EndReached = false;
  // Stays true until some fill finds a current record, and selects the "none available" message on
  // leaving.
  bool NoneFound = true;
  bool Leave = false;
};

void DrawTitlesScreen(const Desk& desk) {
  ClearHeadingBox(desk.Style);
  const std::string& boardTitle = desk.Store.settings().BoardTitle;
  // Centred. Example: a 20-character title starts at column (80 - 20) / 2 = 30.
  PutStoredText(static_cast<int16_t>((80 - static_cast<int>(boardTitle.size())) / 2), 4, boardTitle);
  WriteAt(30, 5, "Announcement Titles");
  ClearHelpBox(desk.Style);
  WriteAt(10, 21, "Press the ARROW keys to highlight an announcement");
  WriteAt(10, 22, "Press PAGE UP or PAGE DOWN to scroll");
  WriteAt(10, 23, "Press ENTER to read the highlighted announcement");
  WriteAt(10, 24, "Press ESC to return to the main menu");
}

// Lists the current titles from record Top on, as many as the work box holds.
void FillTitlePage(Desk& desk, TitleBrowser& browse) {
  // Records that are not current are skipped, so one page can span many records. Example: Count
  // 12, Top 5, with only records 6 and 9 current, gives PageRows 2, LastScanned 12 and EndReached.
  browse.EndReached = false;
  ClearWorkBox(desk.Style);
  int filled = 0;
  browse.PageRows = kPageHeight;
  browse.LastScanned = browse.Top - 1;
  IndexRecord record;
  while (filled < browse.PageRows && !browse.EndReached) {
    ++browse.LastScanned;
    (void)desk.Store.ReadIndexRecord(browse.LastScanned, record);
    if (IsCurrent(record, desk.Session.Today.Number)) {
      PutStoredText(20, static_cast<int16_t>(kWorkTop + filled), record.Title);
      browse.PageTitles[filled] = record.Title;
      browse.PageRecords[filled] = static_cast<int16_t>(browse.LastScanned);
      ++filled;
      browse.NoneFound = false;
    }
    if (browse.LastScanned >= browse.Count) {
      browse.EndReached = true;
      browse.LastScanned = browse.Count;
      // PageRows shrinks only at the end of the store; a page that fills earlier keeps 9.
      browse.PageRows = filled;
    }
  }
}

// Puts the previous row back in the normal colours and the highlighted row in
// inverse. Rows beyond the page (a page that shrank while its records changed
// elsewhere) are left alone.
void DrawTitleHighlight(const Desk& desk, const TitleBrowser& browse) {
  const int previous = browse.PreviousHighlight;
  if (previous >= 0 && previous < browse.PageRows)
    PutStoredText(20, static_cast<int16_t>(kWorkTop + previous), browse.PageTitles[previous]);
  const int row = browse.Highlight;
  if (row >= 0 && row < browse.PageRows) {
    SetInverseColours(desk.Style);
    PutStoredText(20, static_cast<int16_t>(kWorkTop + row), browse.PageTitles[row]);
    SetNormalColours(desk.Style);
  }
}

// Moves Top back to the k-th current record before it, or the earliest one found.
void ScrollTitlesBack(Desk& desk, TitleBrowser& browse, int k) {
  // `t` remembers the last current record found. If fewer than k are found, Top lands on the
  // earliest one found, or stays where it was if none are found. Example: k = 9 from Top 20 with
  // current records at 15 and 3 gives Top 3.
  int found = 0;
  int32_t t = browse.Top;
  IndexRecord record;
  while (found < k && browse.Top > 1) {
    --browse.Top;
    (void)desk.Store.ReadIndexRecord(browse.Top, record);
    if (IsCurrent(record, desk.Session.Today.Number)) {
      t = browse.Top;
      ++found;
    }
  }
  browse.Top = t;
}

// Moves Top on to the k-th current record after it, or the last one found.
void ScrollTitlesForward(Desk& desk, TitleBrowser& browse, int k) {
  // Top itself is not counted. When Top is current, the 9th current record after it is the first
  // one past a full page, so PAGE DOWN shows exactly the next page.
  int found = 0;
  int32_t t = browse.Top;
  IndexRecord record;
  while (found < k && browse.Top < browse.Count) {
    ++browse.Top;
    (void)desk.Store.ReadIndexRecord(browse.Top, record);
    if (IsCurrent(record, desk.Session.Today.Number)) {
      t = browse.Top;
      ++found;
    }
  }
  browse.Top = t;
}

// Keeps the highlight on a row the page has (the first row of an empty page).
void KeepHighlightOnPage(TitleBrowser& browse) {
  // With PageRows 0 both values clamp to row 0.
  browse.Highlight = std::clamp(browse.Highlight, 0, std::max(browse.PageRows - 1, 0));
  browse.PreviousHighlight = std::clamp(browse.PreviousHighlight, 0, std::max(browse.PageRows - 1, 0));
}

void ReadHighlightedAnnouncement(Desk& desk, const TitleBrowser& browse) {
  // The caller ensures Highlight is below PageRows before this is called.
  const int16_t r = browse.PageRecords[browse.Highlight];
  // The announcement's own index record, so that a missing message file is shown
  // with this record's data and not with the last record the page scan read.
  (void)desk.Store.ReadIndexRecord(r, desk.CurrentRecord);
  desk.CurrentRecordNumber = r;
  desk.Store.LoadAnnouncement(r, desk.CurrentRecord, desk.Current);
  ShowAnnouncement(desk, false);
  // Count is the total read when Browse started.
  WriteAt(60, 2, "Msg " + std::to_string(r) + " of " + std::to_string(browse.Count));
  ClearHelpBox(desk.Style);
  WriteAt(10, 22, "Use ARROW keys, PGUP and PGDN to read announcement");
  WriteAt(10, 23, "Press ESC to browse through the titles again.");
  // The viewer's result is not used; however it ends, the browser comes back.
  ViewCurrentText(desk, 4);
}

}  // namespace

// Writes the stored bytes as cells in the current attribute without interpreting them, and stops
// once the column passes kScreenColumns. The cursor is left just after the last cell written.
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

int16_t EditCurrentText(Desk& desk, int16_t& mode) {
  Announcement& a = desk.Current;
  // A text longer than the usual capacity (an imported one) is shown and kept whole,
  // as far as the text's room leaves the editor its two bytes for a final line end.
  constexpr int16_t kLargest = static_cast<int16_t>(kMessageTextRoom - 2);
  // The capacity is the larger of the editor's capacity and the text length, limited to
  // 1..kLargest. Example: TextCapacity 4000 and TextLength 4500 give 4500 if that is within
  // kLargest.
  const int16_t capacity = std::clamp(std::max(desk.Editor.TextCapacity, a.TextLength), int16_t{1}, kLargest);
  // Keeps the length inside the capacity handed to the editor.
  a.TextLength = std::clamp(a.TextLength, int16_t{0}, capacity);
  int16_t exitCode = 0;
  EditText(kWorkTop, kWorkLeft, kWorkBottom, kWorkRight, desk.Editor.StartAtEnd, capacity, desk.Editor.LiteralKeys,
           mode, exitCode, a.MessageText.data(), a.TextLength, desk.StoreFileGuard());
  return exitCode;
}

void ShowAnnouncement(Desk& desk, bool withHeader) {
  ClearHeadingBox(desk.Style);
  ClearWorkBox(desk.Style);
  const Announcement& a = desk.Current;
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
    const std::string& title = desk.CurrentRecord.Title;
    // The first character of the index title marks the record's state. This is shown only in the
    // header view.
    if (!title.empty() && title[0] == RemovedMark) WriteAt(65, 6, "removed");
    if (!title.empty() && title[0] == UnapprovedMark) WriteAt(63, 6, "unapproved");
  } else {
    const int length = static_cast<int>(a.MessageTitle.size());
    // Example: a 40-character title starts at column 40 - 20 = 20.
    PutStoredText(static_cast<int16_t>(40 - length / 2), 4, a.MessageTitle);
  }
  ViewCurrentText(desk, 1);
}

void ViewAnnouncements(Desk& desk) {
  ClearHelpBox(desk.Style);
  WriteAt(10, 21, "Press the ARROW keys or PAGE UP and PAGE DOWN to scroll");
  WriteAt(10, 22, "Press F10 to read the next announcement");
  WriteAt(10, 23, "Press F9  to read the previous announcement");
  WriteAt(10, 24, "Press ESC to return to the main menu");
  StoreCounts counts;
  (void)desk.Store.ReadCounts(counts);
  // The count is read once, so records added while viewing are not reached.
  const int32_t count = counts.Records;
  bool noneShown = true;
  bool backward = false;
  int32_t i = 1;
  while (i <= count) {
    (void)desk.Store.ReadIndexRecord(i, desk.CurrentRecord);
    desk.CurrentRecordNumber = static_cast<int16_t>(i);
    if (IsCurrent(desk.CurrentRecord, desk.Session.Today.Number)) {
      desk.Store.LoadAnnouncement(static_cast<int16_t>(i), desk.CurrentRecord, desk.Current);
      ShowAnnouncement(desk, false);
      noneShown = false;
      WriteAt(60, 2, "Msg " + std::to_string(i));
      // Previous at record 1 stays at 1 and shows it again. Any other result ends the loop.
      switch (ViewCurrentText(desk, 4)) {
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
      // Walking back past records that are not current and reaching record 1 turns forward at 2.
      // Example: with record 1 not current, F9 on record 2 shows record 2 again.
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
  // The message appears only when no announcement was displayed at all.
  if (noneShown) ShowNoneAvailable(desk);
}

void BrowseTitles(Desk& desk) {
  TitleBrowser browse;
  StoreCounts counts;
  (void)desk.Store.ReadCounts(counts);
  browse.Count = counts.Records;
  // An empty store leaves without drawing the screen, and NoneFound then shows the message.
  if (browse.Count <= 0) {
    browse.Leave = true;
  } else {
    DrawTitlesScreen(desk);
    FillTitlePage(desk, browse);
    browse.Highlight = 0;
    browse.PreviousHighlight = 0;
    // A first fill from record 1 runs to the end unless it fills 9 rows, so zero rows means no
    // current record exists.
    if (browse.PageRows <= 0) browse.Leave = true;
    else DrawTitleHighlight(desk, browse);
  }
  while (!browse.Leave) {
    // Puts the cursor just left of the highlighted title.
    Con().GotoXY(18, kWorkTop + browse.Highlight);
    const KeyPress pressed = Con().ReadKeyPress();
    if (pressed.IsChar(key::Esc)) {
      browse.Leave = true;
    } else if (pressed.IsChar(key::Enter)) {
      if (browse.Highlight >= browse.PageRows) continue;  // an empty page
      ReadHighlightedAnnouncement(desk, browse);
      // Refills from the same Top and clamps the highlight, because the page may now hold fewer
      // rows. DrawTitlesScreen redraws the heading and help text that the reader replaced.
      FillTitlePage(desk, browse);
      KeepHighlightOnPage(browse);
      browse.PreviousHighlight = browse.Highlight;
      DrawTitleHighlight(desk, browse);
      DrawTitlesScreen(desk);
    } else if (pressed.Char == 0) {
      switch (pressed.Scan) {
        case scan::Up:
          if (browse.Highlight > 0) {
            browse.PreviousHighlight = browse.Highlight;
            --browse.Highlight;
            DrawTitleHighlight(desk, browse);
          } else if (browse.Top > 1) {
            // UP on the first row shifts the page back by one current record and keeps the
            // highlight on row 0.
            ScrollTitlesBack(desk, browse, 1);
            FillTitlePage(desk, browse);
            browse.Highlight = 0;
            browse.PreviousHighlight = 0;
            DrawTitleHighlight(desk, browse);
          }
          break;
        case scan::Down:
          if (browse.Highlight < browse.PageRows - 1) {
            browse.PreviousHighlight = browse.Highlight;
            ++browse.Highlight;
            DrawTitleHighlight(desk, browse);
          } else if (browse.LastScanned < browse.Count) {
            // DOWN on the last row shifts the page forward by one current record and keeps the
            // highlight on the last row.
            ScrollTitlesForward(desk, browse, 1);
            FillTitlePage(desk, browse);
            browse.Highlight = browse.PageRows - 1;
            KeepHighlightOnPage(browse);
            browse.PreviousHighlight = browse.Highlight;
            DrawTitleHighlight(desk, browse);
          }
          break;
        case scan::PgUp:
          if (browse.Top > 1) {
            // Moves back a full page of current records and puts the highlight on the last row.
            ScrollTitlesBack(desk, browse, kPageHeight);
            FillTitlePage(desk, browse);
            browse.Highlight = browse.PageRows - 1;
            KeepHighlightOnPage(browse);
            browse.PreviousHighlight = browse.Highlight;
            DrawTitleHighlight(desk, browse);
          }
          break;
        case scan::PgDn:
          if (browse.LastScanned < browse.Count) {
            // Moves forward a full page and puts the highlight on the first row.
            ScrollTitlesForward(desk, browse, kPageHeight);
            FillTitlePage(desk, browse);
            browse.Highlight = 0;
            browse.PreviousHighlight = 0;
            DrawTitleHighlight(desk, browse);
          }
          break;
        default:
          break;
      }
    }
  }
  // Shown only when no fill during this run found a current record.
  if (browse.NoneFound) ShowNoneAvailable(desk);
}

}  // namespace vorn
