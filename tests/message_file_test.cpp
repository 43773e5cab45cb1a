// Message files: their names, their exact bytes, loading them back, and what a
// missing or damaged file shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos_errors.h"
#include "store/message_file.h"
#include "store/scramble.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// Built once and shared by every helper below, so expected bytes are scrambled with the same key
// the store uses.
const std::string kKey = BuildScrambleKey();

std::string Scrambled(std::string s) { return vorn::Scrambled(std::move(s), kKey); }

// A field as stored: one plain length byte, then the scrambled characters; "Jane Po" becomes the
// byte 7 and seven scrambled bytes, eight in all.
std::string Counted(const std::string& plain) { return std::string(1, static_cast<char>(plain.size())) + Scrambled(plain); }

// MessageText is a fixed buffer with no terminator, so only the first TextLength bytes make up the
// text.
std::string TextOf(const Announcement& a) { return std::string(a.MessageText.data(), static_cast<size_t>(a.TextLength)); }

class MessageFiles : public testing::BoardTest {
 protected:
  IndexRecord record_;
  Announcement announcement_;
  void SetUp() override {
    BoardTest::SetUp();
    CreateStore();
    // Day 4814 is 3/6/1993 and day 4828 is 3/20/1993, as the loaded dates show; the leading byte
    // on the title is kept as it stands.
    record_ = IndexRecord{"NET/ANN", 4814, 4828, "\x07Picnic", ""};
  }
  // Writes message file n (and record n) from the current announcement, as a change does.
  void WriteMessageFile(int32_t n) {
    // A change writes index record n and message file n together, with the record's owner.
    ASSERT_TRUE(board().ChangeAnnouncement(n, record_, announcement_).ok());
  }
  // Encodes the announcement in memory with the given owner, without touching any file.
  std::string Image(const std::string& owner) { return EncodeMessageFile(announcement_, owner, kKey); }
  void SetCurrent(const std::string& name, const std::string& phone, const std::string& first, const std::string& last,
                  const std::string& title, const std::string& text) {
    Announcement& a = announcement_;
    a.FullName = name;
    // The owner placed here is never written: the file carries the owner of the index record, as
    // the worked example's bytes show.
    a.OwnerId = "not written";
    a.Phone = phone;
    a.FirstDayText = first;
    a.LastDayText = last;
    a.MessageTitle = title;
    // The text is copied into the fixed buffer without a terminator; TextLength alone marks where
    // it ends.
    text.copy(a.MessageText.data(), text.size());
    a.TextLength = static_cast<int16_t>(text.size());
  }
  // When a file cannot be used, a load keeps the record's owner, dates and title, empties name and
  // phone, and puts in the 45-byte not-available text.
  void ExpectNotAvailable() {
    const Announcement& a = announcement_;
    EXPECT_EQ(a.FullName, "");
    EXPECT_EQ(a.Phone, "");
    EXPECT_EQ(a.OwnerId, "NET/ANN");
    EXPECT_EQ(a.FirstDayText, "3/6/1993");
    EXPECT_EQ(a.LastDayText, "3/20/1993");
    EXPECT_EQ(a.MessageTitle, "\x07Picnic");
    EXPECT_EQ(TextOf(a), kNotAvailableText);
    EXPECT_EQ(a.TextLength, 45);
  }
};

TEST_F(MessageFiles, NamesCarryTheRecordNumberInAtLeastThreeDigits) {
  const std::string dir = dir_.path();
  // Record numbers are padded to three digits, and numbers of four digits are written whole: 7
  // gives .007, 1000 gives .1000.
  EXPECT_EQ(board().MessageFileName(7), dir + "/VORNMSG.007");
  EXPECT_EQ(board().MessageFileName(45), dir + "/VORNMSG.045");
  EXPECT_EQ(board().MessageFileName(123), dir + "/VORNMSG.123");
  EXPECT_EQ(board().MessageFileName(999), dir + "/VORNMSG.999");
  EXPECT_EQ(board().MessageFileName(1000), dir + "/VORNMSG.1000");
  // With an empty directory the bare file name comes back with no separator in front.
  EXPECT_EQ(vorn::MessageFileName("", 7), "VORNMSG.007");
}

TEST_F(MessageFiles, EmptyAnnouncementIsFifteenBytes) {
  record_.Owner = "";
  SetCurrent("", "", "", "", "", "");
  WriteMessageFile(1);
  // Header length 11 counts six empty fields of one length byte each plus the five text-length
  // digits; with the four header digits that makes 15 bytes.
  EXPECT_EQ(MessageBytes(1), std::string("0011") + std::string(6, '\0') + "00000");
}

