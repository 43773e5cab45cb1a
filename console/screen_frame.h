// The standard screen: three double-framed boxes, the colours and the heading.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn {

// How the screens look: the two colours (inverse text swaps them), and which
// program's layout the boxes follow.
struct ScreenStyle {
  uint8_t NormalColour = 7;
  uint8_t BackgroundColour = 1;  // 0 on a display without colours
  bool InstallerLayout = false;  // the boxes span columns 6 to 74 instead of 5 to 77
};

// What the heading box shows: two centred lines, and the date (month/day/two-digit
// year) beside the clock, or only the clock when `ClockOnly`.
struct HeadingText {
  std::string Lines[2];
  uint16_t Month = 0, Day = 0, Year = 0;
  bool ClockOnly = false;
  bool ApprovalNeeded = false;  // the notice that announcements wait for approval
};

// Writes text at a place of the screen, in the current colours.
void WriteAt(int column, int row, std::string_view text);
void SetNormalColours(const ScreenStyle& style);   // NormalColour on BackgroundColour
void SetInverseColours(const ScreenStyle& style);  // BackgroundColour on NormalColour
void DrawFrame(int16_t top, int16_t left, int16_t bottom, int16_t right);
void ClearArea(int16_t top, int16_t left, int16_t bottom, int16_t right);
void DrawHeading(const ScreenStyle& style, const HeadingText& heading);
void DrawStandardScreen(const ScreenStyle& style);
int16_t BoxLeft(const ScreenStyle& style);
int16_t BoxRight(const ScreenStyle& style);
void ClearHeadingBox(const ScreenStyle& style);  // rows 2-7
void ClearWorkBox(const ScreenStyle& style);     // rows 10-18
void ClearHelpBox(const ScreenStyle& style);     // rows 21-24
// A notice at column 10, row 23 of the help box, in the current colours, for
// `milliseconds`; then the help box shows again what it showed before, and the
// cursor stands where it stood.
void ShowPassingNotice(const ScreenStyle& style, std::string_view text, int milliseconds);

}  // namespace vorn
