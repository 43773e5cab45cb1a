// Publishing the printable news sheet: the announcements current on a chosen day,
// written to a text file either paged and word-wrapped for a printer or marked for
// a word processor.
#pragma once
#include <cstdint>
#include <string>

#include "desk/desk.h"

namespace vorn {

// Line P of the management menu: asks for the file name, the publishing date and
// the version, then writes the sheet. ESC before the last answer leaves no file.
void PublishNewsSheet(Desk& desk);

// The name first proposed for the sheet: the current directory followed by
// "/VORN.DOC" (only "VORN.DOC" after the root). When that is longer than the name
// field, or the current directory cannot be told, "VORN.DOC" alone, which names
// the same file.
std::string ProposedNewsSheetName();


}  // namespace vorn
