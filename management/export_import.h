// Exporting announcements to a plain text file and importing them from one.
#pragma once

namespace vorn {

void ExportImportMenu();

}  // namespace vorn
