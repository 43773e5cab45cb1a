#include "desk/desk.h"

namespace vorn {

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
  return [store](const std::string& name) { return store->IsOwnFile(name); };
}

}  // namespace vorn
