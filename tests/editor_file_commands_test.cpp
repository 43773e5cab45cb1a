/*
 * Tests the text editor's file commands: F7 and Ctrl+K with a read key insert a file at the
 * cursor, F8 and Ctrl+K with a write key write the whole text out, and each first asks for a name
 * on the window's bottom row. Each run feeds RunEditor a scripted key string in which kSnap
 * records the screen, so tests can check rows at chosen moments. The fixture routes file access
 * through FaultyFiles over real POSIX files in a temporary directory, so opens, seeks, reads,
 * creates and writes can be made to fail. Inserted files are cleaned up first: a final end-of-file
 * mark goes, a word-processor document gives only its text, and UTF-8 or LF text becomes code page
 * 437 with CR LF.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/editor.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/faulty_files.h"
#include "platform/posix_files.h"
#include "support/editor_harness.h"
#include "support/temp_dir.h"

namespace vorn {
namespace {

using namespace vorn::testing;

// There is no closing CR LF, so an untouched run hands back kText + "\r\n": the editor closes the
// last paragraph itself.
const std::string kText = "first line\r\nsecond line\r\nthird line";

// Paragraphs "line 1" to "line 12": more than a window of nine rows.
std::string TwelveLines() {
  std::string text;
  // The separator goes before every line but the first, so the text has no trailing CR LF.
  for (int i = 1; i <= 12; ++i) text += (i > 1 ? "\r\nline " : "line ") + std::to_string(i);
  return text;
}

// ---- Prompts and the name entry ----

TEST(EditorFileCommandPrompts, CommandKeysAskForANameOnTheBottomRow) {
  struct Case {
    std::string keys;    // up to the moment the prompt waits
    std::string prompt;  // the bottom row then, in a window of 73 columns
    std::string narrowPrompt;  // in a window of 10 columns
  };
  // Ctrl+K followed by r, R, Ctrl+R (12h) or 2 asks for an input name. Followed by w, W, Ctrl+W
  // (17h) or 7, it asks for an output name.
  const Case cases[] = {
      {kF7, " Input file name:", " name:"},
      {kF8, " Output file name:", "  name:"},
      {kCtrlK + "r", " Input file name:", " name:"},
      {kCtrlK + "R", " Input file name:", " name:"},
      {kCtrlK + "\x12", " Input file name:", " name:"},
      {kCtrlK + "2", " Input file name:", " name:"},
      {kCtrlK + "w", " Output file name:", "  name:"},
      {kCtrlK + "W", " Output file name:", "  name:"},
      {kCtrlK + "\x17", " Output file name:", "  name:"},
      {kCtrlK + "7", " Output file name:", "  name:"},
  };
  for (const Case& c : cases) {
    for (int16_t right : {77, 14}) {
      SCOPED_TRACE(c.prompt + " right " + std::to_string(right));
      PacedConsole con;
      InstalledConsole installed(con);
      EditCall call;
      call.right = right;
      // Runs up to the waiting prompt, then snapshot 0, ESC, snapshot 1, and F10 to leave. Rows
      // are counted within the window, and row 8 is its bottom row.
      const EditOutcome out = RunEditor(con, kText, c.keys + kSnap + kEsc + kSnap + kF10, call);
      EXPECT_EQ(SnapshotRow(con, 0, call, 8), right == 77 ? c.prompt : c.narrowPrompt);
      EXPECT_EQ(SnapshotRow(con, 0, call, 7), "");
      EXPECT_EQ(SnapshotRow(con, 0, call, 0), "first line");
      // ESC cancels: the window is drawn again and the text is as it was.
      EXPECT_EQ(SnapshotRow(con, 1, call, 8), "");
      EXPECT_EQ(SnapshotRow(con, 1, call, 1), right == 77 ? "second line" : "second");
      EXPECT_EQ(out.text, kText + "\r\n");
      // Mode 0 means the text counts as unchanged after the cancelled command.
      EXPECT_EQ(out.mode, 0);
    }
  }
}

TEST(EditorFileCommandPrompts, NameEntryEchoesPrintableCharactersAndTakesBackspace) {
  PacedConsole con;
  InstalledConsole installed(con);
  EditCall call;
  // A key without a character is ignored (its scan code with it), and so are control characters.
  const std::string keys = kF7 + "ab" + kSnap + kBackspace + kSnap + kLeft + "c" + "\x01" + "d" + kSnap + kEsc + kF10;
  RunEditor(con, kText, keys, call);
  EXPECT_EQ(SnapshotRow(con, 0, call, 8), " Input file name:  ab");
  EXPECT_EQ(SnapshotRow(con, 1, call, 8), " Input file name:  a");
  EXPECT_EQ(SnapshotRow(con, 2, call, 8), " Input file name:  acd");
}

TEST(EditorFileCommandPrompts, NameEntryStaysInsideTheWindow) {
  PacedConsole con;
  InstalledConsole installed(con);
  EditCall call;
  call.right = 40;  // the name starts at column 24: seventeen of its characters show
  RunEditor(con, kText, kF7 + std::string(30, 'n') + kSnap + kEsc + kF10, call);
  // Screen row 18 from 0-based column 23 on: the 17 visible characters, then blanks to the end of
  // the 80-column row (23 + 17 + 40 = 80).
  EXPECT_EQ(con.Snapshots().at(0)[18].substr(23), std::string(17, 'n') + std::string(40, ' '));
}

TEST(EditorFileCommandPrompts, AbandonedCtrlKLeavesTheBottomRowsBlankUntilTheNextDrawing) {
  for (const std::string& second : {kLeft, std::string("q"), std::string("x"), kF10}) {
    // Labels the case by the last byte of the second key, since some keys are unprintable.
    SCOPED_TRACE(static_cast<int>(second.back()));
    PacedConsole con;
    InstalledConsole installed(con);
    EditCall call;
    const EditOutcome out =
        RunEditor(con, TwelveLines(), kCtrlK + kSnap + second + kSnap + kDown + kSnap + kF10, call);
    EXPECT_EQ(SnapshotRow(con, 0, call, 7), " ^K");
    EXPECT_EQ(SnapshotRow(con, 0, call, 8), "");
    EXPECT_EQ(SnapshotRow(con, 1, call, 7), "");
    EXPECT_EQ(SnapshotRow(con, 1, call, 8), "");
    EXPECT_EQ(SnapshotRow(con, 1, call, 0), "line 1");
    EXPECT_EQ(SnapshotRow(con, 2, call, 7), "line 8");
    EXPECT_EQ(SnapshotRow(con, 2, call, 8), "line 9");
    EXPECT_EQ(out.exitCode, 50);  // the key after Ctrl+K was taken by it, even F10
  }
}

// ---- Inserting and writing files ----

// A word-processor document: the 128-byte header led by 31h BEh with the text's end
// T at offset 14, the text, then formatting data.
std::string Document(const std::string& text, const std::string& formatting, int textEnd = -1) {
  // By default the text ends exactly where the formatting data begins.
  if (textEnd < 0) textEnd = 128 + static_cast<int>(text.size());
  std::string header(128, '\0');
  header[0] = '\x31';
  header[1] = '\xBE';
  // The end offset is stored low byte first. For "doc text " the end is 128 + 9 = 137, stored as
  // 89h 00h.
  header[14] = static_cast<char>(textEnd & 0xFF);
  header[15] = static_cast<char>(textEnd >> 8);
  return header + text + formatting;
}

// Real files in a temporary directory, reached through a file system that can be
// told to fail.
class EditorFileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saves the whole platform and routes file calls through files_. TearDown restores it, so no
    // later test sees this fixture's files or a replaced file system.
    saved_ = Env();
    Env().files = &files_;
  }
  void TearDown() override { Env() = saved_; }

  // Runs the editor on `text` in a fresh console.
  EditOutcome Edit(const std::string& text, const std::string& keys, EditCall call = {}) {
    PacedConsole con;
    InstalledConsole installed(con);
    EditOutcome out = RunEditor(con, text, keys, call);
    // This is the cursor column relative to the window's left edge, read after the editor returns.
    column_ = con.WhereX() - call.left;
    return out;
  }
  std::string Path(const std::string& name) const { return dir_.File(name); }
  // The keys that give a file name at the prompt.
  std::string Named(const std::string& name) const { return Path(name) + kEnter; }

  TempDir dir_;
  PosixFileSystem posix_;
  // posix_ is declared before files_, so it is built before files_ takes it as the file system to
  // wrap.
  FaultyFiles files_{posix_};
  int column_ = 0;  // the cursor's column in the window after the last run, 0 first

 private:
  Platform saved_;
};

TEST_F(EditorFileCommandsTest, F7InsertsTheFileAtTheCursorWhichStaysOnItsFirstByte) {
  WriteWholeFile(Path("ten.txt"), "0123456789");
  const EditOutcome out =
      Edit("abcdefghijklmnopqrst", kRight + kRight + kF7 + Named("ten.txt") + kSnap + kF10);
  EXPECT_EQ(out.text, "ab0123456789cdefghijklmnopqrst\r\n");
  EXPECT_EQ(out.text.size(), 32u);  // thirty bytes and the closing CR LF
  EXPECT_EQ(out.mode, 0);           // inserting a file does not count as a change
  EXPECT_EQ(out.exitCode, 50);
  // Two Right presses put the cursor at offset 2. Column 2 after the insert means the cursor is on
  // '0', the inserted file's first byte.
  EXPECT_EQ(column_, 2);
}

TEST_F(EditorFileCommandsTest, InsertedFilesAreCleanedUpOrRefused) {
  struct Case {
    const char* rule;
    std::string file;  // empty name: no such file
    std::string handedBack;
    int16_t capacity = 4000;
  };
  const std::string para = "para one\r\npara two\r\n";
  // With "abc" and capacity 10 the free room is 7. A 6-byte file goes in; a 7-byte one is refused.
  // In the last two document cases, an end of 127 lies inside the header, and an end of 139 lies
  // past the file's 138 bytes (128 + "text" + "FORMAT").
  const Case cases[] = {
      {"a plain file goes in as it is", "in\r\nfile ", "in\r\nfile abc\r\n"},
      {"a final end-of-file mark is dropped", "hello\x1a", "helloabc\r\n"},
      {"an end-of-file mark inside the file stays", "he\x1allo", "he\x1alloabc\r\n"},
      {"a file one byte smaller than the free room goes in", "123456", "123456abc\r\n", 10},
      {"a file as large as the free room is refused", "1234567", "abc\r\n", 10},
      {"a file larger than the free room is refused", std::string(5000, 'x'), "abc\r\n"},
      {"an empty file inserts nothing", "", "abc\r\n"},
      {"a document gives its text without header and formatting data", Document("doc text ", "FORMAT\x1a"),
       "doc text abc\r\n"},
      {"a document's text keeps its closing paragraph end", Document(para, std::string(200, '\x01')),
       "para one\r\npara two\r\nabc\r\n"},
      {"a document without formatting data gives its text", Document("only text ", ""), "only text abc\r\n"},
      {"a document with an empty text inserts nothing", Document("", "FORMAT"), "abc\r\n"},
      {"a document shorter than its header is refused", Document("", "").substr(0, 100), "abc\r\n"},
      {"a document whose text ends inside its header is refused", Document("text", "FORMAT", 127), "abc\r\n"},
      {"a document whose text ends past the file is refused", Document("text", "FORMAT", 128 + 11), "abc\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // Each case rewrites the file, so no case depends on another. The cursor starts at offset 0,
    // so inserted text lands before "abc".
    WriteWholeFile(Path("in.txt"), c.file);
    EditCall call;
    call.capacity = c.capacity;
    const EditOutcome out = Edit("abc", kF7 + Named("in.txt") + kF10, call);
    EXPECT_EQ(out.text, c.handedBack);
    EXPECT_EQ(out.exitCode, 50);
  }
}

TEST_F(EditorFileCommandsTest, InsertedUtf8AndLfFilesComeInAsCodePage437WithCrLf) {
  struct Case {
    const char* rule;
    std::string file;
    std::string handedBack;
    int16_t capacity = 4000;
  };
  // Fit is judged after conversion. With capacity 8 and "abc" the free room is 5: eight UTF-8
  // bytes become four code page 437 bytes and fit. "a\nb\nc" grows from 5 to 7 bytes with CR LF,
  // which equals the free room of 7 and is refused.
  const Case cases[] = {
      {"UTF-8 with LF line ends", "Boiler \xE2\x80\x93 Mon 9\xE2\x80\x93" "12 \xE2\x82\xAC\nCaf\xC3\xA9\n",
       "Boiler - Mon 9-12 EUR\r\nCaf\x82\r\nabc\r\n"},
      {"UTF-8 with a byte order mark and CR LF", "\xEF\xBB\xBF" "don\xE2\x80\x99t\r\n", "don't\r\nabc\r\n"},
      {"UTF-8 without a stand-in", "\xE4\xB8\xAD\xE6\x96\x87 ", "?? abc\r\n"},
      {"code page 437 with LF line ends", "Caf\x82\n\xC9\xCD\xBB\n", "Caf\x82\r\n\xC9\xCD\xBB\r\nabc\r\n"},
      {"code page 437 with CR LF stays as it is", "Caf\x82\r\n", "Caf\x82\r\nabc\r\n"},
      {"the converted text is what must fit: 8 bytes of UTF-8, 4 characters", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\x82\x82\x82\x82" "abc\r\n", 8},
      {"LF line ends made CR LF no longer fit", "a\nb\nc", "abc\r\n", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    WriteWholeFile(Path("in.txt"), c.file);
    EditCall call;
    call.capacity = c.capacity;
    EXPECT_EQ(Edit("abc", kF7 + Named("in.txt") + kF10, call).text, c.handedBack);
  }
}

TEST_F(EditorFileCommandsTest, InsertingNothingLeavesTheTextAsItWas) {
  WriteWholeFile(Path("in.txt"), "inserted");
  struct Case {
    const char* rule;
    std::string keys;
    FileCall failing = FileCall::Any;
  };
  const Case cases[] = {
      {"ESC at the name prompt", kF7 + "in.txt" + kEsc},
      {"an empty name", kF7 + kEnter},
      {"a file that does not exist", kF7 + Named("missing.txt")},
      {"a file that cannot be opened", kF7 + Named("in.txt"), FileCall::Open},
      {"a file whose size cannot be found", kF7 + Named("in.txt"), FileCall::Seek},
      {"a file that cannot be read", kF7 + Named("in.txt"), FileCall::Read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    files_.ClearFaults();
    // Makes only the named file call fail, so each failure case hits a different step of the
    // insert.
    if (c.failing != FileCall::Any) files_.FailCall(c.failing, 1, 5);
    const EditOutcome out = Edit("abc\r\ndef", kRight + c.keys + "x" + kF10);
    // The "x" typed after the attempt lands after 'a', which shows the cursor did not move and
    // nothing was inserted.
    EXPECT_EQ(out.text, "axbc\r\ndef\r\n");
  }
  EXPECT_EQ(files_.Calls(FileCall::Close), 2);  // the two files that did open were closed again
}

// Reads that deliver one byte less than asked for, as a failing disk might.
class ShortReads : public PosixFileSystem {
 public:
  uint16_t Read(uint16_t handle, void* buffer, size_t count, size_t& done) override {
    // The read always delivers one byte less than asked for. A zero-byte request passes zero
    // rather than wrapping below zero.
    return PosixFileSystem::Read(handle, buffer, count > 0 ? count - 1 : 0, done);
  }
};

TEST_F(EditorFileCommandsTest, AShortReadLeavesTheTextAsItWas) {
  ShortReads shortReads;
  // Replaces the fixture's file layer outright. TearDown puts the saved platform back before the
  // local shortReads is gone.
  Env().files = &shortReads;
  WriteWholeFile(Path("in.txt"), "inserted");
  EXPECT_EQ(Edit("abc", kF7 + Named("in.txt") + kF10).text, "abc\r\n");
}

TEST_F(EditorFileCommandsTest, F8WritesTheTextByteForByteOverAnExistingFile) {
  WriteWholeFile(Path("out.txt"), "an older and much longer content of the file");
  const std::string text = "first  \r\n\r\nsecond \r\n\r\n";
  const EditOutcome out = Edit(text, kF8 + Named("out.txt") + "x" + kF10);
  // The file keeps the trailing spaces and blank paragraphs exactly as given, and the older,
  // longer content leaves no tail behind. The handed-back text, by contrast, loses "second"'s
  // trailing space and the final empty paragraph.
  EXPECT_EQ(ReadWholeFile(Path("out.txt")), text);
  EXPECT_EQ(out.text, "xfirst  \r\n\r\nsecond\r\n");  // editing goes on after the command
}

TEST_F(EditorFileCommandsTest, CtrlKReadsAndWritesLikeF7AndF8) {
  WriteWholeFile(Path("in.txt"), "IN ");
  const EditOutcome out = Edit("abc", kCtrlK + "r" + Named("in.txt") + kCtrlK + "\x17" + Named("out.txt") + kF10);
  // The written file has no closing CR LF, while the handed-back text does.
  EXPECT_EQ(ReadWholeFile(Path("out.txt")), "IN abc");
  EXPECT_EQ(out.text, "IN abc\r\n");
}

TEST_F(EditorFileCommandsTest, CancelledOrFailedWritesLeaveNoFileAndEditingGoesOn) {
  // ESC at the prompt and an empty name both return to editing without ever calling Create.
  const EditOutcome cancelled = Edit("abc", kF8 + "out.txt" + kEsc + kF8 + kEnter + "x" + kF10);
  EXPECT_EQ(cancelled.text, "xabc\r\n");
  EXPECT_EQ(files_.Calls(FileCall::Create), 0);

  files_.FailCall(FileCall::Create, 1, 5);
  EXPECT_EQ(Edit("abc", kF8 + Named("out.txt") + "x" + kF10).text, "xabc\r\n");
  EXPECT_FALSE(posix_.Exists(Path("out.txt")));

  // A failed write still closes the file it created.
  files_.FailCall(FileCall::Write, 1, 29);
  EXPECT_EQ(Edit("abc", kF8 + Named("out.txt") + "x" + kF10).text, "xabc\r\n");
  EXPECT_EQ(files_.Calls(FileCall::Close), 1);
}

TEST_F(EditorFileCommandsTest, AReadOnlyViewInsertsAndWritesTheShownText) {
  WriteWholeFile(Path("in.txt"), "added ");
  EditCall view;
  view.mode = 4;
  // In view mode 4 both file commands still work on the shown text, but the typed "x" is not
  // taken. Mode comes back as 0.
  const EditOutcome out = Edit("shown", kF7 + Named("in.txt") + kF8 + Named("out.txt") + "x" + kF10, view);
  EXPECT_EQ(out.text, "added shown\r\n");
  EXPECT_EQ(out.mode, 0);
  EXPECT_EQ(ReadWholeFile(Path("out.txt")), "added shown");
}

TEST_F(EditorFileCommandsTest, AFileNameTakesNoMoreThan79Characters) {
  const std::string base = Path("");
  // The base path must stay under 70 characters, so that the 79-character limit cuts into the
  // typed n's and not into the directory part.
  ASSERT_LT(base.size(), 70u);
  const std::string typed = base + std::string(100, 'n');
  Edit("abc", kF8 + typed + kEnter + kF10);
  // Only the first 79 characters of the typed name are used as the file name.
  EXPECT_EQ(ReadWholeFile(typed.substr(0, 79)), "abc");
}

}  // namespace
}  // namespace vorn
