// The editor's file commands: insert a file at the cursor (F7, Ctrl+K R) and
// write the whole text to a file (F8, Ctrl+K W). Both ask for the file name on
// the window's bottom row; no failure is shown or reported, the text simply stays
// as it was.
#pragma once
#include <string>

#include "console/editor.h"

namespace vorn {

inline constexpr int kFileNameRoom = 79;  // characters of a file name; more are not taken

// The one notice for a file name that names a file of the announcement store, shown
// by every command that writes a file the user names.
inline constexpr char kStoreFileNotice[] = "That file belongs to the announcement store: choose another name.";
inline constexpr int kStoreFileNoticeMilliseconds = 2000;

// Reads a file name at the cursor, echoing it in the editor's attribute. An empty
// name means that the user cancelled with ESC (or entered nothing).
void ReadFileName(EditorSession& session, std::string& name);
// Inserts a file's contents at the cursor; the cursor stays on the first inserted byte.
// A UTF-8 file comes in as code page 437 and its line ends as CR LF (TextToCp437 of
// platform/utf8_to_cp437.h); nothing goes in unless all of it fits.
void InsertFileIntoText(EditorSession& session);
// Writes the text byte for byte, as it stands, to a file; an existing file is
// replaced. A name the session refuses (a file of the store) is not written.
void WriteTextToFile(EditorSession& session);
// Ctrl+K: shows "^K" and runs the command chosen by the next key (R or W).
void RunCtrlKCommand(EditorSession& session);

}  // namespace vorn
