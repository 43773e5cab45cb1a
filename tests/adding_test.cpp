#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "desk/adding.h"
#include "desk/desk_state.h"
#include "platform/dos_errors.h"
#include "platform/faulty_files.h"
#include "platform/posix_files.h"
#include "store/file_layer.h"
#include "store/index_record.h"
#include "store/message_file.h"
#include "support/desk_user_fixture.h"

namespace vorn {
namespace {

using AddingTest = testing::DeskUserTest;

struct ScheduleCase {
  const char* name;
  uint16_t distributionDay;
  uint16_t cutoffHour;
  uint16_t distributionHour;
  std::string notice;  // rows 14 and 15 from column 10, joined by '|'
};

TEST_F(AddingTest, TheScheduleNoticeShowsTheComingDatesAndHours) {
  // Today is Saturday 12/12/2026; the first-run schedule collects and distributes on Mondays.
  const ScheduleCase cases[] = {
      {"morning and afternoon", 1, 9, 13,
       "Announcements will be collected on 12/14/2026 at 9:00 am|and distributed on 12/14/2026 at 1:00 pm"},
      {"one in the morning and eleven at night", 1, 1, 23,
       "Announcements will be collected on 12/14/2026 at 1:00 am|and distributed on 12/14/2026 at 11:00 pm"},
      {"noon and midnight", 1, 12, 0,
       "Announcements will be collected on 12/14/2026 at 12:00 noon|and distributed on 12/14/2026 at 12:00 midnight"},
      {"an hour beyond the day reads midnight", 1, 24, 11,
       "Announcements will be collected on 12/14/2026 at 12:00 midnight|and distributed on 12/14/2026 at 11:00 am"},
      {"no distribution day: no notice", 9, 9, 13, "|"},
  };
  for (const ScheduleCase& c : cases) {
    Desk.Settings.DistributionDay = c.distributionDay;
    Desk.Settings.CutoffHour = c.cutoffHour;
    Desk.Settings.DistributionHour = c.distributionHour;
    con_.ClearScreen();
    std::string notice;
    con_.onKey = [&] { notice = Row(14, 10, 79) + "|" + Row(15, 10, 79); };
    Keys("<Esc>");  // leaves the form at its first field
    AddAnnouncement();
    EXPECT_EQ(notice, c.notice) << c.name;
  }
}

TEST_F(AddingTest, TheFormStartsEmptyWithTheUsersIdAndDefaultDates) {
  NoteAtEveryKey([this] {
    std::string rows;
    for (int row = 2; row <= 7; ++row) rows += Row(row, 10, 79) + "\n";
    return rows;
  });
  Keys("<Enter><Enter><Enter><Esc>");  // name, phone, first date; ESC at the last date
  AddAnnouncement();
  ASSERT_EQ(Noted().size(), 4u);
  EXPECT_EQ(Noted()[0],
            "USER1\n"
            " Enter your full name:\n"
            "             Phone no:\n"
            "First date to publish:\n"
            " Last date to publish:\n"
            "Title for the message:\n");
  // Today, and the coming distribution date, each with its weekday.
  EXPECT_EQ(Noted()[2].substr(Noted()[2].find("First")), "First date to publish:  12/12/2026 Sat\n"
                                                         " Last date to publish:\n"
                                                         "Title for the message:\n");
  EXPECT_EQ(Noted()[3].substr(Noted()[3].find(" Last")), " Last date to publish:  12/14/2026 Mon\n"
                                                         "Title for the message:\n");
}

TEST_F(AddingTest, TheFormWalksItsFieldsBothWaysWithTheMatchingHelp) {
  NoteAtEveryKey([this] { return std::to_string(con_.WhereY()) + " " + Row(21, 10, 30); });
  // name, phone, back to name, phone, first date, back to phone, first date, last
  // date, back to the first date, ESC.
  Keys("<Enter><U><D><Enter><U><Enter><Enter><U><Esc>");
  AddAnnouncement();
  const std::string field = "Enter the information", date = "Press the LEFT ARROW";
  EXPECT_EQ(Noted(), (std::vector<std::string>{"3 " + field, "4 " + field, "3 " + field, "4 " + field, "5 " + date,
                                               "4 " + field, "5 " + date, "6 " + date, "5 " + date}));
}

TEST_F(AddingTest, UpInTheFirstFieldStaysThere) {
  NoteAtEveryKey([this] { return std::to_string(con_.WhereY()); });
  Keys("<U><U><Esc>");
  AddAnnouncement();
  EXPECT_EQ(Noted(), (std::vector<std::string>{"3", "3", "3"}));
}

TEST_F(AddingTest, EscInTheFormStoresNothing) {
  for (const std::string keys : {"<Esc>", "Ann<Enter>555<Enter><Esc>", "<Enter><Enter><Enter><Esc>",
                                 "<Enter><Enter><Enter><Enter>Title<Esc>"}) {
    const std::string before = IndexBytes();
    Keys(keys);
    AddAnnouncement();
    EXPECT_EQ(IndexBytes(), before) << keys;
    EXPECT_EQ(con_.KeysLeft(), 0u);
  }
  EXPECT_FALSE(files_.Exists(Path("VORNMSG.001")));
}

TEST_F(AddingTest, AFullStoreSaysSoAndAsksNothing) {
  SetCountInStore(kMaxAnnouncements);
  const std::string before = IndexBytes();
  std::string notices;
  con_.onDelay = [&](int ms) { notices += HelpBox() + " @" + std::to_string(ms) + ";"; };
  AddAnnouncement();  // reads no key
  EXPECT_EQ(notices, "||Sorry, the board is full: no announcement can be added now.| @3000;");
  EXPECT_EQ(HelpBox(), "|||");
  EXPECT_EQ(IndexBytes(), before);
}

// ---- Storing: the whole form, through the editor ----

// Keys that fill the form: name, phone, both default dates, title, text, F10.
std::string FormKeys(const std::string& title, const std::string& text = "Bring a chair.",
                     const std::string& name = "Ann Author", const std::string& phone = "555-0100") {
  return name + "<Enter>" + phone + "<Enter><Enter><Enter>" + title + "<Enter>" + text + "<F10>";
}

constexpr DayNumber kToday = 17147;         // 12/12/2026
constexpr DayNumber kDistribution = 17149;  // 12/14/2026, the coming Monday

TEST_F(AddingTest, AddingWritesTheRecordTheCountAndTheMessageFile) {
  const std::string countBefore = RecordBytes(0);
  std::string waits;
  con_.onDelay = [&](int ms) { waits += Row(14, 14, 79) + " @" + std::to_string(ms) + ";"; };
  Keys(FormKeys("Fire drill"));
  AddAnnouncement();
  EXPECT_EQ(waits, "The announcement is being saved, Thank you ... @1000;");
  EXPECT_EQ(RecordBytes(1), testing::RecordImage({"USER1", kToday, kDistribution, "Fire drill", "\x08"}));
  std::string count = countBefore;
  count[66] = 1;  // N
  EXPECT_EQ(RecordBytes(0), count);
  EXPECT_EQ(IndexBytes().size(), 9u * kRecordSize);
  EXPECT_EQ(MessageBytes(1), testing::MessageImage({"Ann Author", "USER1", "555-0100", "12/12/2026", "12/14/2026",
                                                    "Fire drill", "Bring a chair.\r\n"}));
}

TEST_F(AddingTest, NewAnnouncementsTakeTheNumberAfterTheCountAndOverwriteWhatLiesBeyond) {
  PostPattern("cc");
  Post();  // record 3, then hidden behind the count as a condense leaves it
  SetCountInStore(2);
  Keys(FormKeys("Third"));
  AddAnnouncement();
  EXPECT_EQ(CountInStore(), 3);
  EXPECT_EQ(ReadRecord(3).Title, "Third");
  EXPECT_NE(MessageBytes(3).find(testing::Scrambled("Third")), std::string::npos);
}

TEST_F(AddingTest, TheTitleRuleMarksPostsThatWaitForApproval) {
  const std::string forty = std::string(39, 'x') + "Z";
  const struct {
    const char* name;
    char approvalFlag;
    bool powerUser;
    std::string title;
    std::string stored;
  } cases[] = {
      {"no approval asked", 'N', false, "Fire drill", "Fire drill"},
      {"approval asked of an ordinary user", 'Y', false, "Fire drill", "\x07" "Fire drill"},
      {"power users never wait", 'Y', true, "Fire drill", "Fire drill"},
      {"a marked 40-character title loses its last character", 'Y', false, forty, "\x07" + forty.substr(0, 39)},
      {"an unmarked 40-character title is kept whole", 'N', false, forty, forty},
  };
  int16_t n = 0;
  for (const auto& c : cases) {
    Desk.Settings.ApprovalFlag = c.approvalFlag;
    Desk.ManagementAccess = c.powerUser;
    Keys(FormKeys(c.title));
    AddAnnouncement();
    ++n;
    Desk.CurrentRecord = ReadRecord(n);
    EXPECT_EQ(Desk.CurrentRecord.Title, c.stored) << c.name;
    LoadAnnouncement(n);
    EXPECT_EQ(Desk.Current.MessageTitle, c.title) << c.name;  // the message file keeps the title whole
  }
}

struct PasswordCase {
  const char* name;
  std::string keys;
  bool stored;
  std::string password;  // as typed; stored upper-cased and scrambled
  int notices;           // "passwords differ" notices
};

TEST_F(AddingTest, ThePasswordIsAskedTwiceAndStoredOnlyWhenBothAnswersAgree) {
  const PasswordCase cases[] = {
      {"the same twice", "abc<Enter>abc<Enter>", true, "abc", 0},
      {"case does not matter", "abc<Enter>ABC<Enter>", true, "ABC", 0},
      {"differing answers are both asked again", "abc<Enter>abd<Enter>xy<Enter>xy<Enter>", true, "xy", 1},
      {"an empty password twice", "<Enter><Enter>", true, "", 0},
      {"ESC at the first prompt", "<Esc>", false, "", 0},
      {"ESC at the second prompt", "abc<Enter><Esc>", false, "", 0},
      {"ESC after answers that differ", "abc<Enter>abd<Enter><Esc>", false, "", 1},
  };
  Desk.Settings.ClearanceType = 1;
  for (const PasswordCase& c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t before = CountInStore();
    int notices = 0;
    con_.onDelay = [&](int) {
      notices += Row(23, 10, 79) == "The two passwords differ. Please enter the password again.";
    };
    Keys(FormKeys("Locked") + c.keys);
    AddAnnouncement();
    EXPECT_EQ(con_.KeysLeft(), 0u);
    EXPECT_EQ(notices, c.notices);
    if (!c.stored) {
      EXPECT_EQ(CountInStore(), before);
      continue;
    }
    ASSERT_EQ(CountInStore(), before + 1);
    std::string upper = c.password;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(ReadRecord(before + 1).Password, testing::Scrambled(upper));
  }
}

TEST_F(AddingTest, AStoreFilledByAnotherStationDuringTheFormStoresNothing) {
  SetCountInStore(kMaxAnnouncements - 1);
  std::string notices;
  con_.onDelay = [&](int ms) {
    if (ms != 1000) {
      notices += HelpBox() + ";";
      return;
    }
    // While the form says it saves, another station appends the last record.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixFileSystem station;
      Env().files = &station;
      OpenShared(Desk.IndexHandle, Desk.IndexPath, kOpenReadWriteDenyNone);
      testing::Posting other;
      other.Owner = "USER2";
      other.Title = "The last one";
      _exit(LastDosError == 0 && Post(other) == kMaxAnnouncements ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  };
  Keys(FormKeys("One too many"));
  AddAnnouncement();
  EXPECT_EQ(notices, "||Sorry, the board is full: no announcement can be added now.|;");
  EXPECT_EQ(CountInStore(), kMaxAnnouncements);
  EXPECT_EQ(ReadRecord(kMaxAnnouncements).Title, "The last one");
  EXPECT_EQ(ReadRecord(kMaxAnnouncements + 1).Title, "");
  EXPECT_TRUE(files_.Exists(Path("VORNMSG.999")));
  EXPECT_FALSE(files_.Exists(Path("VORNMSG.1000")));
}

TEST_F(AddingTest, GivingUpOnTheCountRecordsLockStoresNothing) {
  PosixFileSystem otherStation;
  uint16_t handle = 0;
  ASSERT_EQ(otherStation.Open(Desk.IndexPath, kOpenReadWriteDenyNone, handle), 0);
  // The other station takes the count record's lock while the form says it saves;
  // the user gives up at the first wait for it.
  con_.onDelay = [&](int ms) {
    if (ms == 1000) {
      ASSERT_EQ(otherStation.Lock(handle, 7 * kRecordSize, kRecordSize), 0);
    }
  };
  con_.onWait = [&](int wait) {
    if (wait == 1) con_.AddKeys("\x1B");
  };
  Keys(FormKeys("Blocked"));
  AddAnnouncement();
  EXPECT_EQ(con_.RowText(25, 77, 79), "L33");
  otherStation.Unlock(handle, 7 * kRecordSize, kRecordSize);
  EXPECT_EQ(CountInStore(), 0);
  EXPECT_EQ(ReadRecord(1).Title, "");
  EXPECT_FALSE(files_.Exists(Path("VORNMSG.001")));
}

// The store's files with a hook that runs just before a write lands on the count
// record: the moment when a station adding an announcement has written its new
// record and not yet its new count.
class CountWriteHook : public FaultyFiles {
 public:
  using FaultyFiles::FaultyFiles;
  std::function<void()> beforeCountWrite;

  uint16_t Seek(uint16_t handle, int method, int64_t distance, int64_t& position) override {
    const uint16_t code = FaultyFiles::Seek(handle, method, distance, position);
    if (code == DosOk) at_[handle] = position;
    return code;
  }
  uint16_t Read(uint16_t handle, void* buffer, size_t count, size_t& done) override {
    const uint16_t code = FaultyFiles::Read(handle, buffer, count, done);
    at_[handle] += static_cast<int64_t>(done);
    return code;
  }
  uint16_t Write(uint16_t handle, const void* buffer, size_t count, size_t& done) override {
    if (handle == Desk.IndexHandle && at_[handle] == 7 * kRecordSize && beforeCountWrite) beforeCountWrite();
    const uint16_t code = FaultyFiles::Write(handle, buffer, count, done);
    at_[handle] += static_cast<int64_t>(done);
    return code;
  }

 private:
  std::map<uint16_t, int64_t> at_;  // where the next read or write of each handle lands
};

class AddingBesideAnotherStation : public AddingTest {
 protected:
  void SetUp() override {
    AddingTest::SetUp();
    Env().files = &hook_;
    ASSERT_EQ(otherStation_.Open(Desk.IndexPath, kOpenReadWriteDenyNone, otherHandle_), DosOk);
  }
  void TearDown() override {
    Env().files = &files_;
    AddingTest::TearDown();
  }
  uint16_t OtherStationLocksTheCountRecord() { return otherStation_.Lock(otherHandle_, 7 * kRecordSize, kRecordSize); }
  uint16_t OtherStationUnlocksTheCountRecord() {
    return otherStation_.Unlock(otherHandle_, 7 * kRecordSize, kRecordSize);
  }

  CountWriteHook hook_{files_};
  PosixFileSystem otherStation_;  // its own open of the index file, as another station has
  uint16_t otherHandle_ = 0;
};

TEST_F(AddingBesideAnotherStation, TheCountRecordStaysLockedUntilTheNewCountIsWritten) {
  const std::string record = testing::RecordImage({"USER1", kToday, kDistribution, "Fire drill", "\x08"});
  int pauses = 0;
  hook_.beforeCountWrite = [&] {
    ++pauses;
    // The new record is written and the count is not: the other station must wait.
    EXPECT_EQ(RecordBytes(1), record);
    EXPECT_EQ(RecordBytes(0)[66], 0);
    const uint16_t lock = OtherStationLocksTheCountRecord();
    EXPECT_EQ(lock, DosLockViolation);
    if (lock == DosOk) OtherStationUnlocksTheCountRecord();  // so that the adding station can go on
  };
  Keys(FormKeys("Fire drill"));
  AddAnnouncement();
  EXPECT_EQ(pauses, 1);
  // Once the adding station is done, the other station gets the lock and finds the new count.
  ASSERT_EQ(OtherStationLocksTheCountRecord(), DosOk);
  EXPECT_EQ(RecordBytes(0)[66], 1);
  EXPECT_EQ(RecordBytes(1), record);
  EXPECT_EQ(OtherStationUnlocksTheCountRecord(), DosOk);
}

TEST_F(AddingTest, GoingBackFromAChangedTextAndForwardAgainKeepsTheText) {
  // After a changed text and F9 the shared editor mode is 1: the text is drawn once
  // and the field runs again for editing.
  Keys("Ann<Enter><Enter><Enter><Enter>Title<Enter>First words<F9>");
  Keys("<Enter>More: <F10>");  // the editor starts at the text's beginning
  AddAnnouncement();
  Desk.CurrentRecord = ReadRecord(1);
  LoadAnnouncement(1);
  EXPECT_EQ(Desk.Current.MessageTitle, "Title");
  EXPECT_EQ(std::string(Desk.Current.MessageText.data(), static_cast<size_t>(Desk.Current.TextLength)),
            "More: First words\r\n");
}

// ---- Changing ----

class ChangingTest : public AddingTest {
 protected:
  void SetUp() override {
    AddingTest::SetUp();
    testing::Posting p;
    p.Title = "Fire drill";
    p.Password = "\x08";
    Post(p);  // record 1, by USER1, today to a week from today
  }
  // Keys that change the form: name and phone kept, first day one later, last day a
  // week later, title "Fire drill" becomes "Fire alarm", text kept.
  static std::string ChangeKeys() { return "<Enter><Enter> <Enter><R><Enter>\b\b\b\b\balarm<Enter><F10>"; }
};

TEST_F(ChangingTest, AChangeRewritesTheMessageFileAndTheRecordKeepingOwnerAndPassword) {
  std::string waits;
  con_.onDelay = [&](int ms) { waits += std::to_string(ms) + ";"; };
  Keys("C" + ChangeKeys() + "<Esc>");
  ChangeAnnouncements();
  EXPECT_EQ(waits, "1000;1500;");
  EXPECT_EQ(RecordBytes(1), testing::RecordImage({"USER1", kToday + 1, kToday + 14, "Fire alarm", "\x08"}));
  EXPECT_EQ(MessageBytes(1), testing::MessageImage({"Ann Author", "USER1", "555-0100", "12/13/2026", "12/26/2026",
                                                    "Fire alarm", "Bring a chair.\r\n"}));
  EXPECT_EQ(CountInStore(), 1);
}

TEST_F(ChangingTest, AChangeRebuildsTheTitleAndSoItsMark) {
  const struct {
    const char* name;
    char mark;  // the record's mark before the change, 0 for none
    char approvalFlag;
    bool powerUser;
    std::string stored;
  } cases[] = {
      {"an ordinary user's change waits for approval again", 0, 'Y', false, "\x07" "Fire alarm"},
      {"a power user's change does not", UnapprovedMark, 'Y', true, "Fire alarm"},
      {"a removed announcement its owner changes is live again", RemovedMark, 'N', false, "Fire alarm"},
  };
  for (const auto& c : cases) {
    IndexRecord record = ReadRecord(1);
    record.Title = c.mark ? MarkTitle(c.mark, "Fire drill") : "Fire drill";
    WriteIndexRecord(1, record);
    IndexRecord count = ReadRecord(0);
    count.LastDay = 1;  // one removed
    WriteIndexRecord(0, count);
    Desk.Settings.ApprovalFlag = c.approvalFlag;
    Desk.ManagementAccess = c.powerUser;
    Keys("C" + ChangeKeys() + "<Esc>");
    ChangeAnnouncements();
    EXPECT_EQ(ReadRecord(1).Title, c.stored) << c.name;
    EXPECT_EQ(ReadRecord(0).LastDay, 1) << c.name;  // the removed count is not lowered
  }
}

TEST_F(ChangingTest, APowerUserSeesTheOwnerInTheFormAndTheOwnerStays) {
  Desk.UserId = "ADMIN";
  Desk.ManagementAccess = true;
  IndexRecord record = ReadRecord(1);
  record.Owner = "USER2";
  WriteIndexRecord(1, record);
  std::string ownerInForm;
  con_.onKey = [&] {
    if (Row(3, 10, 79).find("Enter your full name") != std::string::npos && ownerInForm.empty())
      ownerInForm = Row(2, 10, 59);
  };
  Keys("C" + ChangeKeys() + "<Esc>");
  ChangeAnnouncements();
  EXPECT_EQ(ownerInForm, "USER2");
  EXPECT_EQ(ReadRecord(1).Owner, "USER2");
  Desk.CurrentRecord = ReadRecord(1);
  LoadAnnouncement(1);
  EXPECT_EQ(Desk.Current.OwnerId, "USER2");  // the message file keeps the record's owner
}

TEST_F(ChangingTest, AfterAChangeTheWalkMovesOnToTheNextRecord) {
  PostPattern("c");  // record 2
  NoteAtEveryKey([this] { return MsgShown(); });
  Keys("C" + ChangeKeys() + "<Esc>");
  ChangeAnnouncements();
  EXPECT_EQ(Noted().front(), "Msg 1 of 2");
  EXPECT_EQ(Noted().back(), "Msg 2 of 2");
}

class ChangingWithPasswords : public ChangingTest {
 protected:
  void SetUp() override {
    ChangingTest::SetUp();
    Desk.Settings.ClearanceType = 1;
    IndexRecord record = ReadRecord(1);
    record.Password = testing::Scrambled("SECRET");
    WriteIndexRecord(1, record);
    NoteAtEveryKey([this] { return Row(22, 10, 79) + "|" + Row(3, 10, 33); });
  }
  // A fresh prompt shows its text with an empty field.
  int Prompts() const {
    int prompts = 0;
    for (const std::string& row : Noted())
      prompts += row.rfind("            Enter a password for this announcement:|", 0) == 0;
    return prompts;
  }
  bool FormShown() const {
    for (const std::string& row : Noted())
      if (row.find("| Enter your full name:") != std::string::npos) return true;
    return false;
  }
};

TEST_F(ChangingWithPasswords, AWrongPasswordBringsThePromptBackUntilTheRightOne) {
  Keys("Cwrong<Enter>Secret<Enter>" + ChangeKeys() + "<Esc>");
  ChangeAnnouncements();
  EXPECT_EQ(Prompts(), 2);
  EXPECT_EQ(ReadRecord(1).Title, "Fire alarm");
  EXPECT_EQ(ReadRecord(1).Password, testing::Scrambled("SECRET"));
}

TEST_F(ChangingWithPasswords, EscAtThePromptCancelsOnlyThisChange) {
  const std::string before = IndexBytes();
  Keys("Csec<Esc><F10><Esc>");  // the walk goes on after the cancelled change
  ChangeAnnouncements();
  EXPECT_EQ(Prompts(), 1);
  EXPECT_FALSE(FormShown());
  EXPECT_EQ(IndexBytes(), before);
  EXPECT_EQ(Noted().back(), "Press F10 to see the next announcement|            full name:");
}

TEST_F(ChangingWithPasswords, EscInTheFormChangesNothing) {
  const std::string before = IndexBytes();
  const std::string message = MessageBytes(1);
  Keys("Csecret<Enter>Someone else<Esc><Esc>");
  ChangeAnnouncements();
  EXPECT_TRUE(FormShown());
  EXPECT_EQ(IndexBytes(), before);
  EXPECT_EQ(MessageBytes(1), message);
}

}  // namespace
}  // namespace vorn
