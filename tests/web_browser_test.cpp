// The published page in a real browser: headless Chromium loads index.html from the
// directory it was written to and hands back the document after any script would
// have run. Every title must be there as text, and no hostile title may have run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "management/web_publish.h"
#include "platform/posix_files.h"
#include "store/digest.h"
#include "support/markup_documents.h"
#include "support/run_capture.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using testing::AttributeOf;
using testing::One;
using testing::Select;
using testing::TextOf;
using testing::TextsOf;

// VORN_CHROMIUM names another browser binary of the same kind.
std::string ChromiumPath() {
  const char* chosen = std::getenv("VORN_CHROMIUM");
  return chosen && *chosen ? chosen : "/usr/bin/chromium";
}

// Flags that keep the browser from reaching the network or a desktop session; the
// sandbox cannot start as root and is not needed for a local page of our own.
std::vector<std::string> HeadlessArguments(const std::string& profile, const std::string& url) {
  return {"--headless",          "--no-sandbox",
          "--disable-gpu",       "--disable-quic",
          "--no-first-run",      "--disable-background-networking",
          "--disable-component-update", "--disable-sync",
          "--disable-extensions", "--user-data-dir=" + profile,
          "--dump-dom",          url};
}

WebAnnouncement Announcement(std::string title, std::string text) {
  WebAnnouncement a;
  a.Owner = "OFFICE/USER";
  a.Title = std::move(title);
  a.FirstDay = 16000;
  a.LastDay = 16100;
  a.FullName = "Pat Doe";
  a.Text = std::move(text);
  a.ModifiedAt = 1709720100;
  a.Digest = AnnouncementDigest(a.Owner, a.Title, a.FirstDay, a.Text);
  return a;
}

TEST(WebBrowser, ChromiumShowsEveryTitleAndRunsNothingFromAnAnnouncement) {
  const std::string chromium = ChromiumPath();
  if (access(chromium.c_str(), X_OK) != 0)
    GTEST_SKIP() << "Chromium not found at " << chromium
                 << ": the page is not checked in a browser (tools/install-deps installs the Debian package "
                    "chromium; VORN_CHROMIUM names another binary)";

  WebBoard board;
  board.BoardTitle = "Staff <Notices>";
  board.Company = "Harbour & Mills";
  board.Today = 16050;
  board.Announcements = {
      Announcement("Summer party", "Bring a chair.\r\n"),
      Announcement("<script>document.body.setAttribute('data-owned','script')</script>",
                   "<script>document.body.setAttribute('data-owned','text')</script>\r\n"),
      Announcement("\"><img src=x onerror=\"document.body.setAttribute('data-owned','img')\">", "x\r\n"),
      Announcement("</h2><script>document.title='owned'</script><h2>", "</div></article><script>1</script>\r\n"),
      Announcement("Caf\x82 \x01 \xC9\xCD\xBB", "na\x8Bve\r\n"),
  };
  const std::vector<std::string> titles = {
      "Summer party",
      "<script>document.body.setAttribute('data-owned','script')</script>",
      "\"><img src=x onerror=\"document.body.setAttribute('data-owned','img')\">",
      "</h2><script>document.title='owned'</script><h2>",
      "Café ☺ ╔═╗",
  };

  testing::TempDir dir;
  PosixFileSystem files;
  ASSERT_EQ(WriteWebPages(files, dir.path(), RenderWebPages(board), "1").DosError, DosOk);
  const testing::CapturedRun run = testing::RunCaptured(
      chromium, HeadlessArguments(dir.File("profile"), "file://" + dir.File("index.html")), dir.path(), 90000);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  const testing::MarkupDocument dom = testing::ParseHtml(run.out);
  ASSERT_TRUE(dom) << run.out;
  EXPECT_EQ(TextsOf(Select(dom.get(), "//main/article/h2")), titles) << run.out;
  EXPECT_EQ(TextOf(One(Select(dom.get(), "//header/h1"))), "Staff <Notices>");
  EXPECT_EQ(TextOf(One(Select(dom.get(), "/html/head/title"))), "Staff <Notices> — Harbour & Mills");
  // Nothing ran and nothing became an element.
  EXPECT_EQ(AttributeOf(One(Select(dom.get(), "/html/body")), "data-owned"), "");
  EXPECT_TRUE(Select(dom.get(), "//script | //img").empty()) << run.out;
  EXPECT_EQ(TextsOf(Select(dom.get(), "//article[2]/div[@class='text']/p")),
            std::vector<std::string>{"<script>document.body.setAttribute('data-owned','text')</script>"});
}

}  // namespace
}  // namespace vorn
