/*
 * Runs the administrators' menu. ManagementMenu first turns away a read-only board, then any user
 * without management access; if the store has no parameters yet, such a user sees the not-set-up
 * notice instead of the refusal. Otherwise it loops, redrawing the heading, help and work box each
 * time and passing each picked line to RunLine. RunLine always lets Set Initial Parameters
 * through, but runs the other working lines only once the store's parameters are saved.
 */
#include "management/management_menu.h"

#include <string_view>

#include "console/menu.h"
#include "console/screen_frame.h"
#include "desk/desk.h"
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

void ShowMenuHelp(const Desk& desk) {
  ClearHelpBox(desk.Style);
  WriteAt(20, 21, "Watch this window for help and instructions.");
  WriteAt(10, 23, "Use the arrow keys to highlight a menu item, then press ENTER");
  WriteAt(10, 24, "Or press the first letter of the line to select a menu item.");
}

void RunLine(Desk& desk, int16_t line) {
  // Set Initial Parameters is let through before the parameters check below, since it is the line
  // that gives the store its parameters.
  if (line == LineParameters) {
    SetInitialParameters(desk);
    return;
  }
  if (line < LineExportImport || line > LineCondense) return;
  // Until the installation's parameters are saved there is no store to work on.
  if (desk.Store.ParametersNotSet()) {
    ShowParametersNotSetNotice(desk);
    return;
  }
  switch (line) {
    case LineExportImport: ExportImportMenu(desk); break;
    case LinePublish: PublishNewsSheet(desk); break;
    case LineApprove: ApproveAnnouncements(desk); break;
    case LineRemoveOld: RemoveOldAnnouncements(desk); break;
    case LineCondense: CondenseStore(desk); break;
    default: break;
  }
}

}  // namespace

void ShowParametersNotSetNotice(const Desk& desk) {
  ClearHelpBox(desk.Style);
  WriteAt(7, 21, "Select \"Manage the Announcement File\" then \"Set Initial Parameters\"");
  WriteAt(7, 22, "Make sure that you follow the installation instructions ");
  WriteAt(7, 23, "in the file VORNBRD.DOC.  Then use the management menu to");
  WriteAt(7, 24, "Set Initial Parameters.  Then you'll be able to use this function.");
  Con().Delay(6000);
  ClearHelpBox(desk.Style);
}

void ManagementMenu(Desk& desk) {
  if (RefuseOnReadOnlyBoard(desk)) return;
  // Before the board is set up only the one who may set it up gets in; everybody
  // else is told that it is not set up yet.
  if (!desk.Session.ManagementAccess && desk.Store.ParametersNotSet()) {
    ShowParametersNotSetNotice(desk);
    return;
  }
  if (!desk.Session.ManagementAccess) {
    ClearHelpBox(desk.Style);
    WriteAt(10, 23, "Sorry, you are not allowed access to the management functions");
    Con().Delay(2000);
    ClearHelpBox(desk.Style);
    return;
  }
  // The heading, help and work box are drawn again on every pass, because the function run for a
  // line draws over them.
  for (;;) {
    DrawHeading(desk.Style, desk.Heading());
    ShowMenuHelp(desk);
    ClearWorkBox(desk.Style);
    int16_t line = LineLeave;
    RunMenu(desk.Style, desk.ManagementMenuDefinition, line);
    if (line == LineLeave || line == LineQuit) return;
    RunLine(desk, line);
  }
}

}  // namespace vorn
