// The installer: copies the distribution into a directory, creates the directory
// when needed, writes the start-up script there, and converts or removes the
// index file of an earlier version found there.
#pragma once
#include <string>
#include <vector>

#include "console/screen_frame.h"

namespace vorn {

// The distribution, in the order it is copied; names as they stand beside the
// installer and as they are written into the target directory.
const std::vector<std::string>& DistributionFiles();

// Where a file of the distribution is taken from: beside the installer (in a build
// and in a distribution directory made by an earlier installation), else where an
// installed tree keeps it (the programs' directory or the documents' directory, as
// seen from the installer's). `sourceDirectory` is SourceDirectory's answer.
std::string DistributionSource(const std::string& sourceDirectory, const std::string& name);

// The start-up script that login scripts call, and its exact bytes for a target
// directory: it starts the board program of that directory with the keyword and
// the number it was given, leaving out those it was not given.
inline constexpr char kStartupScriptName[] = "vornbrd.sh";
std::string StartupScript(const std::string& target);

// The directory of the installer's own program file, with its trailing '/', or
// empty when the path names no directory (files are then taken from the current one).
std::string SourceDirectory(const std::string& programPath);

// A target directory as typed, made ready for use: a trailing '/' dropped (the root
// stays "/"). False when it is no absolute path or holds a control character.
bool NormaliseTarget(std::string& target);

// The default target for a drive letter: where such a drive is mounted.
std::string DefaultTarget(char drive);

// What the installation works with: its screen's style and the directory it
// installs into (without a trailing '/').
struct Installation {
  ScreenStyle Style{7, 1, true};
  std::string Target;
};

// A file of the target directory.
std::string InstallPath(const Installation& installation, const std::string& name);

// The installer's heading: its two lines and the time of day.
HeadingText InstallerHeading();

// The whole installation run on the console; gives the program's exit code.
int RunInstaller();

}  // namespace vorn
