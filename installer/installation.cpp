#include "installer/installation.h"

#include <algorithm>
#include <cctype>

#include "console/field_entry.h"
#include "console/screen_frame.h"
#include "distribution.h"
#include "installer/index_conversion.h"
#include "platform/console.h"
#include "platform/dos_errors.h"
#include "platform/env.h"
#include "platform/files.h"
#include "platform/host.h"
#include "store/file_layer.h"

namespace vorn {
namespace {

// The two programs; the installation stops before anything is asked when either
// cannot be read beside the installer.
const std::vector<std::string> kProgramFiles{"vornbrd", "vornset"};

constexpr size_t kMaxTargetLength = 48;
constexpr int kCopyBlock = 32768;

bool IsRoot(const std::string& target) { return target == "/"; }

std::string JoinPath(const std::string& directory, const std::string& name) {
  return IsRoot(directory) ? "/" + name : directory + "/" + name;
}

void ClearBoxes(const ScreenStyle& style) {
  ClearWorkBox(style);
  ClearHelpBox(style);
}

// The work box moves up one line: its top line goes, a blank one comes in at the bottom.
void ScrollWorkBox(const ScreenStyle& style) {
  for (int row = 10; row < 18; ++row)
    for (int column = BoxLeft(style); column <= BoxRight(style); ++column)
      Con().PutCell(column, row, Con().CellAt(column, row + 1));
  ClearArea(18, BoxLeft(style), 18, BoxRight(style));
}

// Whether a program file of the distribution opens for reading.
uint16_t CheckReadable(const std::string& path) {
  uint16_t handle = 0;
  const uint16_t code = OpenShared(Files(), handle, path, kOpenReadDenyNone);
  if (code != DosOk) return code;
  (void)CloseFile(Files(), handle);
  return DosOk;
}

// Copies a file into place: first under a passing name beside the target, which
// then takes the target's place in one rename. A program that is running from the
// target keeps running, a failure leaves the old file whole, and a file copied onto
// itself stays as it was. Gives 0 or the DOS error that stopped the copy.
uint16_t CopyIntoPlace(const std::string& from, const std::string& to) {
  const std::string passing = to + ".new";
  FileSystem& files = Files();
  uint16_t in = 0, out = 0;
  uint16_t error = OpenShared(files, in, from, kOpenReadDenyNone);
  if (error != DosOk) return error;
  error = CreateFile(files, out, passing);
  if (error != DosOk) {
    (void)CloseFile(files, in);
    return error;
  }
  std::string block(kCopyBlock, '\0');
  for (;;) {
    uint16_t done = 0;
    if ((error = ReadBlock(files, in, block.data(), kCopyBlock, done)) != DosOk || done == 0) break;
    if ((error = WriteBlock(files, out, block.data(), done)) != DosOk) break;
  }
  if (error == DosOk) error = FlushFile(files, out);
  (void)CloseFile(files, in);
  (void)CloseFile(files, out);
  if (error == DosOk && files.Executable(from)) error = files.MakeExecutable(passing);
  if (error == DosOk) error = ReplaceFile(files, passing, to);
  if (error != DosOk) (void)DeleteFile(files, passing);
  return error;
}

// A text single-quoted for the shell: a ' in it is written as '\''.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Makes the target directory and any missing directory above it.
uint16_t MakeDirectories(const std::string& target) {
  uint16_t error = DosOk;
  for (size_t slash = target.find('/', 1);; slash = target.find('/', slash + 1)) {
    const std::string level = target.substr(0, slash);
    if (!Files().Exists(level)) error = Files().MakeDirectory(level);
    if (slash == std::string::npos) break;
  }
  return error;
}

// Step: the drive prompt. False when the user gave up.
bool AskDrive(const ScreenStyle& style, char& drive) {
  for (;;) {
    ClearBoxes(style);
    WriteAt(10, 22, "Please enter the drive and subdirectory path to install");
    WriteAt(10, 23, "The Vornwire software into.");
    std::string answer = "H";
    WriteAt(10, 12, "Server Drive:  ");
    WriteAt(10, 13, "Subdirectory:  ");
    int16_t result = 0;
    EditField(12, 25, 1, answer, result, style);
    if (result == ResultQuit || answer.empty()) return false;
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(answer[0])));
    if (drive >= 'A' && drive <= 'Z') return true;
  }
}

// Step: the directory prompt. False when the user gave up.
bool AskTarget(const ScreenStyle& style, char drive, std::string& target) {
  for (;;) {
    target = DefaultTarget(drive);
    WriteAt(25, 13, std::string(50, ' '));
    int16_t result = 0;
    EditField(13, 25, static_cast<int16_t>(kMaxTargetLength), target, result, style);
    if (result == ResultQuit) return false;
    if (NormaliseTarget(target)) return true;
  }
}

}  // namespace

const std::vector<std::string>& DistributionFiles() {
  // The distribution of old had nine names: two read-first notes, the two programs,
  // two manuals, two word-processor macro files and the notes on the new version.
  // What exists here are the two programs and the documents; the notes and macro
  // files have no counterpart and are left out. A name that is found neither beside
  // the installer nor in its installed tree is reported as not found and the others
  // are copied. Names are at most 14 characters, so that each ends before the column
  // of the copy's outcome.
  static const std::vector<std::string> files{
      "vornbrd",      "vornset",      "user-guide.md",  "installer.md",
      "news-sheet.md", "text-file.md", "admin-guide.md", "sharing.md",
  };
  return files;
}

