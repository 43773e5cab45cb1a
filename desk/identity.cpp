#include "desk/identity.h"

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

void IdentifyUser(const std::string& storeDirectory, const Settings& settings, Session& session) {
  // The identity always comes from the network here: the file server of the
  // store's directory and the login name; there are no redirected drives.
  session.NetWareConnection = 0;
  session.UserId = MakeUserId(TheHost().ServerName(storeDirectory), TheHost().LoginName());
  session.ManagementAccess = IsPowerUser(settings, session.UserId);
}

bool IsPowerUser(const Settings& settings, const std::string& userId) {
  // An unidentified user never matches an empty power-user entry.
  if (userId.empty()) return false;
  for (const std::string& id : settings.PowerUserIds)
    if (id == userId) return true;
  return false;
}

bool PasswordRequired(const Settings& s, const Session& session) {
  const bool exempt = IsPowerUser(s, session.UserId) || session.ManagementAccess;
  switch (s.ClearanceType) {
    case 1:
      return !exempt;
    case 2: {
      bool isPublic = false;
      for (const std::string& id : s.PublicUserIds)
        if (id == session.UserId) isPublic = true;
      return isPublic && !exempt;
    }
    default:
      return false;
  }
}

}  // namespace vorn
