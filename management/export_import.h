// Exporting announcements to a plain text file and importing them from one.
//
// The announcement text file is a run of entries, each of lines ending in CR LF:
// full name, owner id, phone, first day (m/d/yyyy), last day, title, then the text
// with its own line ends, then the separator line of 44 hyphens.
#pragma once
#include <string>

#include "desk/desk.h"
#include "management/text_file_reader.h"
#include "store/calendar.h"

namespace vorn {

// Line E of the management menu: asks whether to export or import.
void ExportImportMenu(Desk& desk);
// Asks for a file name and a cutoff date, then writes the announcements whose last
// day is on or after the cutoff.
void ExportAnnouncements(Desk& desk);
// Asks for a file name and appends the announcements of that file to the store.
void ImportAnnouncements(Desk& desk);
// Appends every entry of the announcement text file `name` to the store as a new,
// approved announcement, showing each one for two seconds.
void ReadImportFile(Desk& desk, const std::string& name);

// The writing half of ExportAnnouncements: creates `name` and writes every
// announcement not removed whose last day is on or after `cutoff`, showing each for
// a second; ESC stops after the record shown. False, with a message in the help
// box, when the file cannot be created or is one of the store's own.
bool WriteExportFile(Desk& desk, const std::string& name, DayNumber cutoff);

}  // namespace vorn
