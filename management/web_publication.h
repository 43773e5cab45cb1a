// The board for web readers as `vornbrd PUBLISH DIR` makes it: the announcements
// current today collected from the open store, and the whole unattended run from
// the command line to the page and the feed written into DIR. Nothing is drawn and
// nothing waits for a key; a run that cannot finish says why in one line on
// standard error.
#pragma once
#include <string>
#include <vector>

#include "management/web_publish.h"
#include "store/board.h"
#include "store/status.h"

namespace vorn {

// The exit code of a command line PUBLISH cannot use (no directory, an unknown
// option, two directories). Other failures end with their old DOS error code.
inline constexpr int kPublishUsageError = 64;
// How long PUBLISH waits, in all, for records that other programs hold locked
// before it gives up and leaves the old page in place.
inline constexpr long long kPublishWaitMilliseconds = 30000;

struct PublishRequest {
  WebPublishOptions Options;
  std::string Directory;
};

// Reads the words after the keyword: [--show-phone] [--show-owner] DIR, the options
// in any order and place, "--" ending them (for a directory whose name begins with
// '-'). False, with `problem` telling why, when they ask for no publication.
bool ParsePublishArguments(const std::vector<std::string>& words, PublishRequest& request, std::string& problem);

// The web board of the open store `board` on day `today`: its title and company,
// and the announcements IsCurrent accepts, in record order. Each is loaded from its
// message file for its full name, phone and text; its time is the message file's
// modification time (the index file's when the message file is missing), and its
// digest the one by which the board recognises an announcement across condenses:
// AnnouncementDigest(record owner, loaded title, record first day, loaded text).
// Without a store the board is empty, with the default settings. Fails only when a
// record read is given up.
Status CollectWebBoard(Board& board, DayNumber today, const WebPublishOptions& options, WebBoard& web);

// The whole PUBLISH run on the store in `storeDirectory`; `arguments` are the
// command line's, the keyword first. Works on a store this user may only read.
// Answers the exit code: 0 once both files are in place.
int RunPublish(const std::string& storeDirectory, const std::vector<std::string>& arguments);

}  // namespace vorn
