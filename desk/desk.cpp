/*
 * Builds the standard screen's heading from the store's settings and the session, gives a
 * file-name check that asks the store whether a name is one of its files, and refuses changes on a
 * read-only board with a two-second help-box notice.
 */
#include "desk/desk.h"

#include "console/screen_frame.h"
#include "platform/console.h"
#include "platform/env.h"

namespace vorn {

// ClockOnly keeps its default of false, so the heading shows today's date beside the clock.
HeadingText Desk::Heading() const {
  HeadingText heading;
  heading.Lines[0] = Store.settings().BoardTitle;
  heading.Lines[1] = Store.settings().CompanyName;
  heading.Month = Session.Today.Month;
  heading.Day = Session.Today.Day;
  heading.Year = Session.Today.Year;
  heading.ApprovalNeeded = Session.ApprovalNeeded;
  return heading;
}

RefuseFileName Desk::StoreFileGuard() const {
  Board* store = &Store;
  // Captures a pointer to the board, so the returned check must not outlive it.
  return [store](const std::string& name) { return store->IsOwnFile(name); };
}

bool RefuseOnReadOnlyBoard(const Desk& desk) {
  if (!desk.Store.ReadOnly()) return false;
  ClearHelpBox(desk.Style);
  WriteAt(10, 23, "Sorry, the board is read-only for you: nothing can be changed.");
  Con().Delay(2000);
  ClearHelpBox(desk.Style);
  return true;
}

}  // namespace vorn
