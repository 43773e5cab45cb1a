#include "desk/identity.h"

#include "desk/desk_state.h"
#include "platform/env.h"
#include "platform/host.h"

namespace vorn {
namespace {

constexpr size_t kUserIdLength = 48;

std::string UpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

std::string MakeUserId(const std::string& server, const std::string& user) {
  // Without either half there is no identity at all.
  if (server.empty() || user.empty()) return std::string();
  std::string id = server.substr(0, kUserIdLength) + "/" + user[0];
  for (size_t i = 1; i < user.size() && id.size() < kUserIdLength; ++i) id.push_back(user[i]);
  return UpperCase(id);
}

void IdentifyUser() {
  // The identity always comes from the network here: the file server of the
  // program's directory and the login name; there are no redirected drives.
  Desk.NetWareConnection = 0;
  Desk.UserId = MakeUserId(TheHost().ServerName(Desk.ProgramDir), TheHost().LoginName());
  Desk.ManagementAccess = IsPowerUser(Desk.UserId);
}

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
