// The outcome of a store operation, handed back as a value: nothing in the store
// shows anything, throws or ends the program.
#pragma once
#include <cstdint>

#include "platform/dos_errors.h"

namespace vorn {

enum class Outcome : uint8_t {
  Ok,
  GaveUp,     // a call kept failing and the caller's retry policy gave up (ESC on a screen)
  Failed,     // a call failed in a way that retrying does not mend (disk full, access denied)
  StoreFull,  // the store holds the most announcements that have message file names
  NoStore,    // there is no index file yet
  ReadOnly,   // this user may read the store but not change it: nothing was written
  Changed,    // the record is no longer the one the caller read (another station removed it, or a condense moved it)
};

struct Status {
  Outcome outcome = Outcome::Ok;
  uint16_t code = DosOk;  // the old DOS error code behind GaveUp and Failed

  static constexpr Status Ok() { return {}; }
  static constexpr Status GaveUp(uint16_t code) { return {Outcome::GaveUp, code}; }
  static constexpr Status Failed(uint16_t code) { return {Outcome::Failed, code}; }
  static constexpr Status StoreFull() { return {Outcome::StoreFull, DosOk}; }
  static constexpr Status NoStore() { return {Outcome::NoStore, DosFileNotFound}; }
  static constexpr Status ReadOnly() { return {Outcome::ReadOnly, DosAccessDenied}; }
  static constexpr Status Changed() { return {Outcome::Changed, DosOk}; }

  constexpr bool ok() const { return outcome == Outcome::Ok; }
  friend constexpr bool operator==(Status, Status) = default;
};

}  // namespace vorn
