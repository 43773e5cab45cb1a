// A store in a temporary directory with one user at the desk (USER1, no management
// access, never asked for passwords), a console that notes what the screen showed
// each time the program asked for a key, and key scripts written as text.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/store_fixture.h"

namespace vorn::testing {

// A console that runs `onKey` each time the program starts reading a key (not
// again for the second byte of a key without a character), and `onDelay` at the
// start of every timed wait.
class KeyWatchingConsole : public WatchedConsole {
 public:
  std::function<void()> onKey;
  std::function<void(int milliseconds)> onDelay;
  uint8_t ReadKey() override;
  void Delay(int milliseconds) override {
    if (onDelay) onDelay(milliseconds);
    WatchedConsole::Delay(milliseconds);
  }

 private:
  bool secondByte_ = false;
};

// Adds keys written as text: "<U>" UP, "<D>" DOWN, "<L>" LEFT, "<R>" RIGHT,
// "<PgUp>", "<PgDn>", "<F9>", "<F10>", "<Esc>", "<Enter>"; every other byte is a
// character key.
void AddScript(FakeConsole& con, const std::string& script);

// The bytes a record and a message file must have on disk, built field by field.
struct ExpectedRecord {
  std::string Owner;
  DayNumber FirstDay = 0;
  DayNumber LastDay = 0;
  std::string Title;
  std::string Password;  // as stored
};
std::string RecordImage(const ExpectedRecord& record);
struct ExpectedMessage {
  std::string FullName, Owner, Phone, FirstDayText, LastDayText, Title, Text;
};
std::string MessageImage(const ExpectedMessage& message);
std::string Scrambled(std::string text);

class DeskUserTest : public StoreTest {
 protected:
  void SetUp() override;

  // Keys for the next call.
  void Keys(const std::string& script) { AddScript(con_, script); }
  // Notes `what()` at every key the program reads.
  void NoteAtEveryKey(std::function<std::string()> what);
  const std::vector<std::string>& Noted() const { return noted_; }

  // Posts `count` announcements titled "01", "02", ... with the owners and states
  // that `pattern` gives one character per record: 'c' current, 'f' first day
  // tomorrow, 'u' unapproved, 'r' removed, all by USER1; 'o' current, by USER2;
  // 'l' current, by user1.
  void PostPattern(const std::string& pattern);
  // Sets the count of records in use directly in the count record; an index file
  // shorter than that is filled up with empty records, as a store that holds them.
  void SetCountInStore(uint16_t count);

  // The 120 bytes of record n in the index file on disk.
  std::string RecordBytes(int32_t n) const;

  std::string Row(int row, int from = 1, int to = kScreenColumns) const;  // without trailing blanks
  std::string MsgShown() const { return Row(2, 60, 77); }
  std::string HelpBox() const;  // rows 21 to 24, trimmed, joined by '|'

  KeyWatchingConsole con_;

 private:
  std::vector<std::string> noted_;
};

}  // namespace vorn::testing
