// Who the user is, and whether the user must give an announcement password.
#pragma once
#include <string>

#include "desk/session.h"
#include "store/settings_header.h"

namespace vorn {

// Sets the session's UserId (SERVER/USER in upper case, at most 48 characters, the
// server being the one that holds the store's directory) and ManagementAccess.
void IdentifyUser(const std::string& storeDirectory, const Settings& settings, Session& session);
// The network identity, cut by the 48-character rule: the server name keeps at most
// 48 characters, the user name is cut so that the whole has at most 48 but always
// keeps its first character.
std::string MakeUserId(const std::string& server, const std::string& user);
bool IsPowerUser(const Settings& settings, const std::string& userId);
// The user must give an announcement password: under clearance type 1 everybody, under
// 2 the users of the public accounts; power users never.
bool PasswordRequired(const Settings& settings, const Session& session);

}  // namespace vorn
