#include "desk/login_displays.h"

#include <algorithm>
#include <random>

#include "desk/desk.h"
#include "desk/reading.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/host.h"
#include "store/index_record.h"
#include "store/message_file.h"

namespace vorn {
namespace {

constexpr char kIndent[] = "     ";
constexpr char kRuleHyphens[] = "----------------------------------------------------";
constexpr char kRuleEnd[] = "------------------";
constexpr size_t kWrapColumns = 70;
constexpr int kPageLines = 22;

void Write(std::string_view text) { Con().PlainWrite(text); }
void EndLine() { Con().PlainWrite("\n"); }
void WriteLine(std::string_view text) {
  Write(text);
  EndLine();
}
void WriteRuleLine() {
  Write(kIndent);
  Write(kRuleHyphens);
  WriteLine(kRuleEnd);
}

// N, the count of records in use. Before the first save there is no store: it is
// as empty, and nothing is read.
int32_t RecordsInUse(Desk& desk) {
  StoreCounts counts;
  (void)desk.Store.ReadCounts(counts);
  return counts.Records;
}

int SecondsOfDay(const ClockReading& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

// Without a keyboard (a login script, cron) nobody can answer the load prompt with
// L, so once a display has read what it prints nothing of the store remains to be
// opened: rights the program holds for the store beyond the user's own are given up
// before anything is printed. Index records are still read through the index file,
// which stays open.
void GiveUpStoreRightsUnlessTheBoardMayLoad() {
  if (!Con().KeyboardAttached()) TheHost().DropStorePrivilege();
}

void PrintAnnouncement(Desk& desk, int32_t n) {
  desk.Store.LoadAnnouncement(static_cast<int16_t>(n), desk.CurrentRecord, desk.Current);
  GiveUpStoreRightsUnlessTheBoardMayLoad();
  WriteLine("          A special announcement from " + desk.Session.BoardTitleWithThe);
  WriteRuleLine();
  WriteLine(kIndent + desk.Current.MessageTitle);
  EndLine();
  const size_t length = static_cast<size_t>(
      std::clamp<int>(desk.Current.TextLength, 0, static_cast<int>(desk.Current.MessageText.size())));
  WriteWrappedText(std::string_view(desk.Current.MessageText.data(), length), 3, desk.Session.LoadPromptSeconds);
  Write(kRuleHyphens);  // behind the five blanks already written
  WriteLine(kRuleEnd);
  Write("          Use ");
  Write(desk.Session.BoardTitleWithThe);
  Write(" program to see ");
  WriteLine("other announcements.");
}

}  // namespace

int16_t NumberOfText(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i == text.size()) return 0;
  int32_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
    if (value > 32768) return 0;
  }
  if (negative) value = -value;
  if (value > 32767) return 0;
  return static_cast<int16_t>(value);
}

int32_t RandomAnnouncementNumber(uint32_t seed, int32_t count) {
  if (count <= 0) return 1;
  std::mt19937 generator(seed);
  // Draws beyond the last whole multiple of count are thrown back, so every
  // number is equally likely.
  const uint32_t span = static_cast<uint32_t>(count);
  const uint32_t limit = 0xFFFFFFFFu - 0xFFFFFFFFu % span;
  uint32_t draw = 0;
  do draw = static_cast<uint32_t>(generator());
  while (draw >= limit);
  return static_cast<int32_t>(draw % span) + 1;
}

int PauseForKey(int seconds) {
  if (!Con().KeyboardAttached()) return -1;
  // Timed by the time of day in whole seconds, as the prompt promises: the wait
  // gives up once more than LoadPromptSeconds have passed, also across midnight.
  const ClockReading start = Con().Now();
  const int startSeconds = SecondsOfDay(start);
  const long long startMs = startSeconds * 1000LL + start.hundredths * 10LL;
  for (;;) {
    const ClockReading now = Con().Now();
    int elapsed = SecondsOfDay(now) - startSeconds;
    if (elapsed < 0) elapsed += 86400;
    if (elapsed > seconds) return -1;
    // Sleep until the second in which the wait gives up begins, or a key comes.
    long long nowMs = SecondsOfDay(now) * 1000LL + now.hundredths * 10LL;
    if (nowMs < startMs) nowMs += 86400000LL;
    const long long endMs = (startSeconds + seconds + 1LL) * 1000LL;
    const long long wait = std::clamp(endMs - nowMs, 1LL, 1000LL * (seconds + 1LL));
    if (Con().WaitForKey(static_cast<int>(wait))) break;
  }
  const KeyPress pressed = Con().ReadKeyPress();
  return pressed.Char != 0 ? pressed.Char : 256 + pressed.Scan;
}

