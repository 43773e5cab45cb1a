/*
 * Runs the text editor in-process on a scripted console. PacedConsole::Load turns a script into
 * keys and notes each pause and snapshot mark at the count of key bytes added before it.
 * KeyPressed and ReadKey compare that count with the number of bytes read so far. RunEditor fills
 * the window, loads the script and calls EditText on a buffer with guard bytes, then returns text,
 * mode and exit code. InstalledConsole swaps Env().console for its lifetime, and WindowRow and
 * SnapshotRow read back trimmed window rows.
 */
#include "support/editor_harness.h"

#include <algorithm>

#include "console/editor.h"
#include "platform/env.h"

namespace vorn::testing {

void PacedConsole::Load(std::string_view script) {
  for (size_t i = 0; i < script.size(); ++i) {
    const char b = script[i];
    // Marks add no key; they are placed at the number of bytes added so far, so "ab", a pause,
    // then "c" pauses at 2.
    if (b == kPause) {
      pauses_.insert(added_);
    } else if (b == kSnap) {
      snaps_.insert(added_);
    } else if (b == '\0' && i + 1 < script.size()) {
      AddScan(static_cast<uint8_t>(script[++i]));
      added_ += 2;
    } else {
      AddKeys(std::string_view(&script[i], 1));
      ++added_;
    }
  }
}

// At a pause position no key seems pressed even though keys remain, until ReadKey moves past it.
bool PacedConsole::KeyPressed() { return FakeConsole::KeyPressed() && pauses_.count(read_) == 0; }

uint8_t PacedConsole::ReadKey() {
  // The screen is saved before the byte at this position is consumed, and the mark is erased so it
  // is saved once; rows index from 1, leaving index 0 unused.
  if (snaps_.count(read_) != 0) {
    std::array<std::string, kScreenRows + 1> rows;
    for (int r = 1; r <= kScreenRows; ++r) rows[r] = RowText(r);
    snapshots_.push_back(rows);
    snaps_.erase(read_);
  }
  ++read_;
  return FakeConsole::ReadKey();
}

EditOutcome RunEditor(PacedConsole& con, const std::string& text, std::string_view script, const EditCall& call,
                      uint8_t attr, char fill) {
  for (int row = call.top; row <= call.bottom; ++row)
    for (int column = call.left; column <= call.right; ++column)
      con.PutCell(column, row, Cell{static_cast<uint8_t>(fill), attr});
  con.Load(script);
  // Room for capacity + 2 bytes, as the editor asks; filled beyond the text to show stray writes.
  std::vector<char> buffer(std::max<size_t>(static_cast<size_t>(std::max<int>(call.capacity, 0)) + 2, text.size()),
                           '\x7F');
  std::copy(text.begin(), text.end(), buffer.begin());
  auto length = static_cast<int16_t>(text.size());
  EditOutcome out;
  out.mode = call.mode;
  EditText(call.top, call.left, call.bottom, call.right, call.startAtEnd, call.capacity, call.literalKeys, out.mode,
           out.exitCode, buffer.data(), length);
  // A negative length gives an empty text.
  out.text.assign(buffer.data(), static_cast<size_t>(std::max<int16_t>(length, 0)));
  return out;
}

// The destructor restores the saved console, so nested installs unwind in reverse order.
InstalledConsole::InstalledConsole(Console& con) : saved_(Env().console) { Env().console = &con; }
InstalledConsole::~InstalledConsole() { Env().console = saved_; }

namespace {
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
}  // namespace

std::string WindowRow(const Console& con, const EditCall& call, int rowOfWindow) {
  return TrimRight(con.RowText(call.top + rowOfWindow, call.left, call.right));
}

std::string SnapshotRow(const PacedConsole& con, size_t snapshot, const EditCall& call, int rowOfWindow) {
  const std::string& row = con.Snapshots().at(snapshot)[call.top + rowOfWindow];
  // Screen columns count from 1, hence left - 1; at() throws for a snapshot index that was never
  // recorded.
  return TrimRight(row.substr(call.left - 1, call.right - call.left + 1));
}

}  // namespace vorn::testing
