#include "management/web_publication.h"

#include "console/retry_policies.h"
#include "desk/startup.h"
#include "platform/dos_errors.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/program_conventions.h"
#include "store/digest.h"
#include "store/index_record.h"
#include "store/message_file.h"
#include "store/scramble.h"

namespace vorn {
namespace {

constexpr char kProgram[] = "vornbrd";

// The old error codes as an administrator reads them in a log.
std::string CodeText(uint16_t code) {
  std::string text;
  switch (code) {
    case DosFileNotFound: text = "no such file"; break;
    case DosPathNotFound: text = "no such directory"; break;
    case DosTooManyOpenFiles: text = "too many open files"; break;
    case DosAccessDenied: text = "permission denied"; break;
    case DosLockViolation: text = "locked by another program"; break;
    case DosDiskFull: text = "no space left"; break;
    default: text = "failed"; break;
  }
  return text + " (DOS error " + std::to_string(code) + ")";
}

int Fail(const std::string& problem, int exitCode) {
  ReportProblem(kProgram, "PUBLISH: " + problem);
  return exitCode;
}

}  // namespace

bool ParsePublishArguments(const std::vector<std::string>& words, PublishRequest& request, std::string& problem) {
  request = PublishRequest{};
  problem.clear();
  bool optionsEnded = false;
  bool haveDirectory = false;
  for (const std::string& word : words) {
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && word == "--show-phone") {
      request.Options.ShowPhone = true;
    } else if (!optionsEnded && word == "--show-owner") {
      request.Options.ShowOwner = true;
    } else if (!optionsEnded && word.size() > 1 && word[0] == '-') {
      problem = "unknown option " + word;
      return false;
    } else if (haveDirectory) {
      problem = "one directory only, not also " + word;
      return false;
    } else if (word.empty()) {
      problem = "the directory's name is empty";
      return false;
    } else {
      request.Directory = word;
      haveDirectory = true;
    }
  }
  if (!haveDirectory) {
    problem = "no directory given (vornbrd PUBLISH [--show-phone] [--show-owner] DIR)";
    return false;
  }
  return true;
}

Status CollectWebBoard(Board& board, DayNumber today, const WebPublishOptions& options, WebBoard& web) {
  web = WebBoard{};
  web.BoardTitle = board.settings().BoardTitle;
  web.Company = board.settings().CompanyName;
  web.Today = today;
  web.Options = options;
  if (board.ParametersNotSet() || !board.IsOpen()) return Status::Ok();

  StoreCounts counts;
  Status status = board.ReadCounts(counts);
  if (!status.ok()) return status;
  // An announcement whose message file is missing shows the index file's time.
  FileIdentity file;
  const int64_t indexTime = board.Identify(board.IndexPath(), file) == DosOk ? file.ModifiedAt : 0;
  IndexRecord record;
  Announcement loaded;
  for (int32_t n = 1; n <= counts.Records; ++n) {
    status = board.ReadIndexRecord(n, record);
    if (!status.ok()) return status;
    if (!IsCurrent(record, today)) continue;
    board.LoadAnnouncement(n, record, loaded);
    WebAnnouncement& a = web.Announcements.emplace_back();
    a.Number = static_cast<int16_t>(n);
    a.Owner = record.Owner;
    a.Title = loaded.MessageTitle;
    a.FirstDay = record.FirstDay;
    a.LastDay = record.LastDay;
    a.FullName = loaded.FullName;
    a.Phone = loaded.Phone;
    a.Text = std::string(loaded.Text());
    a.ModifiedAt = board.Identify(board.MessageFileName(n), file) == DosOk ? file.ModifiedAt : indexTime;
    a.Digest = AnnouncementDigest(record.Owner, loaded.MessageTitle, record.FirstDay, loaded.Text());
  }
  return Status::Ok();
}

int RunPublish(const std::string& storeDirectory, const std::vector<std::string>& arguments) {
  PublishRequest request;
  std::string problem;
  const std::vector<std::string> words(arguments.empty() ? arguments.end() : arguments.begin() + 1, arguments.end());
  if (!ParsePublishArguments(words, request, problem)) return Fail(problem, kPublishUsageError);

  // Publishing only reads: a store this user may not write (the web server's user,
  // a read-only mount) opens for reading. A record another program holds is waited
  // for within a bound, with nobody at a keyboard.
  UnattendedRetry retry(kPublishWaitMilliseconds);
  Board board(StoreFiles(), storeDirectory, BuildScrambleKey(), retry);
  const Status opened = board.Open();
  if (!opened.ok() && opened.outcome != Outcome::NoStore)
    return Fail("cannot read the store " + board.IndexPath() + ": " + CodeText(opened.code), opened.code);

  // The page is never written among the store's files, under whatever name the
  // directory is given.
  const std::string& directory = request.Directory;
  FileIdentity target, own;
  const uint16_t found = Files().Identify(directory, target);
  if (found == DosFileNotFound || found == DosPathNotFound || (found == DosOk && !target.Directory))
    return Fail(directory + ": " + CodeText(DosPathNotFound), DosPathNotFound);
  // A directory that cannot be told apart from the store's is not written either.
  if (found != DosOk) return Fail(directory + ": " + CodeText(found), found);
  if (board.Identify(board.Directory(), own) == DosOk && own.SameFile(target))
    return Fail(directory + ": the board's own directory (the page is never written among the store's files)",
                DosAccessDenied);

  DateParts today;
  uint16_t hour = 0;
  ReadToday(today, hour);
  WebBoard web;
  const Status collected = CollectWebBoard(board, today.Number, request.Options, web);
  if (!collected.ok())
    return Fail("cannot read the store " + board.IndexPath() + ": " + CodeText(collected.code), collected.code);
  // The pages are the user's files, written with the user's own rights: a board
  // installed set-group-ID gives its group up once the store is read.
  TheHost().DropStorePrivilege();

  const WebWriteResult written = WriteWebPages(Files(), directory, RenderWebPages(web), TheHost().ProcessTag());
  if (written.DosError != DosOk)
    return Fail("cannot write " + written.Path + ": " + CodeText(written.DosError), written.DosError);
  return 0;
}

}  // namespace vorn
