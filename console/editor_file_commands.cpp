#include "console/editor_file_commands.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/utf8_to_cp437.h"

namespace vorn {
namespace {

constexpr uint8_t kEndOfFileMark = 0x1A;
constexpr int kLargestInsert = 65535;
constexpr int kDocumentHeaderSize = 128;

// Shows a prompt at column left + 1 of the bottom row and reads the name after it.
void AskForFileName(EditorSession& s, const std::string& prompt, std::string& name) {
  BlankBottomRows(s);
  PutEditorText(s, s.left + 1, s.bottom, prompt);
  Con().GotoXY(s.left + 1 + static_cast<int>(prompt.size()), s.bottom);
  ReadFileName(s, name);
}

// Cleans up a file's bytes for the text: a word-processor document (first bytes
// 31h BEh) gives only its text, a final DOS end-of-file mark is dropped. Returns
// false for a document too damaged to find its text in.
//
// A document has a 128-byte header; the 16-bit little-endian value T at offset 14
// is the file offset just past the document's text, where its formatting data
// begins. The text is therefore offsets 128 to T - 1, and the byte at T - 1 is
// kept: it is the text's last byte, usually the LF of its closing paragraph end,
// and dropping it would leave a lone CR that swallows the next byte of the text.
bool CleanUpInsertedBytes(const std::vector<uint8_t>& bytes, size_t& from, size_t& count) {
  from = 0;
  count = bytes.size();
  if (bytes.size() >= 2 && bytes[0] == 0x31 && bytes[1] == 0xBE) {
    if (bytes.size() < kDocumentHeaderSize) return false;
    const size_t textEnd = bytes[14] | (static_cast<size_t>(bytes[15]) << 8);
    if (textEnd < kDocumentHeaderSize || textEnd > bytes.size()) return false;
    from = kDocumentHeaderSize;
    count = textEnd - kDocumentHeaderSize;
  } else if (!bytes.empty() && bytes.back() == kEndOfFileMark) {
    count = bytes.size() - 1;
  }
  return true;
}

// Reads the whole file into `bytes`. Fails for a file that cannot be opened, is
// larger than any text could take, or cannot be read completely.
bool ReadFileForInsert(const std::string& name, std::vector<uint8_t>& bytes) {
  FileSystem& files = Files();
  if (name.size() > kFileNameRoom) return false;
  uint16_t handle = 0;
  if (files.Open(name, kOpenReadDenyNone, handle) != DosOk || handle == 0) return false;
  int64_t size = 0;
  bool ok = files.Seek(handle, 2, 0, size) == DosOk && size >= 0 && size <= kLargestInsert;
  int64_t start = 0;
  if (ok) ok = files.Seek(handle, 0, 0, start) == DosOk;
  if (ok && size > 0) {
    bytes.resize(static_cast<size_t>(size));
    size_t done = 0;
    ok = files.Read(handle, bytes.data(), bytes.size(), done) == DosOk && done == bytes.size();
  }
  (void)files.Close(handle);  // a failure to close changes nothing here
  return ok;
}

// The notice of a refused name, on the window's bottom row until it has been read.
void ShowRefusal(EditorSession& s) {
  BlankBottomRows(s);
  PutEditorText(s, s.left + 1, s.bottom, kStoreFileNotice);
  Con().Delay(kStoreFileNoticeMilliseconds);
}

}  // namespace

void ReadFileName(EditorSession& s, std::string& name) {
  name.clear();
  const int row = Con().WhereY();
  int column = Con().WhereX();
  for (;;) {
    const uint8_t k = Con().ReadKeyPress().Char;
    if (k == 0) {
      // A key without a character is not part of a name.
    } else if (k >= 0x20 && k <= 0x7E) {
      if (static_cast<int>(name.size()) < kFileNameRoom) {
        name.push_back(static_cast<char>(k));
        PutEditorCell(s, column, row, k);
        Con().GotoXY(++column, row);
      }
    } else if (k == key::Backspace) {
      if (!name.empty()) {
        name.pop_back();
        Con().GotoXY(--column, row);
        PutEditorCell(s, column, row, ' ');
        Con().GotoXY(column, row);
      }
    } else if (k == key::Enter) {
      return;
    } else if (k == key::Esc) {
      name.clear();
      return;
    }
  }
}

void InsertFileIntoText(EditorSession& s) {
  std::string name;
  AskForFileName(s, s.width < 20 ? "name:  " : "Input file name:  ", name);
  std::vector<uint8_t> bytes;
  size_t from = 0, count = 0;
  // The file is read whole before the text is touched, so a failed or short read,
  // or a damaged document, leaves the text exactly as it was. A UTF-8 file comes in
  // as code page 437 and LF line ends as CR LF; the result goes in only when it is
  // smaller than the text's free room.
  if (!name.empty() && ReadFileForInsert(name, bytes) && CleanUpInsertedBytes(bytes, from, count)) {
    const std::string inserted =
        TextToCp437(std::string_view(reinterpret_cast<const char*>(bytes.data()) + from, count));
    const int size = static_cast<int>(inserted.size());
    if (size > 0 && size < s.capacity - s.length) {
      std::memmove(&s.text[s.pos + size], &s.text[s.pos], static_cast<size_t>(s.length - s.pos + 1));
      std::memcpy(&s.text[s.pos], inserted.data(), inserted.size());
      s.length += size;
    }
  }
  BlankBottomRows(s);
  DrawWindow(s);
}

void WriteTextToFile(EditorSession& s) {
  std::string name;
  AskForFileName(s, s.width < 20 ? " name:  " : "Output file name:  ", name);
  if (!name.empty() && s.refuseWrite && s.refuseWrite(name)) {
    // Nothing of the store is opened for writing.
    ShowRefusal(s);
  } else if (!name.empty() && name.size() <= kFileNameRoom) {
    FileSystem& files = Files();
    uint16_t handle = 0;
    if (files.Create(name, handle) == DosOk && handle != 0) {
      size_t done = 0;
      (void)files.Write(handle, &s.text[1], static_cast<size_t>(s.length), done);
      (void)files.Close(handle);  // closed after a failed write as well, so no handle is left open
    }
  }
  BlankBottomRows(s);
  DrawWindow(s);
}

void RunCtrlKCommand(EditorSession& s) {
  BlankBottomRows(s);
  PutEditorText(s, s.left + 1, s.bottom - 1, "^K");
  const uint8_t k = Con().ReadKeyPress().Char;
  if (k == 0) {
    // A key without a character abandons the command.
  } else if ((k & 0x1F) == 0x12) {
    InsertFileIntoText(s);
    return;
  } else if ((k & 0x1F) == 0x17) {
    WriteTextToFile(s);
    return;
  }
  // Abandoned: the two bottom rows stay blank until the window is next drawn.
  PutEditorText(s, s.left + 1, s.bottom - 1, "  ");
}

}  // namespace vorn
