#include "console/menu.h"

#include <algorithm>
#include <string>

#include "console/screen_frame.h"
#include "platform/console.h"
#include "platform/env.h"

namespace vorn {
namespace {

constexpr size_t kMenuTextLength = 40;
constexpr int kTitleRow = 10;

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The menu as it runs: a copy of the definition, cut to what a menu holds.
struct MenuState {
  const ScreenStyle* style = nullptr;
  MenuDefinition menu;
  int count = 0;
  int column = 0;  // where every line starts
  int highlighted = 1;
  int previous = 1;
};

// Rewrites only the two lines concerned: the one left in normal colours, the new one
// in inverse.
void RedrawHighlight(const MenuState& m) {
  SetNormalColours(*m.style);
  WriteAt(m.column, kTitleRow + m.previous, m.menu.Items[static_cast<size_t>(m.previous - 1)]);
  SetInverseColours(*m.style);
  WriteAt(m.column, kTitleRow + m.highlighted, m.menu.Items[static_cast<size_t>(m.highlighted - 1)]);
  SetNormalColours(*m.style);
}

void MoveHighlight(MenuState& m, int line) {
  m.previous = m.highlighted;
  m.highlighted = line;
  RedrawHighlight(m);
}

}  // namespace

void RunMenu(const ScreenStyle& style, const MenuDefinition& menu, int16_t& result) {
  MenuState m;
  m.style = &style;
  m.menu = menu;
  m.count = std::clamp<int>(menu.Count, 0, static_cast<int>(m.menu.Items.size()));
  if (m.menu.Title.size() > kMenuTextLength) m.menu.Title.resize(kMenuTextLength);
  size_t widest = 0;
  for (int i = 0; i < m.count; ++i) {
    std::string& line = m.menu.Items[static_cast<size_t>(i)];
    if (line.size() > kMenuTextLength) line.resize(kMenuTextLength);
    widest = std::max(widest, line.size());
  }

  WriteAt(40 - static_cast<int>(m.menu.Title.size() / 2), kTitleRow, m.menu.Title);
  m.column = 40 - static_cast<int>(widest / 2);
  WriteAt(m.column - 9, kTitleRow + 1, "Press:");
  for (int i = 1; i <= m.count; ++i) WriteAt(m.column, kTitleRow + i, m.menu.Items[static_cast<size_t>(i - 1)]);
  if (m.count > 0) RedrawHighlight(m);

  int chosen = -1;
  while (chosen == -1) {
    Con().GotoXY(m.column, m.count + kTitleRow + 1);
    const KeyPress pressed = Con().ReadKeyPress();
    const uint8_t k = pressed.Char;
    if (k == 0) {
      if (pressed.Is(scan::Up) && m.highlighted > 1) MoveHighlight(m, m.highlighted - 1);
      if (pressed.Is(scan::Down) && m.highlighted < m.count) MoveHighlight(m, m.highlighted + 1);
      continue;
    }
    if (k == key::Esc) {
      chosen = 0;
      continue;
    }
    if (k == key::Enter) {
      chosen = m.count > 0 ? m.highlighted : 0;
      continue;
    }
    // A line's first character chooses it at once, in either case; of lines that
    // share it, the last one wins.
    const char c = UpperCase(static_cast<char>(k));
    for (int i = 1; i <= m.count; ++i) {
      const std::string& line = m.menu.Items[static_cast<size_t>(i - 1)];
      if (!line.empty() && UpperCase(line[0]) == c) {
        chosen = i;
        MoveHighlight(m, i);
      }
    }
  }
  SetNormalColours(style);
  result = static_cast<int16_t>(chosen);
}

}  // namespace vorn