void WriteWrappedText(std::string_view text, int linesShown, int pauseSeconds) {
  std::string line;
  size_t lastBlank = 0;
  int lineCount = linesShown;
  Write(kIndent);
  for (char c : text) {
    line.push_back(c);
    if (c == ' ') lastBlank = line.size();
    if (c == '\n') {
      Write(line);  // ends with the text's own line end
      line.clear();
      lastBlank = 0;
      ++lineCount;
      Write(kIndent);
    }
    if (line.size() > kWrapColumns) {
      if (lastBlank == 0) lastBlank = line.size();
      WriteLine(std::string_view(line).substr(0, lastBlank));
      line.erase(0, lastBlank);
      lastBlank = 0;
      ++lineCount;
      Write(kIndent);
    }
    if (lineCount >= kPageLines) {
      EndLine();
      Write("     Press any key for more ...");
      PauseForKey(pauseSeconds);
      EndLine();
      Write(kIndent);
      lineCount = 0;
    }
  }
  if (!line.empty()) {
    WriteLine(line);
    Write(kIndent);
  }
}

void ShowSelectedAnnouncement(Desk& desk) {
  const int32_t count = RecordsInUse(desk);
  const std::string numberText = desk.Session.CommandKeyword == "SELECT" ? desk.Store.settings().SelectedMessage
                                 : desk.Session.Arguments.size() > 1     ? desk.Session.Arguments[1]
                                                                 : std::string();
  int32_t n = NumberOfText(numberText);
  if (n == 0) n = RandomAnnouncementNumber(TheHost().RandomSeed(), count);

  const int32_t requested = n;
  bool backward = true;
  bool done = false;
  desk.Session.DisplayShown = false;
  if (n > count) {
    done = true;
    desk.Session.Interactive = false;
  }
  // The nearest current announcement at or below the number asked for; failing
  // that, the first current one above it.
  while (!done) {
    if (n <= 0) {
      n = 1;
      backward = false;
    }
    if (n > count) break;
    (void)desk.Store.ReadIndexRecord(n, desk.CurrentRecord);
    desk.CurrentRecordNumber = static_cast<int16_t>(n);
    if (!IsCurrent(desk.CurrentRecord, desk.Session.Today.Number)) {
      n += backward ? -1 : 1;
      continue;
    }
    PrintAnnouncement(desk, n);
    desk.Session.DisplayShown = true;
    done = true;
  }
  if (!desk.Session.DisplayShown) {
    GiveUpStoreRightsUnlessTheBoardMayLoad();
    Write("     Announcement #" + std::to_string(requested) + " is no longer available from " +
          desk.Session.BoardTitleWithThe);
  }
}

void ShowCurrentTitles(Desk& desk) {
  // The titles come from the index file alone.
  GiveUpStoreRightsUnlessTheBoardMayLoad();
  const int32_t count = RecordsInUse(desk);
  desk.Session.DisplayShown = false;
  IndexRecord record;
  for (int32_t i = std::max<int32_t>(1, count - 22); i <= count; ++i) {
    (void)desk.Store.ReadIndexRecord(i, record);
    if (!IsCurrent(record, desk.Session.Today.Number)) continue;
    if (!desk.Session.DisplayShown) {
      WriteLine("          Current Announcement Titles from " + desk.Session.BoardTitleWithThe);
      WriteRuleLine();
      desk.Session.DisplayShown = true;
    }
    WriteLine(kIndent + record.Title);
  }
  if (desk.Session.DisplayShown) {
    WriteRuleLine();
    Write("          Use ");
    Write(desk.Session.BoardTitleWithThe);
    Write(" program to read ");
    WriteLine("these announcements.");
  } else {
    Write("     No announcements are available for " + desk.Session.BoardTitleWithThe + " program");
  }
}

}  // namespace vorn
