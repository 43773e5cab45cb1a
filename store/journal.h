// The store's journal VORNMSG.JNL: what a condense or a settings save is about to
// do, written and made durable before the first change, so that whoever opens the
// store after a crash can finish it (store/board.h does the files; this unit only
// names, encodes and decodes them).
//
// A condense journal first holds the plan: every record 1 to N as it stood and the
// selected message. The condense then moves the message files of the records that
// go down out of the way, under names of their own (VORNMSG.Mnnn), and deletes the
// files of the removed ones; once that is done it appends the layout (which record
// takes which slot, and which files wait under their moved names) and only then
// writes records, renames the moved files into their slots and writes the count.
// A settings journal holds the header records and the count record's settings.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/index_record.h"

namespace vorn {

inline constexpr char kJournalName[] = "VORNMSG.JNL";
// The journal is written under this name and renamed to VORNMSG.JNL once it is
// complete on the disk.
inline constexpr char kJournalDraftName[] = "VORNMSG.JNT";
// Journals larger than this are damaged: a plan of 999 records is about 120 KB.
inline constexpr size_t kLargestJournal = 256 * 1024;

// Where the message file of record n waits during a condense: VORNMSG.M007. No
// message file has a letter in its number, so these names never meet theirs.
std::string MovedFileName(const std::string& directory, int32_t n);

struct CondensePlan {
  std::vector<IndexRecord> Records;  // records 1 to N as they stood: Records[0] is record 1
  int32_t SelectedBefore = 0;        // the selected message's number then (0 for T or a random one)
};

// Slot s of the condensed store (Slots[s - 1]) holds record From of the plan, or,
// when From is 0, a placeholder: an empty record marked removed, which stands where
// a file that could not be moved or deleted keeps a later record in its place.
struct CondenseSlot {
  int32_t From = 0;
  bool Renamed = false;  // its message file waits under the moved name of From
};

struct CondenseLayout {
  std::vector<CondenseSlot> Slots;
  uint16_t Removed = 0;      // slots marked removed: placeholders and records whose file stayed
  int32_t SelectedAfter = 0;
};

struct SettingsIntent {
  std::array<IndexRecord, 7> Header;  // records -7 to -1
  IndexRecord Count;                  // only its settings (Owner, Title) are used
};

struct Journal {
  enum class Kind : uint8_t { Condense, Settings };
  Kind kind = Kind::Condense;
  CondensePlan plan;
  std::optional<CondenseLayout> layout;  // absent until the condense got that far
  SettingsIntent settings;
};

// The journal's bytes up to and including the plan (or the settings), and the
// layout section that a condense appends to them.
std::string EncodeCondensePlan(const CondensePlan& plan);
std::string EncodeCondenseLayout(const CondenseLayout& layout);
std::string EncodeSettingsIntent(const SettingsIntent& intent);

// The journal in `bytes`. False when it is damaged: a wrong beginning, a first
// section cut short or failing its checksum, or contents that cannot be (more than
// 999 records, a slot taken from a record that is not in the plan). A layout
// section cut short or failing its checksum is taken as not yet written, and
// `layoutAt` receives where it starts, so that it can be written again there.
bool DecodeJournal(std::string_view bytes, Journal& journal, size_t& layoutAt);

// The record a placeholder slot holds.
IndexRecord PlaceholderRecord();

}  // namespace vorn
