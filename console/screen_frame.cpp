#include "console/screen_frame.h"

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/env.h"

namespace vorn {
namespace {

// Code page 437 double-line box characters.
constexpr uint8_t kTopLeft = 0xC9, kHorizontal = 0xCD, kTopRight = 0xBB;
constexpr uint8_t kVertical = 0xBA, kBottomLeft = 0xC8, kBottomRight = 0xBC;

// The columns of the three boxes: the main program's, and the installer's.
constexpr int16_t kBoxLeft = 5, kBoxRight = 77;
constexpr int16_t kInstallerBoxLeft = 6, kInstallerBoxRight = 74;

constexpr char kVersionText[] = "v2.6";
constexpr char kApprovalNotice[] = "  Some announcements need approval.  ";

// Puts one cell in the current attribute; cells outside the screen are dropped.
// Frames and blanks are put cell by cell rather than written, so that one reaching
// the last column of the last row never scrolls the screen.
void PutGlyph(int column, int row, uint8_t glyph) {
  Con().PutCell(column, row, Cell{glyph, Con().Attribute()});
}

// One horizontal frame line: a corner, the line over the box's columns, a corner.
void PutFrameLine(int row, int left, int right, uint8_t leftCorner, uint8_t rightCorner) {
  PutGlyph(left - 1, row, leftCorner);
  for (int c = left; c <= right; ++c) PutGlyph(c, row, kHorizontal);
  PutGlyph(right + 1, row, rightCorner);
  Con().GotoXY(right + 2, row);
}

// The time of day as the heading shows it: 0:05am, 12:00pm, 1:07pm.
std::string ClockText(uint16_t hour, uint16_t minute) {
  std::string suffix = "am";
  if (hour > 11) {
    suffix = "pm";
    if (hour != 12) hour = static_cast<uint16_t>(hour - 12);
  }
  std::string text = std::to_string(hour) + ":";
  if (minute < 10) text += "0";
  return text + std::to_string(minute) + suffix;
}

// One heading line centred in inverse, with a blank on either side.
void WriteHeadingLine(int row, const std::string& line) {
  const int length = static_cast<int>(line.size());
  Con().GotoXY((79 - length) / 2, row);
  Con().Write(" " + line + " ");
}

}  // namespace

void WriteAt(int column, int row, std::string_view text) {
  Con().GotoXY(column, row);
  Con().Write(text);
}

void SetNormalColours(const ScreenStyle& style) { Con().SetColours(style.NormalColour, style.BackgroundColour); }

void SetInverseColours(const ScreenStyle& style) { Con().SetColours(style.BackgroundColour, style.NormalColour); }

void DrawFrame(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  PutFrameLine(top - 1, left, right, kTopLeft, kTopRight);
  for (int r = top; r <= bottom; ++r) {
    PutGlyph(left - 1, r, kVertical);
    PutGlyph(right + 1, r, kVertical);
  }
  PutFrameLine(bottom + 1, left, right, kBottomLeft, kBottomRight);
}

void ClearArea(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  if (bottom < top || right < left) return;
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) PutGlyph(c, r, ' ');
  Con().GotoXY(right + 1, bottom);
}

int16_t BoxLeft(const ScreenStyle& style) { return style.InstallerLayout ? kInstallerBoxLeft : kBoxLeft; }
int16_t BoxRight(const ScreenStyle& style) { return style.InstallerLayout ? kInstallerBoxRight : kBoxRight; }

void DrawHeading(const ScreenStyle& style, const HeadingText& heading) {
  SetInverseColours(style);
  WriteHeadingLine(3, heading.Lines[0]);
  WriteHeadingLine(4, heading.Lines[1]);
  SetNormalColours(style);
  Con().GotoXY(7, 2);
  Con().Write(kVersionText);

  // The clock is read now; the date is the one fixed at start-up.
  const ClockReading now = Con().Now();
  Con().GotoXY(60, 2);
  if (heading.ClockOnly) {
    Con().Write(ClockText(now.hour, now.minute));
    return;
  }
  Con().Write(ClockText(now.hour, now.minute) + " " + std::to_string(heading.Month) + "/" +
              std::to_string(heading.Day) + "/" + std::to_string(heading.Year % 100));

  if (heading.ApprovalNeeded) {
    SetInverseColours(style);
    Con().GotoXY(21, 2);
    Con().Write(kApprovalNotice);
    SetNormalColours(style);
  }
}

void DrawStandardScreen(const ScreenStyle& style) {
  Con().UseFullScreen();
  SetNormalColours(style);
  Con().ClearScreen();
  DrawFrame(2, BoxLeft(style), 7, BoxRight(style));
  DrawFrame(10, BoxLeft(style), 18, BoxRight(style));
  DrawFrame(21, BoxLeft(style), 24, BoxRight(style));
}

void ClearHeadingBox(const ScreenStyle& style) { ClearArea(2, BoxLeft(style), 7, BoxRight(style)); }
void ClearWorkBox(const ScreenStyle& style) { ClearArea(10, BoxLeft(style), 18, BoxRight(style)); }
void ClearHelpBox(const ScreenStyle& style) { ClearArea(21, BoxLeft(style), 24, BoxRight(style)); }

void ShowPassingNotice(const ScreenStyle& style, std::string_view text, int milliseconds) {
  Console& con = Con();
  const int column = con.WhereX(), row = con.WhereY();
  const int left = BoxLeft(style), width = BoxRight(style) - left + 1;
  std::vector<Cell> saved;
  for (int r = 21; r <= 24; ++r)
    for (int c = left; c < left + width; ++c) saved.push_back(con.CellAt(c, r));
  ClearHelpBox(style);
  WriteAt(10, 23, text);
  con.Delay(milliseconds);
  for (size_t i = 0; i < saved.size(); ++i)
    con.PutCell(left + static_cast<int>(i) % width, 21 + static_cast<int>(i) / width, saved[i]);
  con.GotoXY(column, row);
}

}  // namespace vorn