TEST_F(MessageFiles, TheFifteenByteFileLoadsWithEveryFieldEmpty) {
  WriteWholeFile(MessageFileName(1), std::string("0011") + std::string(6, '\0') + "00000");
  SetCurrent("stale", "stale", "stale", "stale", "stale", "stale");
  announcement_.OwnerId = "stale";
  board().LoadAnnouncement(1, record_, announcement_);
  const Announcement& a = announcement_;
  EXPECT_EQ(a.FullName, "");
  EXPECT_EQ(a.OwnerId, "");
  EXPECT_EQ(a.Phone, "");
  EXPECT_EQ(a.FirstDayText, "");
  EXPECT_EQ(a.LastDayText, "");
  EXPECT_EQ(a.MessageTitle, "");
  EXPECT_EQ(a.TextLength, 0);
  // Even with every field empty in the file, the working dates are still filled from the index
  // record.
  EXPECT_EQ(a.FirstDate.Number, 4814);  // the working dates still come from the record
}

TEST_F(MessageFiles, WorkedExampleHasHeaderLength52AndIs368BytesLong) {
  record_.Owner = "SERVER/JANE";  // 11 characters
  const std::string text(312, 't');
  SetCurrent("Jane Po", "", "3/6/1993", "3/20/1993", "Picnic", text);
  WriteMessageFile(12);
  // Header length 52 = 8 (name) + 12 (owner) + 1 (phone) + 9 + 10 (dates) + 7 (title) + 5 (text
  // digits); the file is 4 + 52 + 312 = 368 bytes.
  const std::string expected = "0052" + Counted("Jane Po") + Counted("SERVER/JANE") + Counted("") + Counted("3/6/1993") +
                               Counted("3/20/1993") + Counted("Picnic") + "00312" + Scrambled(text);
  EXPECT_EQ(MessageBytes(12), expected);
  EXPECT_EQ(Image("SERVER/JANE"), expected);
  EXPECT_EQ(expected.size(), 368u);
  // The caller's announcement stays plain.
  EXPECT_EQ(TextOf(announcement_), text);
  EXPECT_EQ(announcement_.FullName, "Jane Po");
}

TEST_F(MessageFiles, ScramblingMakesAFieldEqualToTheKeyZeroBytes) {
  SetCurrent(kKey.substr(0, 10), "", "", "", "", std::string(4000, 'x'));
  const std::string bytes = Image("NET/ANN");
  // The ten-character field still has its plain length byte 0x0A, and all ten scrambled bytes come
  // out zero.
  EXPECT_EQ(bytes.substr(4, 11), std::string(1, '\x0A') + std::string(10, '\0'));
  // With 4000 bytes of text, the five length digits stand 4005 bytes from the end of the image.
  EXPECT_EQ(bytes.substr(bytes.size() - 4005, 5), "04000");
}

TEST_F(MessageFiles, WrittenAnnouncementLoadsBackWithTheRecordsOwner) {
  // The text includes bytes above 127, which must come back unchanged through scrambling and
  // loading.
  const std::string text = "First line\r\nSecond line \xE1\xFF\x00 end\r\n";
  SetCurrent("Jane Po", "555-0123", "3/6/1993", "3/20/1993", "Picnic", text);
  WriteMessageFile(2);
  announcement_ = Announcement{};
  board().LoadAnnouncement(2, record_, announcement_);
  const Announcement& a = announcement_;
  EXPECT_EQ(a.FullName, "Jane Po");
  EXPECT_EQ(a.OwnerId, "NET/ANN");
  EXPECT_EQ(a.Phone, "555-0123");
  EXPECT_EQ(a.FirstDayText, "3/6/1993");
  EXPECT_EQ(a.LastDayText, "3/20/1993");
  EXPECT_EQ(a.MessageTitle, "Picnic");
  EXPECT_EQ(TextOf(a), text);
  // The working dates come from the index record.
  EXPECT_EQ(a.FirstDate.Number, 4814);
  EXPECT_EQ(a.FirstDate.Month, 3);
  EXPECT_EQ(a.FirstDate.Day, 6);
  EXPECT_EQ(a.FirstDate.Year, 1993);
  EXPECT_EQ(a.FirstDate.Weekday, 6);
  EXPECT_EQ(a.LastDate.Number, 4828);
}

