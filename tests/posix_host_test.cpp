#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/posix_host.h"

namespace vorn {
namespace {

// Lines as /proc/self/mountinfo has them.
const char kMountInfo[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 0:40 / /srv/board rw,relatime shared:5 - nfs4 files.example.org:/export/board rw,vers=4.2\n"
    "31 22 0:41 / /mnt/share rw,relatime - cifs //SMBHOST/public rw,vers=3.0\n"
    "32 22 0:42 / /mnt/v6 rw - nfs [fd00::7]:/export rw\n"
    "33 31 0:43 / /mnt/share/local rw - tmpfs tmpfs rw\n"
    "34 22 0:44 / /mnt/with\\040blank rw - nfs blankhost:/x rw\n"
    "35 22 0:45 / /srv/board rw - ext4 /dev/sdb1 rw\n"
    "36 22 0:46 / /data rw master:3 propagate_from:2 - smb3 //nas.lan/data rw\n";

TEST(ServerFromMountInfo, NamesTheFileServerOfTheDeepestMountHoldingTheDirectory) {
  const struct {
    const char* directory;
    const char* server;
  } cases[] = {
      {"/home/jsmith", "workstation"},              // local disk: this host's short name
      {"/mnt/share", "SMBHOST"},                    // CIFS: //server/share
      {"/mnt/share/dept/board", "SMBHOST"},
      {"/mnt/share/local/board", "workstation"},    // a local mount inside the share
      {"/mnt/sharex", "workstation"},               // a name that only begins like a mount point
      {"/mnt/v6/board", "fd00::7"},                 // NFS with an IPv6 address
      {"/mnt/with blank/board", "blankhost"},       // escaped blank in the mount point
      {"/data/board", "nas.lan"},                   // optional fields before the separator
  };
  for (const auto& c : cases)
    EXPECT_EQ(ServerFromMountInfo(kMountInfo, c.directory, "workstation.example.org"), c.server) << c.directory;
}

TEST(ServerFromMountInfo, ALaterMountOverTheSamePlaceHidesTheEarlierOne) {
  // /srv/board was an NFS mount, then a local disk was mounted over it.
  EXPECT_EQ(ServerFromMountInfo(kMountInfo, "/srv/board", "ws"), "ws");
  const std::string nfsOnly =
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "30 22 0:40 / /srv/board rw - nfs files.example.org:/export/board rw\n";
  EXPECT_EQ(ServerFromMountInfo(nfsOnly, "/srv/board/sub", "ws"), "files.example.org");
}

TEST(ServerFromMountInfo, DamagedOrMissingMountTableFallsBackToThisHost) {
  EXPECT_EQ(ServerFromMountInfo("", "/srv/board", "ws.lan"), "ws");
  EXPECT_EQ(ServerFromMountInfo("garbage line\n30 22\n", "/srv/board", "ws"), "ws");
  EXPECT_EQ(ServerFromMountInfo("30 22 0:40 / / rw - nfs :/export rw\n", "/x", "ws"), "ws");
}

TEST(PosixHost, ReportsThisProgramAndTheEffectiveUser) {
  PosixHost host;
  const std::string path = host.ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  EXPECT_NE(path.find("posix_host_test"), std::string::npos);
  EXPECT_FALSE(host.LoginName().empty());
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  const std::string shortName = std::string(name).substr(0, std::string(name).find('.'));
  EXPECT_EQ(host.ServerName("/proc"), shortName);  // procfs is no network file system
}

TEST(PosixHost, ReadsTheEnvironmentAndFindsTheHomeDirectory) {
  PosixHost host;
  setenv("VORN_TEST_SET", "value with = sign", 1);
  setenv("VORN_TEST_EMPTY", "", 1);
  unsetenv("VORN_TEST_UNSET");
  EXPECT_EQ(host.EnvironmentVariable("VORN_TEST_SET"), std::optional<std::string>("value with = sign"));
  EXPECT_EQ(host.EnvironmentVariable("VORN_TEST_EMPTY"), std::optional<std::string>(""));
  EXPECT_EQ(host.EnvironmentVariable("VORN_TEST_UNSET"), std::nullopt);
  EXPECT_EQ(host.EnvironmentVariable("VORN_TEST_SET=value"), std::nullopt);  // no name holds '='

  const char* saved = getenv("HOME");
  const std::string savedHome = saved ? saved : "";
  setenv("HOME", "/somewhere/else", 1);
  EXPECT_EQ(host.HomeDirectory(), "/somewhere/else");
  // Without HOME the password entry of the user tells it.
  unsetenv("HOME");
  const std::string fromEntry = host.HomeDirectory();
  EXPECT_FALSE(fromEntry.empty());
  EXPECT_EQ(fromEntry[0], '/');
  if (saved) setenv("HOME", savedHome.c_str(), 1);
  unsetenv("VORN_TEST_SET");
  unsetenv("VORN_TEST_EMPTY");
}

}  // namespace
}  // namespace vorn
