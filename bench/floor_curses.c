/* The floor of a full-screen start on this machine: a plain ncursesw program that
 * draws a screen like the board's main menu (three framed boxes, a heading, seven
 * menu lines, the help lines, normal colours light grey on blue) and waits for a
 * key. Any key ends it. */
#include <curses.h>
#include <locale.h>

static void Frame(int top, int bottom) {
  mvhline(top, 4, ACS_HLINE, 73);
  mvhline(bottom, 4, ACS_HLINE, 73);
  mvvline(top, 4, ACS_VLINE, bottom - top);
  mvvline(top, 76, ACS_VLINE, bottom - top);
  mvaddch(top, 4, ACS_ULCORNER);
  mvaddch(top, 76, ACS_URCORNER);
  mvaddch(bottom, 4, ACS_LLCORNER);
  mvaddch(bottom, 76, ACS_LRCORNER);
}

int main(void) {
  static const char* const items[] = {
      "V  to View announcements",        "B  to Browse through the titles",    "A  to Add an announcement",
      "C  to Change an announcement",    "R  to Remove an announcement",       "M  to Manage the announcement file",
      "Q  to Quit and return to DOS"};
  setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  if (has_colors()) {
    start_color();
    assume_default_colors(COLOR_WHITE, COLOR_BLUE);
  }
  Frame(1, 6);
  Frame(9, 17);
  Frame(20, 23);
  mvaddstr(2, 30, "THE DAILY BOARD");
  mvaddstr(4, 25, "Brackwell announcement board");
  mvaddstr(9, 36, " Main Menu ");
  for (int i = 0; i < 7; ++i) {
    if (i == 0) attron(A_REVERSE);
    mvaddstr(10 + i, 20, items[i]);
    if (i == 0) attroff(A_REVERSE);
  }
  mvaddstr(20, 19, "Watch this window for help and instructions.");
  mvaddstr(22, 9, "Use the arrow keys to highlight a menu item, then press ENTER");
  mvaddstr(23, 9, "Or press the first letter of the line to select a menu item.");
  refresh();
  getch();
  endwin();
  return 0;
}
