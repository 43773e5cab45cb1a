#include "management/condense.h"

#include <string>
#include <string_view>

#include "console/screen_frame.h"
#include "desk/desk_state.h"
#include "management/approval.h"
#include "management/parameters.h"
#include "platform/console.h"
#include "platform/env.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/message_file.h"
#include "store/settings_header.h"

namespace vorn {
namespace {

// Writes text at the cursor with every byte shown as its glyph, so that the status
// mark at the front of a stored title shows instead of acting as a backspace or a bell.
void WriteGlyphs(std::string_view text) {
  Console& con = Con();
  for (const char raw : text) {
    const auto b = static_cast<uint8_t>(raw);
    if (b == 0x07 || b == 0x08 || b == 0x0A || b == 0x0D) {
      const int column = con.WhereX(), row = con.WhereY();
      con.Write(" ");  // moves the cursor on as any other character does
      con.PutCell(column, row, Cell{b, con.Attribute()});
    } else {
      con.Write(std::string_view(&raw, 1));
    }
  }
}

// The line of one record on row 14 of the work box. Where nobody watches the screen
// (the unattended run without a terminal) the same text goes out as a plain line.
void ShowProgress(int blanks, const std::string& line) {
  if (UnattendedWithoutTerminal()) {
    Con().PlainWrite(line + "\n");
    return;
  }
  Con().GotoXY(6, 14);
  Con().Write(std::string(static_cast<size_t>(blanks), ' '));
  Con().GotoXY(6, 14);
  WriteGlyphs(line);
}

void ShowFileError(const std::string& line) {
  if (UnattendedWithoutTerminal()) {
    Con().PlainWrite(line + "\n");
    return;
  }
  Con().GotoXY(6, 14);
  WriteGlyphs(line);
}

// The pauses exist so that a person can read the progress line; nobody reads it in
// the unattended run without a terminal, where they would only keep the count
// record locked.
void PauseForReader(int milliseconds) {
  if (!UnattendedWithoutTerminal()) Con().Delay(milliseconds);
}

std::string RecordNumber(int32_t j) {
  std::string s = std::to_string(j);
  if (s.size() < 2) s.insert(0, 1, ' ');
  return s;
}

// The old selected number: 0 for the titles (T), else the number the setting holds.
int32_t SelectedNumber(const std::string& selected) {
  if (!selected.empty() && selected[0] == 'T') return 0;
  return WholeNumberOrZero(selected);
}

}  // namespace

void DeleteMessageFile(int16_t n) {
  const std::string name = MessageFileName(n);
  DeleteFile(name);
  if (LastDosError != 0) ShowFileError("Cannot find file " + name + " to delete.");
}

void RenameMessageFile(int16_t from, int16_t to) {
  const std::string fromName = MessageFileName(from);
  const std::string toName = MessageFileName(to);
  RenameFile(fromName, toName);
  if (LastDosError != 0) ShowFileError("Cannot find file " + fromName + " to rename to " + toName);
}

void CondenseStore() {
  const bool drawn = !UnattendedWithoutTerminal();
  if (drawn) {
    ClearWorkBox();
    ClearHelpBox();
    Con().GotoXY(10, 21);
    Con().Write("The announcement file is being Condensed");
    Con().GotoXY(10, 22);
    Con().Write("Do not interrupt until finished.");
  }
  // Without a store there is nothing to condense; above all, the settings header
  // must not be written, which would create one.
  if (!Desk.ParametersNotSet) {
    const int32_t oldSelected = SelectedNumber(Desk.Settings.SelectedMessage);
    int32_t newSelected = oldSelected;

    // The whole pass is one step: a request to end the program takes effect only
    // once the count record is written and unlocked and the settings follow it.
    CriticalSection section;
    IndexRecord count;
    LastDosError = 0;  // stays 0 where locking is not available
    LockIndexRecord(0);
    const bool locked = LastDosError == 0;
    if (locked) ReadIndexRecord(0, count);
    if (!locked || LastDosError != 0) {
      // Without the count record's lock others could append meanwhile, and a count
      // record that was not read must not be written back: the pass does not start.
      if (locked) UnlockIndexRecord(0);
    } else {
      const int32_t n = count.FirstDay;
      int32_t i = 0;
      IndexRecord record;
      for (int32_t j = 1; j <= n; ++j) {
        ReadIndexRecord(j, record);
        if (!record.Title.empty() && record.Title[0] == RemovedMark) {
          ShowProgress(61, RecordNumber(j) + ": " + record.Title + " by " + record.Owner + " deleted");
          PauseForReader(1500);
          DeleteMessageFile(static_cast<int16_t>(j));
          if (j == oldSelected) newSelected = 0;
          continue;
        }
        ++i;
        if (i == j) continue;  // stays where it is
        ShowProgress(62, RecordNumber(j) + ": " + record.Title + " by " + record.Owner + " => " + std::to_string(i));
        PauseForReader(500);
        LockIndexRecord(i);
        WriteIndexRecord(i, record);
        UnlockIndexRecord(i);
        RenameMessageFile(static_cast<int16_t>(j), static_cast<int16_t>(i));
        if (j == oldSelected) newSelected = i;
      }
      // The renamed and deleted files reach the disk before the count that relies on them.
      FlushDirectoryOf(Desk.IndexPath);
      count.FirstDay = static_cast<uint16_t>(i);
      count.LastDay = 0;
      WriteIndexRecord(0, count);
      UnlockIndexRecord(0);
      Desk.CountRecord.FirstDay = count.FirstDay;
      Desk.CountRecord.LastDay = count.LastDay;

      if (newSelected != oldSelected) {
        Desk.Settings.SelectedMessage = std::to_string(newSelected);
        WriteSettingsHeader();
      }
    }
  }
  if (drawn) ClearHelpBox();
}

}  // namespace vorn
