// Content digests: SHA-256 itself against published vectors, and which changes of an
// announcement give it another digest.
#include <gtest/gtest.h>

#include <string>

#include "store/digest.h"

namespace vorn {
namespace {

std::string Sha256Hex(const std::string& data) {
  const auto d = Sha256(data);
  return HexText(d.data(), d.size());
}

TEST(Digest, Sha256MatchesPublishedVectors) {
  struct Case {
    std::string input;
    const char* hex;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first final block.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // Exactly one block of 64 bytes.
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.input), c.hex) << "length " << c.input.size();
}

TEST(Digest, AnnouncementDigestChangesWithEveryFieldButTheStatusMark) {
  const std::string base = AnnouncementDigest("SRV/ANN", "Lunch", 17000, "Bring a chair.\r\n");
  EXPECT_EQ(base.size(), 64u);
  EXPECT_EQ(AnnouncementDigest("SRV/ANN", "\x07Lunch", 17000, "Bring a chair.\r\n"), base);
  EXPECT_EQ(AnnouncementDigest("SRV/ANN", "\x08Lunch", 17000, "Bring a chair.\r\n"), base);
  EXPECT_NE(AnnouncementDigest("SRV/BOB", "Lunch", 17000, "Bring a chair.\r\n"), base);
  EXPECT_NE(AnnouncementDigest("SRV/ANN", "Lunch!", 17000, "Bring a chair.\r\n"), base);
  EXPECT_NE(AnnouncementDigest("SRV/ANN", "Lunch", 17001, "Bring a chair.\r\n"), base);
  EXPECT_NE(AnnouncementDigest("SRV/ANN", "Lunch", 17000, "Bring a chair!\r\n"), base);
  // Fields run into each other without a boundary would collide here.
  EXPECT_NE(AnnouncementDigest("SRV/ANNL", "unch", 17000, "Bring a chair.\r\n"), base);
}

}  // namespace
}  // namespace vorn
