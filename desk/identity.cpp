#include "desk/identity.h"

#include "desk/desk_state.h"

namespace vorn {

bool IsPowerUser(const std::string& userId) {
  // An unidentified user never matches an empty power-user entry.
  if (userId.empty()) return false;
  for (const std::string& id : Desk.Settings.PowerUserIds)
    if (id == userId) return true;
  return false;
}

bool PasswordRequired() {
  const Settings& s = Desk.Settings;
  const bool exempt = IsPowerUser(Desk.UserId) || Desk.ManagementAccess;
  switch (s.ClearanceType) {
    case 1:
      return !exempt;
    case 2: {
      bool isPublic = false;
      for (const std::string& id : s.PublicUserIds)
        if (id == Desk.UserId) isPublic = true;
      return isPublic && !exempt;
    }
    default:
      return false;
  }
}

}  // namespace vorn