std::string DistributionSource(const std::string& sourceDirectory, const std::string& name) {
  const std::string beside = sourceDirectory + name;
  if (Files().Exists(beside)) return beside;
  const bool program = std::find(kProgramFiles.begin(), kProgramFiles.end(), name) != kProgramFiles.end();
  const std::string placed =
      sourceDirectory + (program ? VORN_PROGRAMS_FROM_INSTALLER : VORN_DOCUMENTS_FROM_INSTALLER) + name;
  return Files().Exists(placed) ? placed : beside;
}

std::string StartupScript(const std::string& target) {
  // The directory goes into the script single-quoted, so that no character of it
  // means anything to the shell. An argument not given is left out, as the old
  // batch file's empty parameters were, so that the board starts with its menu.
  // The board is told to keep its store in the target directory, whatever the
  // caller's environment or the program's built-in default says.
  return "#!/bin/sh\nVORNBRD_DIR=" + ShellQuoted(target) + "\nexport VORNBRD_DIR\nexec " +
         ShellQuoted(JoinPath(target, "vornbrd")) + " ${1:+\"$1\"} ${2:+\"$2\"}\n";
}

std::string SourceDirectory(const std::string& programPath) {
  const size_t slash = programPath.rfind('/');
  return slash == std::string::npos ? std::string() : programPath.substr(0, slash + 1);
}

bool NormaliseTarget(std::string& target) {
  if (target.size() > 1 && target.back() == '/') target.pop_back();
  if (target.empty() || target[0] != '/') return false;
  for (const char c : target)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

std::string DefaultTarget(char drive) {
  return "/mnt/" + std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(drive)))) + "/vornbrd";
}

std::string InstallPath(const Installation& installation, const std::string& name) {
  return JoinPath(installation.Target, name);
}

HeadingText InstallerHeading() {
  HeadingText heading;
  heading.Lines[0] = "THE VORNWIRE";
  heading.Lines[1] = "Software Installation Program";
  heading.ClockOnly = true;
  return heading;
}

int RunInstaller() {
  const std::string source = SourceDirectory(TheHost().ExecutablePath());
  Installation installation;
  const ScreenStyle& style = installation.Style;
  installation.Style.BackgroundColour = Con().ColourDisplay() ? 1 : 0;
  DrawStandardScreen(style);
  DrawHeading(style, InstallerHeading());

  for (const std::string& program : kProgramFiles) {
    const uint16_t error = CheckReadable(DistributionSource(source, program));
    if (error == DosOk) continue;
    ClearHelpBox(style);
    WriteAt(10, 22, "The program file " + program + " cannot be read (DOS error " + std::to_string(error) + ").");
    WriteAt(10, 23, "Nothing has been installed.");
    Con().Delay(3000);
    return error;
  }

  char drive = 'H';
  if (!AskDrive(style, drive)) return 0;
  std::string target;
  if (!AskTarget(style, drive, target)) return 0;
  installation.Target = target;
  // A store found there keeps its group and modes when its index is converted.
  Files().ShareNewFiles(InstallPath(installation, "VORNMSG."), InstallPath(installation, "VORNMSG.NDX"));

  ClearBoxes(style);
  if (!IsRoot(target)) WriteAt(10, 22, "Creating Subdirectory " + target);
  uint16_t existing = 0;
  if (OpenShared(Files(), existing, InstallPath(installation, "vornbrd"), kOpenReadDenyNone) == DosOk) {
    (void)CloseFile(Files(), existing);
    WriteAt(10, 23, "Program Exists, Program & Documentation Files will be updated.");
  } else if (!IsRoot(target)) {
    const uint16_t error = MakeDirectories(target);
    if (error != DosOk) WriteAt(10, 23, "The directory could not be made (DOS error " + std::to_string(error) + ").");
  }
  Con().Delay(3000);

  ClearHelpBox(style);
  WriteAt(22, 22, "Copying Files to " + target);
  const std::vector<std::string>& files = DistributionFiles();
  for (size_t k = 1; k <= files.size(); ++k) {
    if (k > 9) ScrollWorkBox(style);
    const int row = k <= 9 ? 9 + static_cast<int>(k) : 18;
    const std::string& name = files[k - 1];
    WriteAt(10, row, name);
    const std::string from = DistributionSource(source, name);
    if (CheckReadable(from) != DosOk) {
      WriteAt(25, row, "File not found");
      continue;
    }
    const uint16_t error = CopyIntoPlace(from, InstallPath(installation, name));
    WriteAt(25, row, error == DosOk ? "copied" : "not copied (DOS error " + std::to_string(error) + ")");
  }
  Con().Delay(3000);

  ClearBoxes(style);
  const std::string scriptPath = InstallPath(installation, kStartupScriptName);
  WriteAt(22, 22, "Creating batch file " + scriptPath);
  Con().GotoXY(7, 23);
  uint16_t script = 0;
  if (const uint16_t error = CreateFile(Files(), script, scriptPath); error != DosOk)
    FatalDosError(error, "creating " + scriptPath);
  const std::string bytes = StartupScript(target);
  if (const uint16_t error = WriteBlock(Files(), script, bytes.data(), static_cast<uint16_t>(bytes.size()));
      error != DosOk)
    FatalDosError(error, "writing " + scriptPath);
  if (const uint16_t error = CloseFile(Files(), script); error != DosOk) FatalDosError(error, "closing " + scriptPath);
  if (const uint16_t error = Files().MakeExecutable(scriptPath); error != DosOk)
    FatalDosError(error, "making " + scriptPath + " executable");
  Con().Delay(3000);

  ConvertEarlierIndex(installation);

  ClearBoxes(style);
  WriteAt(22, 22, "Installation finished");
  Con().Delay(3000);
  return 0;
}

}  // namespace vorn