TEST_F(MessageFiles, RewritingReplacesTheFileAndLeavesNothingBeside) {
  SetCurrent("Old", "", "", "", "Old", "old text");
  WriteMessageFile(5);
  SetCurrent("New", "", "", "", "New", "new");
  WriteMessageFile(5);
  board().LoadAnnouncement(5, record_, announcement_);
  EXPECT_EQ(announcement_.FullName, "New");
  EXPECT_EQ(TextOf(announcement_), "new");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    ++files;
    // Rewriting leaves no temporary or backup file: only the message file and the index remain in
    // the directory.
    EXPECT_TRUE(entry.path().filename() == "VORNMSG.005" || entry.path().filename() == "VORNMSG.NDX");
  }
  EXPECT_EQ(files, 2);
}

TEST_F(MessageFiles, MissingOrUnopenableFileShowsTheRecordWithTheNotAvailableText) {
  board().LoadAnnouncement(8, record_, announcement_);
  ExpectNotAvailable();
  EXPECT_EQ(announcement_.FirstDate.Number, 4814);
  // A directory with the message file's name can be found but not opened as a file, which the load
  // must treat like a missing file.
  std::filesystem::create_directory(MessageFileName(9));  // opening it is refused with 5
  board().LoadAnnouncement(9, record_, announcement_);
  ExpectNotAvailable();
}

TEST_F(MessageFiles, DamagedFilesNeverOverrunTheTextBuffer) {
  const std::string fields = Counted("Jane") + Counted("NET/ANN") + Counted("") + Counted("3/6/1993") +
                             Counted("3/20/1993") + Counted("Picnic");
  const std::string header = "0045" + fields;  // 34 characters, 6 length bytes, 5 digits
  // 34 field bytes plus 5 digits make 45, the header length the sound file declares.
  ASSERT_EQ(fields.size() + 5, 45u);
  std::string tooLongField = header + "00004" + Scrambled("text");
  // Byte 4 is the first field's length byte; 200 makes that field run past the end of the 45-byte
  // header.
  tooLongField[4] = static_cast<char>(200);
  // Declaring 46 while the fields take only 40 bytes puts "x" in the first digit place of the text
  // length.
  std::string fieldsTooShort = "0046" + fields + "x" + "00004" + Scrambled("text");
  // One digit too many between the fields and the text length: every character
  // where the header's digits stand is a digit, but the fields end one byte early.
  std::string fieldsTooShortAllDigits = "0046" + fields + "0" + "00004" + Scrambled("text");
  struct Case {
    const char* what;
    std::string bytes;
    bool available;
    std::string text;
  };
  // Rules traced by these cases: header lengths must be digits and fit both the buffer and the
  // fields, text length must be five digits of at most 4042, a shorter text than declared loads
  // what is there, and bytes past the declared text are ignored.
  const Case cases[] = {
      {"a sound file", header + "00004" + Scrambled("text"), true, "text"},
      {"an empty file", "", false, ""},
      {"a header length with a letter", "00a3" + fields + "00004" + Scrambled("text"), false, ""},
      {"a header length shorter than any header", "0010" + std::string(10, '\0'), false, ""},
      {"a header length beyond the buffer", "9999" + std::string(9999, '0'), false, ""},
      {"a file that ends inside the header", header.substr(0, 20), false, ""},
      {"a field length running past the header", tooLongField, false, ""},
      {"a header length that disagrees with the fields", fieldsTooShort, false, ""},
      {"a header length that disagrees with the fields, in digits only", fieldsTooShortAllDigits, false, ""},
      {"a text length with a blank", header + "0 004" + Scrambled("text"), false, ""},
      {"a text length beyond the buffer", header + "04043" + std::string(4043, 'x'), false, ""},
      {"a text cut short", header + "00010" + Scrambled("text"), true, "text"},
      {"a text with bytes behind it", header + "00002" + Scrambled("text"), true, "te"},
      {"a text of the whole buffer", header + "04042" + Scrambled(std::string(4042, 'x')), true, std::string(4042, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(MessageFileName(4), c.bytes);
    announcement_ = Announcement{};
    board().LoadAnnouncement(4, record_, announcement_);
    if (c.available) {
      EXPECT_EQ(announcement_.FullName, "Jane");
      EXPECT_EQ(announcement_.MessageTitle, "Picnic");
      EXPECT_EQ(TextOf(announcement_), c.text);
    } else {
      ExpectNotAvailable();
    }
  }
}

}  // namespace
}  // namespace vorn
