/*
 * Tests for the manager's two walks over the announcement index: approving posts that wait for
 * approval, and removing announcements that ended before today. Each test queues keys on the
 * recording console from the shared management fixture, runs ApproveAnnouncements,
 * RemoveOldAnnouncements or ManagementMenu, and then checks the records read back from the index,
 * the screenshot taken at each key read and the timed pauses. Record 0 is read as a count record:
 * in these tests its FirstDay matches the number of notes posted and its LastDay the number of
 * removals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desk/desk.h"
#include "management/approval.h"
#include "desk/startup.h"
#include "management/management_menu.h"
#include "platform/dos_errors.h"
#include "platform/faulty_files.h"
#include "store/file_layer.h"
#include "store/message_file.h"
#include "support/management_fixture.h"

namespace vorn {
namespace {

// Each function key is two bytes that start with a zero byte, so the length argument is needed;
// read as a C string, each would end at that zero byte and be empty.
const std::string kF9("\0\x43", 2), kF10("\0\x44", 2), kF8("\0\x42", 2), kPgDn("\0\x51", 2);
// One-character strings of the marks, so an expected title can be built by joining a mark to the
// note text.
const std::string kRemoved(1, RemovedMark), kUnapproved(1, UnapprovedMark);

// The record numbers a walk showed, in order: one per key read.
std::vector<int> ShownRecords(const RecordingConsole& con) {
  // Gives one entry per key read, so a key read on a screen without a record heading still counts,
  // as -1.
  std::vector<int> numbers;
  for (const ScreenShot& shot : con.KeyShots()) {
    const std::string msg = shot.At(2, 60, 77);
    // Row 2, columns 60 to 77, holds the record heading; stoi stops at the first non-digit, so
    // "Msg 2 of 4" gives 2.
    numbers.push_back(msg.rfind("Msg ", 0) == 0 ? std::stoi(msg.substr(4)) : -1);
  }
  return numbers;
}

class ApproveTest : public testing::ManagementTest {
 protected:
  // Before each test, approval is turned on and the session is given management access.
  void SetUp() override {
    ManagementTest::SetUp();
    desk().Store.settings().ApprovalFlag = 'Y';
    desk().Session.ManagementAccess = true;
  }
};

// Record 1 never waits, so only 2 to 4 are shown: F10 clears 2, F9 leaves 3 marked, F10 clears 4.
// The walk ends after the last record without reading another key, and each approval gives one
// pause of a second.
TEST_F(ApproveTest, F10ApprovesF9PassesOverAndTheWalkEndsAfterTheLast) {
  PostNotes(4);
  for (int16_t n : {2, 3, 4}) MarkOnDisk(n, UnapprovedMark);
  con.AddKeys(kF10 + kF9 + kF10);

  ApproveAnnouncements(desk());

  EXPECT_EQ(ShownRecords(con), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(ReadRecord(2).Title, "Note 2");
  EXPECT_EQ(ReadRecord(2).Owner, "SRV/U2");
  EXPECT_EQ(ReadRecord(3).Title, kUnapproved + "Note 3");
  EXPECT_EQ(ReadRecord(4).Title, "Note 4");
  EXPECT_EQ(ReadRecord(0).FirstDay, 4);
  const ScreenShot& shot = con.KeyShots().at(0);
  EXPECT_SHOWS(shot, 60, 2, "Msg 2 of 4");
  EXPECT_SHOWS(shot, 10, 21, "Press F9   if you don't approve of this announcement");
  EXPECT_SHOWS(shot, 10, 22, "Press F10  to approve this announcement");
  EXPECT_SHOWS(shot, 10, 23, "Press PGUP & PGDN to scroll through the announcement");
  EXPECT_SHOWS(shot, 10, 24, "Press ESC  to return to the main menu");
  EXPECT_SHOWS(shot, 5, 10, "Text of note 2");
  ASSERT_EQ(con.Pauses().size(), 2u);
  EXPECT_EQ(con.Pauses()[0].waitMs, 1000);
  EXPECT_SHOWS(con.Pauses()[0], 58, 6, "Message approved");
  // When the walk ends, the heading box and the help box are blank again.
  EXPECT_EQ(con.RowText(3, 5, 77), std::string(73, ' '));   // heading box cleared
  EXPECT_EQ(con.RowText(21, 5, 77), std::string(73, ' '));  // help box cleared
}

// ESC on the first record shown leaves every byte of the index as it was.
TEST_F(ApproveTest, EscEndsTheWalkWithoutChangingAnything) {
  PostNotes(2);
  MarkOnDisk(1, UnapprovedMark);
  MarkOnDisk(2, UnapprovedMark);
  const std::string before = IndexBytes();
  con.AddKeys("\x1B");
  ApproveAnnouncements(desk());
  EXPECT_EQ(ShownRecords(con), (std::vector<int>{1}));
  EXPECT_EQ(IndexBytes(), before);
}

TEST_F(ApproveTest, ApprovalTakesTheFullTitleFromTheMessageFile) {
  const std::string title(40, 'T');
  Post({.Title = title});
  MarkOnDisk(1, UnapprovedMark);  // the mark pushed the last character out
  ASSERT_EQ(ReadRecord(1).Title, kUnapproved + std::string(39, 'T'));
  con.AddKeys(kF10);
  ApproveAnnouncements(desk());
  // The mark cost the stored title its last character, so only the copy in the message file can
  // give back all 40.
  EXPECT_EQ(ReadRecord(1).Title, title);
}

// With the message file gone, approval keeps the mark and the text box shows the placeholder line
// instead.
TEST_F(ApproveTest, MissingMessageFileKeepsTheMark) {
  PostNotes(1);
  MarkOnDisk(1, UnapprovedMark);
  files_.Delete(MessageFileName(1));
  con.AddKeys(kF10);
  ApproveAnnouncements(desk());
  EXPECT_EQ(ReadRecord(1).Title, kUnapproved + "Note 1");
  EXPECT_SHOWS(con.KeyShots().at(0), 5, 10, "  <<< This Message file is not available. >>>");
}

// When no record carries the unapproved mark, the walk never reads a key or pauses.
TEST_F(ApproveTest, StoreWithNothingToApproveShowsNothing) {
  PostNotes(2);
  ApproveAnnouncements(desk());
  EXPECT_TRUE(con.KeyShots().empty());
  EXPECT_TRUE(con.Pauses().empty());
}

TEST_F(ApproveTest, HeadingNoticeGoesOnceNothingWaitsForApproval) {
  // Two F10s approve both posts and clear the session flag; F9 or ESC leaves at least one marked,
  // so the flag stays set.
  const struct {
    std::string keys;  // in the walk over two unapproved announcements
    bool stillNeeded;
  } cases[] = {{kF10 + kF10, false}, {kF10 + kF9, true}, {"\x1B", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stillNeeded);
    // TearDown then SetUp gives each case a fresh store and console, and SetUp sets the approval
    // flag and the access again.
    TearDown();
    SetUp();
    FillMenuDefinitions(desk());
    PostNotes(2);
    MarkOnDisk(1, UnapprovedMark);
    MarkOnDisk(2, UnapprovedMark);
    desk().Session.ApprovalNeeded = true;
    // The shots from setting up are dropped, so front() is the first menu screen and back() is the
    // menu after the walk.
    con.ForgetShots();
    // "a" enters the walk from the management menu and "q" leaves the menu after it.
    con.AddKeys("a" + c.keys + "q");

    ManagementMenu(desk());

    EXPECT_EQ(desk().Session.ApprovalNeeded, c.stillNeeded);
    const std::string notice = "  Some announcements need approval.  ";
    EXPECT_SHOWS(con.KeyShots().front(), 21, 2, notice);
    const ScreenShot& menuAgain = con.KeyShots().back();
    // The notice on the menu drawn last must match whether any post still waits.
    EXPECT_EQ(menuAgain.Row(2).find(notice) != std::string::npos, c.stillNeeded);
  }
}

class RemoveOldTest : public testing::ManagementTest {
 protected:
  DayNumber Today() const { return desk().Session.Today.Number; }
  // The cast is needed because the subtraction is done in int.
  DayNumber Yesterday() const { return static_cast<DayNumber>(desk().Session.Today.Number - 1); }

  // Posts one note per entry, ending on the given day.
  void PostEnding(const std::vector<DayNumber>& lastDays) {
    PostNotes(static_cast<int>(lastDays.size()));
    // Notes are numbered from 1, so entry k sets the last day of record k + 1.
    for (size_t k = 0; k < lastDays.size(); ++k) SetLastDayOnDisk(static_cast<int16_t>(k + 1), lastDays[k]);
  }
};

// Record 1 ends today and 5 ends later, so neither is offered; 3 is already removed; 4 is offered
// although it waits for approval. Only 2 and 4 are shown, and nothing is removed, so the count
// record's LastDay stays 0.
TEST_F(RemoveOldTest, OnlyAnnouncementsThatEndedBeforeTodayAreOffered) {
  PostEnding({Today(), Yesterday(), Yesterday(), Yesterday(), static_cast<DayNumber>(Today() + 7)});
  RemoveOnDisk({3});
  MarkOnDisk(4, UnapprovedMark);
  con.AddKeys(kF10 + kF10);

  RemoveOldAnnouncements(desk());

  EXPECT_EQ(ShownRecords(con), (std::vector<int>{2, 4}));
  const ScreenShot& shot = con.KeyShots().at(0);
  EXPECT_SHOWS(shot, 60, 2, "Msg 2 of 5");
  EXPECT_SHOWS(shot, 10, 21, "Press R   to remove this announcement");
  EXPECT_SHOWS(shot, 10, 22, "Press F10 to see the next announcement");
  EXPECT_SHOWS(shot, 10, 23, "Press F9  to see the previous announcement");
  EXPECT_SHOWS(shot, 10, 24, "Press ESC to return to the main menu");
  EXPECT_EQ(shot.cursorColumn, 18);
  EXPECT_EQ(shot.cursorRow, 21);
  EXPECT_EQ(ReadRecord(2).Title, "Note 2");  // F10 changes nothing
  EXPECT_EQ(ReadRecord(0).LastDay, 0);
  EXPECT_EQ(con.RowText(21, 5, 77), std::string(73, ' '));
}

// Both "r" and "R" remove. Record 2's unapproved mark is replaced, not kept behind the removed
// mark, and the count record's LastDay counts the two removals.
TEST_F(RemoveOldTest, RemovalMarksTheTitleAndCountsItUnderTheCountRecord) {
  PostEnding({Yesterday(), Yesterday(), Today()});
  MarkOnDisk(2, UnapprovedMark);
  con.AddKeys("rR");

  RemoveOldAnnouncements(desk());

  EXPECT_EQ(ReadRecord(1).Title, kRemoved + "Note 1");
  EXPECT_EQ(ReadRecord(1).Owner, "SRV/U1");
  EXPECT_EQ(ReadRecord(1).LastDay, Yesterday());
  EXPECT_EQ(ReadRecord(2).Title, kRemoved + "Note 2");  // the unapproved mark gives way
  EXPECT_EQ(ReadRecord(0).FirstDay, 3);
  EXPECT_EQ(ReadRecord(0).LastDay, 2);
  ASSERT_EQ(con.Pauses().size(), 2u);
  EXPECT_EQ(con.Pauses()[0].waitMs, 1000);
  EXPECT_SHOWS(con.Pauses()[0], 10, 22, "Record removed");
  EXPECT_TRUE(MessageFileExists(1));  // the file stays until the condense
}

// Only 2 and 4 ended before today. F10 moves from 2 to 4, F9 goes back to 2, and a second F9 finds
// nothing older, so 2 is shown again when ESC is read.
TEST_F(RemoveOldTest, F9WalksBackToTheNearestOldAnnouncementAndTurnsAtRecordOne) {
  PostEnding({Today(), Yesterday(), Today(), Yesterday()});
  con.AddKeys(kF10 + kF9 + kF9 + "\x1B");
  RemoveOldAnnouncements(desk());
  EXPECT_EQ(ShownRecords(con), (std::vector<int>{2, 4, 2, 2}));
}

// Seven keys are read, all on record 1: F9 shows it again, "x", ENTER, F8, PGDN and space change
// nothing, and ESC ends the walk.
TEST_F(RemoveOldTest, F9OnRecordOneShowsItAgainAndOtherKeysDoNothing) {
  PostEnding({Yesterday(), Today()});
  con.AddKeys(kF9 + "x\r" + kF8 + kPgDn + " \x1B");
  RemoveOldAnnouncements(desk());
  EXPECT_EQ(ShownRecords(con), (std::vector<int>{1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(ReadRecord(1).Title, "Note 1");
}

// Without the message file, the removed mark goes in front of the stored title, which keeps its
// unapproved mark.
TEST_F(RemoveOldTest, MissingMessageFileLeadsTheStoredTitleWithTheMark) {
  PostEnding({Yesterday()});
  MarkOnDisk(1, UnapprovedMark);
  files_.Delete(MessageFileName(1));
  con.AddKeys("r");
  RemoveOldAnnouncements(desk());
  EXPECT_EQ(ReadRecord(1).Title, kRemoved + kUnapproved + "Note 1");
  EXPECT_EQ(ReadRecord(1).Owner, "SRV/U1");
}

TEST_F(RemoveOldTest, EmptyStoreReturnsAtOnce) {
  RemoveOldAnnouncements(desk());
  EXPECT_TRUE(con.KeyShots().empty());
  EXPECT_TRUE(con.Pauses().empty());
}

// Two removals give two one-second pauses and no other waits, so the clock reads 2000 ms; with a
// keyboard attached, no plain lines are written.
TEST_F(RemoveOldTest, UnattendedRunMarksEveryOldAnnouncementWithoutReadingAKey) {
  PostEnding({Yesterday(), Today(), Yesterday()});
  desk().Session.Interactive = false;
  RemoveOldAnnouncements(desk());  // a key read would stop the test program
  EXPECT_EQ(ReadRecord(1).Title, kRemoved + "Note 1");
  EXPECT_EQ(ReadRecord(2).Title, "Note 2");
  EXPECT_EQ(ReadRecord(3).Title, kRemoved + "Note 3");
  EXPECT_EQ(ReadRecord(0).LastDay, 2);
  ASSERT_EQ(con.Pauses().size(), 2u);
  EXPECT_SHOWS(con.Pauses()[1], 60, 2, "Msg 3 of 3");
  EXPECT_EQ(con.ElapsedMilliseconds(), 2000);
  EXPECT_EQ(con.PlainOutput(), "");
}

// With no keyboard either, each removal is reported as a plain line instead of a drawn screen with
// a pause.
TEST_F(RemoveOldTest, UnattendedRunWithoutTerminalWritesPlainLinesAndNeverWaits) {
  PostEnding({Yesterday(), Today(), Yesterday()});
  desk().Session.Interactive = false;
  con.SetKeyboardAttached(false);
  RemoveOldAnnouncements(desk());
  EXPECT_EQ(con.PlainOutput(), " 1: " + kRemoved + "Note 1 by SRV/U1 removed\n" +
                                   " 3: " + kRemoved + "Note 3 by SRV/U3 removed\n");
  EXPECT_EQ(con.ElapsedMilliseconds(), 0);
  EXPECT_EQ(con.RowText(2), std::string(80, ' '));  // nothing drawn
  EXPECT_EQ(ReadRecord(0).LastDay, 2);
}

TEST_F(RemoveOldTest, CountRecordThatCannotBeReadIsNeverWrittenBack) {
  PostEnding({Yesterday()});
  const std::string before = IndexBytes();
  FaultyFiles faulty(files_);
  UseFiles(faulty);
  // Right after R the next read, the count record's under its lock, fails; ESC gives up.
  con.onKey = [&](uint8_t b) {
    if (b != 'r') return;
    faulty.FailCall(FileCall::Read, 1, DosLockViolation);
    con.AddKeys("\x1B");
  };
  con.AddKeys("r");

  RemoveOldAnnouncements(desk());

  UseFiles(files_);
  EXPECT_EQ(faulty.Failures(), 1);
  // The failed read leaves the count record unwritten, so the index bytes are unchanged and no
  // "Record removed" pause is shown.
  EXPECT_EQ(IndexBytes(), before);
  EXPECT_TRUE(con.Pauses().empty());  // no "Record removed"
}

// With the index deleted and the store reopened, the walk writes nothing and leaves no index file
// behind.
TEST_F(RemoveOldTest, WithoutAStoreNothingIsRead) {
  files_.Delete(board().IndexPath());
  Reopen();
  desk().Session.Interactive = false;
  con.SetKeyboardAttached(false);
  RemoveOldAnnouncements(desk());
  EXPECT_EQ(con.PlainOutput(), "");
  EXPECT_FALSE(files_.Exists(board().IndexPath()));
}

}  // namespace
}  // namespace vorn
