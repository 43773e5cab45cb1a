#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "desk/desk.h"
#include "desk/removing.h"
#include "platform/posix_files.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "support/desk_user_fixture.h"

namespace vorn {
namespace {

using RemovingTest = testing::DeskUserTest;

// `text` padded with blanks to `width` characters.
std::string Pad(std::string text, size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

TEST_F(RemovingTest, RemovalMarksTheTitleRaisesTheRemovedCountAndKeepsEverythingElse) {
  testing::Posting p;
  p.Title = "Fire drill";
  p.Password = "\x08";
  Post(p);
  const std::string indexBefore = IndexBytes();
  const std::string messageBefore = MessageBytes(1);
  NoteAtEveryKey([this] { return MsgShown() + "|" + Row(6, 63, 74); });
  Keys("R<Esc>");
  RemoveAnnouncements(desk());

  const std::string index = IndexBytes();
  ASSERT_EQ(index.size(), indexBefore.size());
  // Record 1: only the title changed, to 08h and the title, with blanks behind.
  const size_t record1 = 8 * kRecordSize;
  std::string expected = indexBefore;
  const std::string title = std::string("\x0B\x08") + "Fire drill" + std::string(29, ' ');
  expected.replace(record1 + 70, 41, title);
  // The count record: only the removed count went up.
  expected[7 * kRecordSize + 68] = 1;
  EXPECT_EQ(index, expected);
  EXPECT_EQ(MessageBytes(1), messageBefore);
  // The walk stays on the last record, which now shows its new status.
  EXPECT_EQ(Noted(), (std::vector<std::string>{"Msg 1 of 1|", "Msg 1 of 1|  removed"}));
}

TEST_F(RemovingTest, RemovedTitlesFollowTheMarkRule) {
  struct Case {
    const char* name;
    char kind;  // see PostPattern
    std::string title;
    std::string stored;
  };
  const Case cases[] = {
      {"a plain title gets the mark in front", 'c', "Fire drill", "\x08" "Fire drill"},
      {"a 40-character title loses its last character", 'c', std::string(39, 'x') + "Z", "\x08" + std::string(39, 'x')},
      {"an unapproved title has its mark replaced", 'u', "Pending", "\x08" "Pending"},
      {"an already removed title is marked again", 'r', "Gone", "\x08" "Gone"},
      {"an expired one is removed like any other", 'f', "Later", "\x08" "Later"},
  };
  for (const Case& c : cases) {
    testing::Posting p;
    p.Title = c.title;
    const int16_t n = Post(p);
    if (c.kind == 'u' || c.kind == 'r') {
      IndexRecord record = ReadRecord(n);
      record.Title = MarkTitle(c.kind == 'u' ? UnapprovedMark : RemovedMark, record.Title);
      WriteRecord(n, record);
    }
  }
  // R on each: after every removal the walk moves on, and stays on the last record.
  Keys("RRRRR<Esc>");
  RemoveAnnouncements(desk());
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(ReadRecord(static_cast<int32_t>(i + 1)).Title, cases[i].stored) << cases[i].name;
  EXPECT_EQ(ReadRecord(0).LastDay, std::size(cases));  // the removed count counts every removal
  EXPECT_EQ(CountInStore(), std::size(cases));
}

TEST_F(RemovingTest, TheWalkShowsEachAnnouncementWithItsHeaderAndStatusWord) {
  testing::Posting p;
  p.Title = "Fire drill";
  Post(p);
  PostPattern("ur");  // records 2 and 3, titled 01 and 02: unapproved, removed
  NoteAtEveryKey([this] {
    std::string heading;
    for (int row = 2; row <= 7; ++row) heading += Row(row, 10, 79) + "\n";
    return heading;
  });
  Keys("<F10><F10><Esc>");
  RemoveAnnouncements(desk());
  const std::string first = DayNumberToText(desk().Session.Today.Number);
  const std::string last = DayNumberToText(static_cast<DayNumber>(desk().Session.Today.Number + 7));
  const std::string lastLine = " Last date to publish:  " + last;
  const auto heading = [&](const std::string& n, const std::string& title, const std::string& row6) {
    return Pad("USER1", 50) + "Msg " + n + " of 3\n" + "            full name:  Ann Author\n" +
           "             Phone no:  555-0100\n" + "First date to publish:  " + first + "\n" + row6 + "\n" +
           "Title for the message:  " + title + "\n";
  };
  EXPECT_EQ(Noted(), (std::vector<std::string>{heading("1", "Fire drill", lastLine),
                                               heading("2", "01", Pad(lastLine, 53) + "unapproved"),
                                               heading("3", "02", Pad(lastLine, 55) + "removed")}));
}

class RemovingWithPasswords : public RemovingTest {
 protected:
  void SetUp() override {
    RemovingTest::SetUp();
    desk().Store.settings().ClearanceType = 1;  // every user but the power users is asked
    testing::Posting p;
    p.Title = "Fire drill";
    p.Password = "secret";
    Post(p);
    // Counts the prompts: a fresh one shows its text with an empty field.
    NoteAtEveryKey([this] { return Row(22, 10, 79); });
  }
  int Prompts() const {
    int prompts = 0;
    for (const std::string& row : Noted()) prompts += row == "            Enter a password for this announcement:";
    return prompts;
  }
};

TEST_F(RemovingWithPasswords, AWrongPasswordBringsThePromptBackUntilTheRightOne) {
  Keys("Rnope<Enter>SeCrEt<Enter><Esc>");
  RemoveAnnouncements(desk());
  EXPECT_EQ(Prompts(), 2);
  EXPECT_EQ(ReadRecord(1).Title, "\x08" "Fire drill");
  EXPECT_EQ(Noted().back(), "Press F10 to see the next announcement");  // the walk's keys are back
}

TEST_F(RemovingWithPasswords, EscAtThePromptEndsTheWalkAndRemovesNothing) {
  const std::string before = IndexBytes();
  Keys("Rsec<Esc>");
  RemoveAnnouncements(desk());  // reads no further key
  EXPECT_EQ(Prompts(), 1);
  EXPECT_EQ(IndexBytes(), before);
}

TEST_F(RemovingWithPasswords, PowerUsersRemoveAnyRecordWithoutBeingAsked) {
  desk().Session.UserId = "ADMIN";
  desk().Session.ManagementAccess = true;
  Keys("r<Esc>");
  RemoveAnnouncements(desk());
  EXPECT_EQ(Prompts(), 0);
  EXPECT_EQ(ReadRecord(1).Title, "\x08" "Fire drill");
  EXPECT_EQ(ReadRecord(1).Owner, "USER1");
}

TEST_F(RemovingTest, GivingUpOnTheCountRecordsLockRemovesNothing) {
  Post();
  const std::string before = IndexBytes();
  // Another station takes the count record's lock once the walk shows the record.
  PosixFileSystem otherStation;
  uint16_t handle = 0;
  ASSERT_EQ(otherStation.Open(desk().Store.IndexPath(), kOpenReadWriteDenyNone, handle), 0);
  bool locked = false;
  con_.onKey = [&] {
    if (!locked) {
      ASSERT_EQ(otherStation.Lock(handle, 7 * kRecordSize, kRecordSize), 0);
      locked = true;
    }
  };
  // ESC at the first wait of the lock's retries, then ESC to leave the walk (a key
  // waiting while a retry fails would be taken by the retry).
  con_.onWait = [&](int wait) {
    if (wait == 1) con_.AddKeys("\x1B\x1B");
  };
  std::string notices;
  con_.onDelay = [&](int) { notices += Row(23, 10, 79) + ";"; };
  Keys("R");
  RemoveAnnouncements(desk());
  EXPECT_EQ(con_.RowText(25, 77, 79), "L33");
  EXPECT_EQ(notices, "The announcement could not be removed.;");
  otherStation.Unlock(handle, 7 * kRecordSize, kRecordSize);
  EXPECT_EQ(IndexBytes(), before);
}

}  // namespace
}  // namespace vorn
