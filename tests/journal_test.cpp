// The journal's bytes, and who finishes a journal when: the next program that can
// take the count record at once, never one that would have to wait for a program
// still at work.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/faulty_files.h"
#include "support/hooked_files.h"
#include "store/journal.h"
#include "store/scramble.h"
#include "support/store_check.h"
#include "support/store_fixture.h"

namespace vorn {
namespace {

using testing::ReadWholeFile;
using testing::WriteWholeFile;

// Record 2's title starts with byte 0x08, so a round trip must keep a control byte at the front of
// a title.
CondensePlan SmallPlan() {
  CondensePlan plan;
  plan.SelectedBefore = 3;
  for (int k = 1; k <= 3; ++k)
    plan.Records.push_back(IndexRecord{"SRV/U" + std::to_string(k), 17000, 17010,
                                       (k == 2 ? "\x08" : "") + std::string("Note ") + std::to_string(k), ""});
  return plan;
}

CondenseLayout SmallLayout() {
  CondenseLayout layout;
  // Slot 1 keeps record 1 and slot 2 takes record 3, marked renamed; record 2 has no slot.
  layout.Slots = {{1, false}, {3, true}};
  layout.SelectedAfter = 2;
  return layout;
}

TEST(JournalBytes, APlanAndItsLayoutComeBackAsTheyWereWritten) {
  const std::string plan = EncodeCondensePlan(SmallPlan());
  const std::string whole = plan + EncodeCondenseLayout(SmallLayout());
  Journal journal;
  size_t layoutAt = 0;
  // layoutAt reports where the layout starts, which must be right after the plan's own bytes.
  ASSERT_TRUE(DecodeJournal(whole, journal, layoutAt));
  EXPECT_EQ(journal.kind, Journal::Kind::Condense);
  EXPECT_EQ(layoutAt, plan.size());
  ASSERT_EQ(journal.plan.Records.size(), 3u);
  EXPECT_EQ(journal.plan.Records[1].Title, "\x08Note 2");
  EXPECT_EQ(journal.plan.SelectedBefore, 3);
  ASSERT_TRUE(journal.layout.has_value());
  ASSERT_EQ(journal.layout->Slots.size(), 2u);
  EXPECT_EQ(journal.layout->Slots[1].From, 3);
  EXPECT_TRUE(journal.layout->Slots[1].Renamed);
  EXPECT_EQ(journal.layout->SelectedAfter, 2);

  // A settings intent is the other kind of journal and is decoded by the same call.
  SettingsIntent intent;
  intent.Header[0].Owner = "header";
  intent.Count.Title = "Board";
  ASSERT_TRUE(DecodeJournal(EncodeSettingsIntent(intent), journal, layoutAt));
  EXPECT_EQ(journal.kind, Journal::Kind::Settings);
  EXPECT_EQ(journal.settings.Header[0].Owner, "header");
  EXPECT_EQ(journal.settings.Count.Title, "Board");
}

TEST(JournalBytes, DamageIsNeverTakenForWorkToDo) {
  const std::string plan = EncodeCondensePlan(SmallPlan());
  const std::string layout = EncodeCondenseLayout(SmallLayout());
  CondensePlan tooMany;
  tooMany.Records.resize(1000);
  CondenseLayout upwards = SmallLayout();
  upwards.Slots = {{2, false}, {1, false}};  // a record that would move up
  CondenseLayout beyond = SmallLayout();
  beyond.Slots = {{1, false}, {4, false}};  // a record that is not in the plan
  std::string flipped = plan;
  // A single changed bit at byte 40 must make the whole plan unreadable, not be read as different
  // work.
  flipped[40] ^= 0x01;
  const struct {
    const char* what;
    std::string bytes;
    bool journal;  // taken as a journal at all
    bool layout;   // with its layout
  } cases[] = {
      {"nothing", "", false, false},
      {"another beginning", "VORNJNL2" + plan.substr(8), false, false},
      {"a plan cut short", plan.substr(0, plan.size() - 1), false, false},
      {"a changed byte in the plan", flipped, false, false},
      {"more than 999 records", EncodeCondensePlan(tooMany), false, false},
      {"a plan alone", plan, true, false},
      {"a layout cut short", plan + layout.substr(0, layout.size() - 3), true, false},
      {"a layout with a changed byte", plan + layout.substr(0, 10) + "x" + layout.substr(11), true, false},
      {"a layout moving a record up", plan + EncodeCondenseLayout(upwards), true, false},
      {"a layout from beyond the plan", plan + EncodeCondenseLayout(beyond), true, false},
      {"a whole layout with bytes behind it", plan + layout + "junk", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Journal journal;
    size_t layoutAt = 0;
    EXPECT_EQ(DecodeJournal(c.bytes, journal, layoutAt), c.journal);
    EXPECT_EQ(journal.layout.has_value(), c.layout);
    // Whenever a plan is taken, even with a damaged layout, the layout is looked for just after
    // it.
    if (c.journal) {
      EXPECT_EQ(layoutAt, plan.size());
    }
  }
}

class JournalFinishing : public testing::StoreTest {
 protected:
  // Four notes are posted and note 1 is marked removed, so a condense has work: drop note 1 and
  // move notes 2 to 4 up.
  void SetUp() override {
    StoreTest::SetUp();
    CreateStore();
    for (int k = 1; k <= 4; ++k)
      Post({.Owner = "SRV/U" + std::to_string(k), .Title = "Note " + std::to_string(k),
            .Text = "Text of note " + std::to_string(k) + "\r\n"});
    IndexRecord first = ReadRecord(1);
    ASSERT_TRUE(board().MarkRemoved(1, first, first).ok());
  }
  // A condense that stops just after its journal is in place: every file call after
  // the journal's rename is lost.
  void StopACondenseAfterItsJournal() {
    class StopAfterJournal : public FaultyFiles {
     public:
      using FaultyFiles::FaultyFiles;
      uint16_t RenameNoReplace(const std::string& from, const std::string& to) override {
        const uint16_t code = FaultyFiles::RenameNoReplace(from, to);
        if (code == DosOk && testing::IsStoreFile(to, kJournalName)) FailCall(FileCall::Any, 1, DosGeneralFailure, -1);
        return code;
      }
    };
    // The stopping board has its own file layer and NeverRetry, so the injected failure ends its
    // condense at once. The fixture's board and files are left as a second program would find
    // them.
    PosixFileSystem dying;
    StopAfterJournal stopping(dying);
    NeverRetry once;
    Board other(stopping, dir_.path(), BuildScrambleKey(), once);
    ASSERT_TRUE(other.Open().ok());
    CondenseObserver quiet;
    (void)other.Condense(quiet);
  }
};

TEST_F(JournalFinishing, TheNextProgramFinishesItUnlessAnotherHoldsTheCountRecord) {
  const testing::StoreState before = testing::Inspect(dir_.path());
  StopACondenseAfterItsJournal();
  ASSERT_TRUE(files_.Exists(board().JournalPath()));

  // Another program takes the count record just before this one would: opening
  // does not wait for it, and leaves the journal alone.
  PosixFileSystem station;
  uint16_t handle = 0;
  ASSERT_EQ(station.Open(board().IndexPath(), kOpenReadWriteDenyNone, handle), DosOk);
  testing::HookedFiles hooked(files_);
  // The hook takes the lock on record 0, the count record, just before the program under test asks
  // for it, so that program meets a held lock.
  hooked.before = [&](const testing::FileStep& step) {
    if (step.call == FileCall::Lock && step.at == RecordOffset(0)) {
      ASSERT_EQ(station.Lock(handle, static_cast<uint32_t>(RecordOffset(0)), kRecordSize), DosOk);
    }
  };
  console_.waits = 0;
  UseFiles(hooked);
  // No wait was counted, so opening went on without waiting for the held count record.
  EXPECT_EQ(console_.waits, 0);
  EXPECT_TRUE(files_.Exists(board().JournalPath()));
  // The hook is cleared before the station closes, so no later lock call takes record 0 again.
  hooked.before = nullptr;
  (void)station.Close(handle);
  UseFiles(files_);

  // The next one finishes it: notes 2, 3 and 4 in order, note 1 gone.
  Reopen();
  EXPECT_FALSE(files_.Exists(board().JournalPath()));
  const testing::StoreState after = testing::Inspect(dir_.path());
  EXPECT_EQ(after.problems, std::vector<std::string>{});
  EXPECT_EQ(after.live, before.live);
  EXPECT_EQ(after.marked, 0);
}

TEST_F(JournalFinishing, AnAppendOrARemovalFinishesAJournalBeforeItCounts) {
  const struct {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> titles;
  } cases[] = {
      {"append", [this] { EXPECT_EQ(Post({.Title = "Late"}), 4); }, {"Note 2", "Note 3", "Note 4", "Late"}},
      // Record 3 was note 3 when it was read; once the condense is finished note 4
      // stands there, and nothing is marked.
      {"removal",
       [this] {
         // Record 3 is read while the journal is still unfinished, so it still holds note 3.
         IndexRecord third = ReadRecord(3);
         EXPECT_EQ(board().MarkRemoved(3, third, third), Status::Changed());
       },
       {"Note 2", "Note 3", "Note 4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // TearDown and SetUp rebuild the fixture's store and its four notes for each case.
    TearDown();
    SetUp();
    StopACondenseAfterItsJournal();
    ASSERT_TRUE(files_.Exists(board().JournalPath()));
    // A program that was already running when the condense stopped.
    c.act();
    EXPECT_FALSE(files_.Exists(board().JournalPath()));
    std::vector<std::string> titles;
    // Titles are read for records 1 to CountInStore, so a count that missed the finished condense
    // would show here.
    for (int32_t n = 1; n <= CountInStore(); ++n) titles.push_back(ReadRecord(n).Title);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(testing::Inspect(dir_.path()).problems, std::vector<std::string>{});
  }
}

TEST_F(JournalFinishing, AJournalThatIsNotOneIsRemovedAndTheStoreTakenAsItIs) {
  const std::string index = IndexBytes();
  // Bytes at the journal path that do not decode are removed on open, and the index is left byte
  // for byte as it was.
  WriteWholeFile(board().JournalPath(), "not a journal at all");
  Reopen();
  EXPECT_FALSE(files_.Exists(board().JournalPath()));
  EXPECT_EQ(IndexBytes(), index);
}

TEST_F(JournalFinishing, DraftsThatAStoppedProgramLeftAreRemovedByTheNextThatMayWriteThem) {
  const std::string journalDraft = Path(kJournalDraftName);
  WriteWholeFile(journalDraft, "half a journal");
  // With four notes in the store, 5 is the number the next append will use.
  WriteWholeFile(MessageFileName(5) + ".tmp0", "half a message file");
  Reopen();
  // The journal draft goes at once on open; the message draft waits until an append writes number
  // 5.
  EXPECT_FALSE(files_.Exists(journalDraft));
  EXPECT_TRUE(files_.Exists(MessageFileName(5) + ".tmp0"));  // left for the next append of its number
  EXPECT_EQ(Post({.Title = "Fifth"}), 5);
  EXPECT_FALSE(files_.Exists(MessageFileName(5) + ".tmp0"));
}

}  // namespace
}  // namespace vorn
