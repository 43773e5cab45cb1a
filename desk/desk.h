// What the board's screens work with: the open store, the session and the screen's
// style, owned by the program entry and handed down to every routine of the desk
// and the management functions; and the one announcement the screens work on.
#pragma once
#include <cstdint>

#include "console/editor.h"
#include "console/menu.h"
#include "console/screen_frame.h"
#include "desk/session.h"
#include "store/board.h"
#include "store/index_record.h"
#include "store/message_file.h"

namespace vorn {

struct Desk {
  Board& Store;
  vorn::Session& Session;
  ScreenStyle& Style;
  EditorSettings Editor;
  MenuDefinition MainMenuDefinition;
  MenuDefinition ManagementMenuDefinition;
  // The current index record with its number, and the current announcement.
  IndexRecord CurrentRecord;
  int16_t CurrentRecordNumber = 0;
  Announcement Current;

  // The heading of the standard screen: the board's title and company, today, and
  // the approval notice.
  HeadingText Heading() const;
  // Whether writing to `name` would write a file of the store (the editor's file
  // commands, the export and the news sheet refuse such names).
  RefuseFileName StoreFileGuard() const;
};

// On a board this user may only read, shows the notice that says so in the help box
// and answers true: the functions that change the store (Add, Change, Remove, the
// management menu) then return at once.
bool RefuseOnReadOnlyBoard(const Desk& desk);

}  // namespace vorn
