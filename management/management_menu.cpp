#include "management/management_menu.h"

#include <string_view>

#include "console/menu.h"
#include "console/screen_frame.h"
#include "desk/desk_state.h"
#include "management/approval.h"
#include "management/condense.h"
#include "management/export_import.h"
#include "management/news_sheet.h"
#include "management/parameters.h"
#include "platform/console.h"
#include "platform/env.h"

namespace vorn {
namespace {

enum ManagementLine : int16_t {
  LineLeave = 0,
  LineExportImport = 1,
  LinePublish = 2,
  LineApprove = 3,
  LineRemoveOld = 4,
  LineCondense = 5,
  LineParameters = 6,
  LineQuit = 7,
};

void ShowMenuHelp() {
  ClearHelpBox();
  WriteAt(20, 21, "Watch this window for help and instructions.");
  WriteAt(10, 23, "Use the arrow keys to highlight a menu item, then press ENTER");
  WriteAt(10, 24, "Or press the first letter of the line to select a menu item.");
}

void RunLine(int16_t line) {
  if (line == LineParameters) {
    SetInitialParameters();
    return;
  }
  if (line < LineExportImport || line > LineCondense) return;
  // Until the installation's parameters are saved there is no store to work on.
  if (Desk.ParametersNotSet) {
    ShowParametersNotSetNotice();
    return;
  }
  switch (line) {
    case LineExportImport: ExportImportMenu(); break;
    case LinePublish: PublishNewsSheet(); break;
    case LineApprove: ApproveAnnouncements(); break;
    case LineRemoveOld: RemoveOldAnnouncements(); break;
    case LineCondense: CondenseStore(); break;
    default: break;
  }
}

}  // namespace

void ShowParametersNotSetNotice() {
  ClearHelpBox();
  WriteAt(7, 21, "Select \"Manage the Announcement File\" then \"Set Initial Parameters\"");
  WriteAt(7, 22, "Make sure that you follow the installation instructions ");
  WriteAt(7, 23, "in the file VORNBRD.DOC.  Then use the management menu to");
  WriteAt(7, 24, "Set Initial Parameters.  Then you'll be able to use this function.");
  Con().Delay(6000);
  ClearHelpBox();
}

void ManagementMenu() {
  if (!Desk.ManagementAccess) {
    ClearHelpBox();
    WriteAt(10, 23, "Sorry, you are not allowed access to the management functions");
    Con().Delay(2000);
    ClearHelpBox();
    return;
  }
  for (;;) {
    DrawHeading();
    ShowMenuHelp();
    ClearWorkBox();
    int16_t line = LineLeave;
    RunMenu(Desk.ManagementMenuDefinition, line);
    if (line == LineLeave || line == LineQuit) return;
    RunLine(line);
  }
}

}  // namespace vorn
