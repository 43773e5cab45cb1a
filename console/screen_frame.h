// The standard screen: three double-framed boxes, the colours and the heading.
#pragma once
#include <cstdint>
#include <string_view>

namespace vorn {

// Writes text at a place of the screen, in the current colours.
void WriteAt(int column, int row, std::string_view text);
void SetNormalColours();   // NormalColour on BackgroundColour
void SetInverseColours();  // BackgroundColour on NormalColour
void DrawFrame(int16_t top, int16_t left, int16_t bottom, int16_t right);
void ClearArea(int16_t top, int16_t left, int16_t bottom, int16_t right);
void DrawHeading();
void DrawStandardScreen();
// The boxes span columns 5 to 77 in the main program and 6 to 74 when
// Desk.InstallerLayout is set; the installer's heading then shows its own two lines
// and only the time of day.
int16_t BoxLeft();
int16_t BoxRight();
void ClearHeadingBox();  // rows 2-7
void ClearWorkBox();     // rows 10-18
void ClearHelpBox();     // rows 21-24
// A notice at column 10, row 23 of the help box, in the current colours, for
// `milliseconds`; then the help box shows again what it showed before, and the
// cursor stands where it stood.
void ShowPassingNotice(std::string_view text, int milliseconds);

}  // namespace vorn
