// Who the user is, and whether the user must give an announcement password.
#pragma once
#include <string>

namespace vorn {

// Sets UserId (SERVER/USER in upper case, at most 48 characters) and ManagementAccess.
void IdentifyUser();
// The network identity, cut by the 48-character rule: the server name keeps at most
// 48 characters, the user name is cut so that the whole has at most 48 but always
// keeps its first character.
std::string MakeUserId(const std::string& server, const std::string& user);
bool IsPowerUser(const std::string& userId);
bool PasswordRequired();

}  // namespace vorn
