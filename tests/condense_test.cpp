/*
 * Drives CondenseStore on an index of 120-byte blocks and numbered message files set up by the
 * management fixture: notes are posted, some are marked removed on disk, the pass runs, and the
 * index, the files, the console's pauses and its plain output are read back. Kept records move
 * down over removed ones and their files are renamed to match, while blocks behind the new count
 * stay as they were. Other cases cover the selected message, unapproved marks, missing or
 * undeletable files, runs without a user or terminal, a missing store, a lock failure and the menu
 * entry.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "desk/desk.h"
#include "management/condense.h"
#include "desk/startup.h"
#include "management/management_menu.h"
#include "platform/dos_errors.h"
#include "platform/faulty_files.h"
#include "store/message_file.h"
#include "store/settings_header.h"
#include "support/management_fixture.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;

constexpr char kRemoved = RemovedMark;

class CondenseTest : public testing::ManagementTest {
 protected:
  // The bytes of record n as they are on disk.
  std::string RecordBytes(int32_t n) const { return IndexBytes().substr(static_cast<size_t>(n + 7) * 120, 120); }
  std::string HeaderBytes() const { return IndexBytes().substr(0, 7 * 120); }
  std::string Name(int16_t n) const { return MessageFileName(n); }
  // `length` characters of the screen from (column, row) on, running on into the next rows.
  std::string ScreenText(int column, int row, size_t length) const {
    std::string text;
    // Each row is read from the given column to its end, and later rows from column 1, until
    // enough text is gathered or the last screen row is passed. A report that runs past the end of
    // row 14 therefore still compares whole.
    for (; text.size() < length && row <= kScreenRows; column = 1, ++row) text += con.RowText(row, column);
    return text.substr(0, length);
  }
};

// With 2 and 4 removed from five notes, 1 stays, 3 becomes 2 and 5 becomes 3; afterwards the count
// reads 3 and the removed count 0.
TEST_F(CondenseTest, RemovedRecordsAreDroppedAndTheRestMoveDownWithTheirFiles) {
  PostNotes(5);
  RemoveOnDisk({2, 4});
  const std::string file1 = MessageBytes(1), file3 = MessageBytes(3), file5 = MessageBytes(5);
  const std::string slot4 = RecordBytes(4), slot5 = RecordBytes(5);
  const IndexRecord record3 = ReadRecord(3), record5 = ReadRecord(5);

  CondenseStore(desk());

  const IndexRecord count = ReadRecord(0);
  EXPECT_EQ(count.FirstDay, 3);
  EXPECT_EQ(count.LastDay, 0);
  EXPECT_EQ(ReadRecord(1).Title, "Note 1");
  EXPECT_EQ(ReadRecord(2).Title, record3.Title);
  EXPECT_EQ(ReadRecord(2).Owner, record3.Owner);
  EXPECT_EQ(ReadRecord(3).Title, record5.Title);
  EXPECT_EQ(ReadRecord(3).LastDay, record5.LastDay);
  EXPECT_EQ(RecordBytes(4), slot4);  // behind the new count nothing is touched
  EXPECT_EQ(RecordBytes(5), slot5);
  EXPECT_EQ(MessageBytes(1), file1);
  EXPECT_EQ(MessageBytes(2), file3);
  EXPECT_EQ(MessageBytes(3), file5);
  EXPECT_FALSE(MessageFileExists(4));
  EXPECT_FALSE(MessageFileExists(5));
}

TEST_F(CondenseTest, EachDroppedOrMovedRecordIsShownOnRow14ForItsPause) {
  PostNotes(5);
  RemoveOnDisk({2, 4});
  CondenseStore(desk());

  const std::vector<ScreenShot>& pauses = con.Pauses();
  // Record 1 stays in place and gets no pause. Each deleted record waits 1500 ms and each moved
  // one 500 ms, 4000 ms in all.
  ASSERT_EQ(pauses.size(), 4u);
  const struct {
    int waitMs;
    std::string line;
  } expected[] = {
      {1500, std::string(" 2: ") + kRemoved + "Note 2 by SRV/U2 deleted"},
      {500, " 3: Note 3 by SRV/U3 => 2"},
      {1500, std::string(" 4: ") + kRemoved + "Note 4 by SRV/U4 deleted"},
      {500, " 5: Note 5 by SRV/U5 => 3"},
  };
  for (size_t k = 0; k < pauses.size(); ++k) {
    EXPECT_EQ(pauses[k].waitMs, expected[k].waitMs) << k;
    const std::string row = pauses[k].At(14, 6, 77);
    EXPECT_EQ(row.substr(0, expected[k].line.size()), expected[k].line) << k;
    // Past the expected text, row 14 up to column 77 must be blank, so a longer line left by an
    // earlier record cannot show through.
    EXPECT_EQ(row.find_first_not_of(' ', expected[k].line.size()), std::string::npos) << k;
    EXPECT_EQ(pauses[k].At(21, 10, 49), "The announcement file is being Condensed");
    EXPECT_EQ(pauses[k].At(22, 10, 41), "Do not interrupt until finished.");
  }
  EXPECT_EQ(con.ElapsedMilliseconds(), 4000);
  EXPECT_EQ(con.RowText(21, 5, 77), std::string(73, ' '));  // the help box is cleared at the end
}

TEST_F(CondenseTest, SelectedMessageFollowsItsAnnouncement) {
  const struct {
    std::string selected;
    std::string after;
  } cases[] = {
      {"5", "3"},   // moved from 5 to 3
      {"4", "0"},   // removed: a random one from now on
      {"1", "1"},   // stays in place
      {"T", "T"},   // titles are never renumbered
      {"0", "0"},
  };
  // TearDown and SetUp give each case a fresh store, so one case's condense cannot affect the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    TearDown();
    SetUp();
    desk().Store.settings().SelectedMessage = c.selected;
    ASSERT_TRUE(board().SaveSettings(board().settings()).ok());
    PostNotes(5);
    RemoveOnDisk({2, 4});
    const std::string header = HeaderBytes();

    CondenseStore(desk());

    EXPECT_EQ(desk().Store.settings().SelectedMessage, c.after);
    if (c.after == c.selected) {
      EXPECT_EQ(HeaderBytes(), header);  // never rewritten
    } else {
      // Reopening reads the settings from disk, which proves the new selection was saved and not
      // only changed in memory.
      Reopen();
      EXPECT_EQ(desk().Store.settings().SelectedMessage, c.after);  // as the next start-up reads it
    }
  }
}

TEST_F(CondenseTest, StoreWithoutRemovedRecordsOnlyHasItsRemovedCountReset) {
  PostNotes(3);
  IndexRecord count = ReadRecord(0);
  count.LastDay = 2;  // a count that drifted
  WriteRecord(0, count);
  std::string before = IndexBytes();
  const std::string file2 = MessageBytes(2);

  CondenseStore(desk());

  std::string after = IndexBytes();
  EXPECT_EQ(ReadRecord(0).FirstDay, 3);
  EXPECT_EQ(ReadRecord(0).LastDay, 0);
  // Block 7, the count record, is cut from both copies; everything else must match byte for byte.
  before.erase(7 * 120, 120);
  after.erase(7 * 120, 120);
  EXPECT_EQ(after, before);
  EXPECT_EQ(MessageBytes(2), file2);
  // No record moved or was deleted, so no pause was made.
  EXPECT_TRUE(con.Pauses().empty());
}

TEST_F(CondenseTest, AllRecordsRemovedLeavesAnEmptyStore) {
  PostNotes(3);
  RemoveOnDisk({1, 2, 3});
  CondenseStore(desk());
  EXPECT_EQ(CountInStore(), 0);
  for (int16_t n = 1; n <= 3; ++n) EXPECT_FALSE(MessageFileExists(n)) << n;
}

TEST_F(CondenseTest, UnapprovedRecordsAreKeptAndTheirMarkIsShownNotRung) {
  PostNotes(3);
  MarkOnDisk(3, UnapprovedMark);
  RemoveOnDisk({1});
  CondenseStore(desk());
  EXPECT_EQ(CountInStore(), 2);
  EXPECT_EQ(ReadRecord(2).Title, std::string(1, UnapprovedMark) + "Note 3");
  ASSERT_EQ(con.Pauses().size(), 3u);
  // The mark is drawn as a cell on row 14, and the console counts no bell.
  EXPECT_EQ(con.Pauses()[2].At(14, 6, 31), " 3: \x07Note 3 by SRV/U3 => 2");
  EXPECT_EQ(con.Bells(), 0);
}

TEST_F(CondenseTest, MissingMessageFileIsReportedAndThePassGoesOn) {
  PostNotes(3);
  RemoveOnDisk({1, 3});
  files_.Delete(Name(3));
  const std::string file2 = MessageBytes(2);

  CondenseStore(desk());

  // Record 1 is dropped, record 2 moves to 1 with its file, and record 3 is dropped although its
  // file could not be found.
  EXPECT_EQ(CountInStore(), 1);
  EXPECT_EQ(MessageBytes(1), file2);
  EXPECT_FALSE(MessageFileExists(2));
  // Record 3 came last, so its report still stands on row 14.
  const std::string report = "Cannot find file " + Name(3) + " to delete.";
  EXPECT_EQ(ScreenText(6, 14, report.size()), report);
}

TEST_F(CondenseTest, MessageFilesThatCannotBeDeletedOrRenamedAreReported) {
  const struct {
    const char* what;
    std::function<void()> damage;  // on notes 1 and 2, the given one removed
    int16_t removed;
    std::string report;  // the last line shown on row 14
    uint16_t count;      // records afterwards
  } cases[] = {
      {"delete a missing file", [this] { files_.Delete(Name(2)); }, 2,
       "Cannot find file " + Name(2) + " to delete.", 1},
      {"rename a missing file", [this] { files_.Delete(Name(2)); }, 1,
       "Cannot find file " + Name(2) + " to rename to " + Name(1), 1},
      // A file that cannot be deleted keeps its record, still removed, and the next
      // record keeps its place instead of moving onto it.
      {"delete what is not a file",
       [this] {
         // A directory under the message file's name makes the delete of that name fail.
         files_.Delete(Name(1));
         std::filesystem::create_directory(Name(1));
       },
       1, "Cannot find file " + Name(1) + " to delete.", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    PostNotes(2);
    RemoveOnDisk({c.removed});
    c.damage();
    // Empty when the damage deleted file 2; its contents are then not compared.
    const std::string file2 = files_.Exists(Name(2)) ? MessageBytes(2) : "";
    // Cleared so that row 14 shows only what this pass writes.
    con.ClearScreen();
    CondenseStore(desk());
    EXPECT_EQ(ScreenText(6, 14, c.report.size()), c.report);
    EXPECT_EQ(CountInStore(), c.count);
    if (!file2.empty()) {
      EXPECT_EQ(MessageBytes(2), file2);  // the failed rename replaced nothing
    }
  }
}

TEST_F(CondenseTest, UnattendedRunWithoutTerminalWritesPlainLinesAndNeverWaits) {
  PostNotes(5);
  RemoveOnDisk({2, 4});
  files_.Delete(Name(4));
  desk().Session.Interactive = false;
  con.SetKeyboardAttached(false);
  // Every row is filled with '#' first, so any drawing by the pass would change the saved rows.
  for (int r = 1; r <= kScreenRows; ++r) con.PutCell(1, r, Cell{'#', 0x07});
  const std::string screenBefore = con.RowText(14) + con.RowText(21) + con.RowText(22);

  CondenseStore(desk());

  // Lines come in record order, and the missing-file report follows the deletion it belongs to;
  // record 1 stays in place and prints nothing.
  EXPECT_EQ(con.PlainOutput(), std::string(" 2: ") + kRemoved + "Note 2 by SRV/U2 deleted\n" +
                                   " 3: Note 3 by SRV/U3 => 2\n" +
                                   " 4: " + kRemoved + "Note 4 by SRV/U4 deleted\n" +
                                   "Cannot find file " + Name(4) + " to delete.\n" +
                                   " 5: Note 5 by SRV/U5 => 3\n");
  EXPECT_EQ(con.ElapsedMilliseconds(), 0);
  EXPECT_EQ(con.RowText(14) + con.RowText(21) + con.RowText(22), screenBefore);  // nothing drawn
  EXPECT_EQ(CountInStore(), 3);
}

TEST_F(CondenseTest, UnattendedRunWithATerminalShowsAndWaitsAsByHand) {
  PostNotes(3);
  RemoveOnDisk({1});
  desk().Session.Interactive = false;
  CondenseStore(desk());
  EXPECT_EQ(con.PlainOutput(), "");
  // One deleted record and two moved ones: 1500 + 500 + 500 ms.
  EXPECT_EQ(con.ElapsedMilliseconds(), 1500 + 500 + 500);
}

TEST_F(CondenseTest, WithoutAStoreNothingIsDoneAndNoStoreIsMade) {
  files_.Delete(board().IndexPath());
  Reopen();
  ASSERT_TRUE(board().ParametersNotSet());
  board().settings().SelectedMessage = "5";
  // With a keyboard and without one, a missing index makes the pass do nothing, not even write a
  // line.
  for (const bool terminal : {true, false}) {
    desk().Session.Interactive = false;
    con.SetKeyboardAttached(terminal);
    CondenseStore(desk());
    EXPECT_FALSE(files_.Exists(board().IndexPath()));
    EXPECT_EQ(con.PlainOutput(), "");
  }
}

TEST_F(CondenseTest, CountRecordThatCannotBeLockedStopsThePassBeforeItStarts) {
  PostNotes(3);
  RemoveOnDisk({1});
  const std::string before = IndexBytes();
  FaultyFiles faulty(files_);
  UseFiles(faulty);
  // Lock calls are made to fail with a DOS lock violation, and the queued ESC ends the wait for
  // the lock.
  faulty.FailCall(FileCall::Lock, 1, DosLockViolation, -1);
  con.AddKeys("\x1B");  // the user gives up waiting for the lock

  CondenseStore(desk());

  UseFiles(files_);
  EXPECT_EQ(IndexBytes(), before);
  EXPECT_TRUE(MessageFileExists(1));
  EXPECT_TRUE(con.Pauses().empty());
}

TEST_F(CondenseTest, CondenseRunsFromTheMenuOnceTheParametersAreSet) {
  FillMenuDefinitions(desk());
  desk().Session.ManagementAccess = true;
  PostNotes(2);
  RemoveOnDisk({1});
  // The keys "cq" are queued for the menu; the single record left shows that the condense ran.
  con.AddKeys("cq");
  ManagementMenu(desk());
  EXPECT_EQ(CountInStore(), 1);
}

}  // namespace
}  // namespace vorn
