#include "management/condense.h"

#include <string>
#include <string_view>

#include "console/screen_frame.h"
#include "desk/desk.h"
#include "management/approval.h"
#include "platform/console.h"
#include "platform/dos_errors.h"
#include "platform/env.h"
#include "store/index_record.h"
#include "store/message_file.h"

namespace vorn {
namespace {

// Writes text at the cursor with every byte shown as its glyph, so that the status
// mark at the front of a stored title shows instead of acting as a backspace or a bell.
void WriteGlyphs(std::string_view text) {
  Console& con = Con();
  for (const char raw : text) {
    const auto b = static_cast<uint8_t>(raw);
    if (b == 0x07 || b == 0x08 || b == 0x0A || b == 0x0D) {
      const int column = con.WhereX(), row = con.WhereY();
      con.Write(" ");  // moves the cursor on as any other character does
      con.PutCell(column, row, Cell{b, con.Attribute()});
    } else {
      con.Write(std::string_view(&raw, 1));
    }
  }
}

// The line of one record on row 14 of the work box. Where nobody watches the screen
// (the unattended run without a terminal) the same text goes out as a plain line.
void ShowProgress(bool plain, int blanks, const std::string& line) {
  if (plain) {
    Con().PlainWrite(line + "\n");
    return;
  }
  Con().GotoXY(6, 14);
  Con().Write(std::string(static_cast<size_t>(blanks), ' '));
  Con().GotoXY(6, 14);
  WriteGlyphs(line);
}

std::string RecordNumber(int32_t j) {
  std::string s = std::to_string(j);
  if (s.size() < 2) s.insert(0, 1, ' ');
  return s;
}

// Shows the condense record by record, pausing so that a person can read each line.
// The pauses are skipped where nobody reads the lines (the unattended run without a
// terminal), where they would only keep the count record locked. In a run that
// nobody watches, every failure is also noted with the system's reason, for
// standard error and the exit code.
class ProgressLines : public CondenseObserver {
 public:
  ProgressLines(bool plain, Session& session) : plain_(plain), session_(session) {}
  void Dropping(int32_t from, const IndexRecord& record) override {
    ShowProgress(plain_, 61, RecordNumber(from) + ": " + record.Title + " by " + record.Owner + " deleted");
    Pause(1500);
  }
  void Moving(int32_t from, int32_t to, const IndexRecord& record) override {
    ShowProgress(plain_, 62,
                 RecordNumber(from) + ": " + record.Title + " by " + record.Owner + " => " + std::to_string(to));
    Pause(500);
  }
  void FileFailed(const std::string& from, const std::string& to, uint16_t code, const std::string& reason) override {
    ShowReport(to.empty() ? "Cannot find file " + from + " to delete."
                          : "Cannot find file " + from + " to rename to " + to);
    // A file that was not there costs nothing: its record goes on without it.
    if (code != DosFileNotFound)
      Note(code, to.empty() ? "cannot delete " + from + ": " + reason
                            : "cannot rename " + from + " to " + to + ": " + reason);
  }
  void StepFailed(const std::string& what, uint16_t code, const std::string& reason) override {
    const std::string line = what + ": " + reason;
    if (!plain_) ShowReport(line.substr(0, 71));
    Note(code, line);
  }
  bool Noted() const { return noted_; }

 private:
  void Pause(int milliseconds) {
    if (!plain_) Con().Delay(milliseconds);
  }
  void ShowReport(const std::string& line) {
    if (plain_) {
      Con().PlainWrite(line + "\n");
      return;
    }
    Con().GotoXY(6, 14);
    WriteGlyphs(line);
  }
  void Note(uint16_t code, const std::string& line) {
    noted_ = true;
    if (!session_.Interactive) NoteProblem(session_, code, line);
  }
  bool plain_;
  Session& session_;
  bool noted_ = false;
};

}  // namespace

void CondenseStore(Desk& desk) {
  const bool drawn = !UnattendedWithoutTerminal(desk.Session);
  if (drawn) {
    ClearWorkBox(desk.Style);
    ClearHelpBox(desk.Style);
    Con().GotoXY(10, 21);
    Con().Write("The announcement file is being Condensed");
    Con().GotoXY(10, 22);
    Con().Write("Do not interrupt until finished.");
  }
  ProgressLines progress(!drawn, desk.Session);
  const Status status = desk.Store.Condense(progress);
  if (!status.ok() && !progress.Noted() && !desk.Session.Interactive) {
    const std::string reason = desk.Store.ErrorText(status.code);
    NoteProblem(desk.Session, status.code,
                status.outcome == Outcome::GaveUp ? "the store was not condensed: gave up waiting: " + reason
                                                  : "the store was not condensed: " + reason);
  }
  if (drawn) ClearHelpBox(desk.Style);
}

}  // namespace vorn
