#include "console/screen_frame.h"
// Not built yet: an empty stand-in so that every program links while this unit is written.
namespace vorn {
void SetNormalColours() {}
void SetInverseColours() {}
void DrawFrame(int16_t, int16_t, int16_t, int16_t) {}
void ClearArea(int16_t, int16_t, int16_t, int16_t) {}
void DrawHeading() {}
void DrawStandardScreen() {}
void ClearHeadingBox() {}
void ClearWorkBox() {}
void ClearHelpBox() {}
}  // namespace vorn
