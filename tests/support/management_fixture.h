// A store in a temporary directory with a console that keeps what the screen showed
// at every pause and key read, for the management walks and the condense.
#pragma once
#include <initializer_list>
#include <string>

#include "store/index_record.h"
#include "support/recording_console.h"
#include "support/store_fixture.h"

namespace vorn::testing {

class ManagementTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    Env().console = &con;
    CreateStore();
    session_.Interactive = true;
  }

  // Posts announcements "Note 1", "Note 2", ... by SRV/U1, SRV/U2, ...
  void PostNotes(int count) {
    for (int k = 1; k <= count; ++k) {
      Posting p;
      p.Owner = "SRV/U" + std::to_string(k);
      p.Title = "Note " + std::to_string(k);
      p.Text = "Text of note " + std::to_string(k) + "\r\n";
      Post(p);
    }
  }

  // Puts a status mark before a record's title on disk, as removing or posting does.
  void MarkOnDisk(int16_t n, char mark) {
    IndexRecord r = ReadRecord(n);
    r.Title = MarkTitle(mark, r.Title);
    WriteRecord(n, r);
  }
  void RemoveOnDisk(std::initializer_list<int16_t> numbers) {
    for (int16_t n : numbers) MarkOnDisk(n, RemovedMark);
  }
  void SetLastDayOnDisk(int16_t n, DayNumber day) {
    IndexRecord r = ReadRecord(n);
    r.LastDay = day;
    WriteRecord(n, r);
  }

  bool MessageFileExists(int16_t n) { return files_.Exists(MessageFileName(n)); }

  RecordingConsole con;
};

}  // namespace vorn::testing
