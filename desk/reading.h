// Reading the announcements current today: one by one, or from a list of titles.
#pragma once
#include <cstdint>
#include <string_view>

#include "desk/desk.h"
#include "store/calendar.h"
#include "store/index_record.h"

namespace vorn {

// Shows the current announcement: with its header fields, or with its title centred.
void ShowAnnouncement(Desk& desk, bool withHeader);
void ViewAnnouncements(Desk& desk);
void BrowseTitles(Desk& desk);

// Writes a stored text (a title, a name, an owner) at (column, row) in the current
// colours, every byte as its glyph: a control byte typed into a field shows as a
// character and moves nothing. The text is cut at the screen's right edge; the
// cursor is left behind it.
void PutStoredText(int16_t column, int16_t row, std::string_view text);

// Runs the editor over the current announcement's text in the work box with the
// program's standard settings; `mode` is the editor's mode variable (it receives the
// modified flag). Returns the editor's exit code.
int16_t EditCurrentText(Desk& desk, int16_t& mode);

}  // namespace vorn
