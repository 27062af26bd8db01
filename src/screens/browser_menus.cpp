// The File and Help menus of the team browser: the table, its drawing and
// where keys and clicks find an item in it.
#include "screens/browser_menus.h"

#include <cstring>

#include "console/console.h"
#include "screens/dialog_parts.h"
#include "screens/screens.h"

namespace {

// A screen that only shows: it leaves no note.
template <void (*Screen)(Session&)>
std::string Shows(Session& s) {
  Screen(s);
  return {};
}

// The dialogs' results are not needed: they say what they did themselves.
std::string Open(Session& s) {
  LoadTeam(s);
  return {};
}
std::string Save(Session& s) {
  SaveTeam(s);
  return {};
}
std::string UndoHistory(Session& s) { return HistoryView(s); }
std::string About(Session&) {
  TitleScreen();
  return {};
}

// The editor's first items keep taking their letters' scan codes, as users
// have known them (End opens, Delete saves, Page Down quits); an item added
// since takes only its typed letter, so Shift+F2 does not open the history.
constexpr bool kScanCode = true;
constexpr MenuItem kFileItems[] = {
    // black  red   black             row  runs                   by scan code
    {"",      " O", "pen...",         3,   Open,                  kScanCode},
    {"",      " S", "ave...",         4,   Save,                  kScanCode},
    {" S",    "t",  "atistics",       5,   Shows<TeamComparison>, kScanCode},
    {"",      " U", "ndo history...", 6,   UndoHistory,           false},
    {"",      " Q", "uit",            8,   nullptr,               kScanCode},
};
constexpr MenuItem kHelpItems[] = {
    {"",      " A", "bout",           3,   About,                 kScanCode},
};
constexpr Menu kMenus[] = {
    // title        at  opened by       box at
    {" F", "ile ", 2, con::key::AltF, 2, kFileItems},
    {" H", "elp ", 9, con::key::AltH, 8, kHelpItems},
};

int Upper(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

int TitleWidth(const Menu& m) { return int(std::strlen(m.hot) + std::strlen(m.rest)); }

void Colours(int fg, int bg) {
  con::textcolor(fg);
  con::textbackground(bg);
}

void MenuLine(int x, int y, char left, char right) {
  con::gotoxy(x, y);
  Colours(0, 7);
  con::cputs(BoxLine(kMenuWidth, left, right));
}

void ItemLine(int x, const MenuItem& item, bool highlighted) {
  con::gotoxy(x, item.row);
  Colours(0, 7);
  con::cprintf(" \xB3");
  con::textbackground(highlighted ? 2 : 7);
  con::cprintf("%s", item.before);
  con::textcolor(4);
  con::cprintf("%s", item.hot);
  con::textcolor(0);
  const int left = kMenuWidth - 4 - int(std::strlen(item.before) + std::strlen(item.hot));
  con::cprintf("%-*s", left, item.rest);
  con::textbackground(7);
  con::cprintf("\xB3 ");
}

}  // namespace

char MenuItem::Letter() const { return char(Upper(hot[std::strlen(hot) - 1])); }

std::span<const Menu> Menus() { return kMenus; }

const Menu& MenuNumbered(int n) { return kMenus[n - 1]; }

const MenuItem* ItemForKey(const Menu& m, int code, bool scan) {
  for (const MenuItem& item : m.items)
    if (Upper(code) == item.Letter() && (!scan || item.by_scan_code)) return &item;
  return nullptr;
}

const MenuItem* ItemAt(const Menu& m, int x, int y) {
  if (x < m.box_x || x > m.box_x + kMenuWidth - 1) return nullptr;
  for (const MenuItem& item : m.items)
    if (item.row == y) return &item;
  return nullptr;
}

int MenuTitledAt(int x) {
  for (int n = 1; n <= int(Menus().size()); ++n) {
    const Menu& m = MenuNumbered(n);
    if (x >= m.title_x && x < m.title_x + TitleWidth(m)) return n;
  }
  return 0;
}

int MenuOpenedBy(int code) {
  for (int n = 1; n <= int(Menus().size()); ++n)
    if (MenuNumbered(n).open_key == code) return n;
  return 0;
}

// A blank before each title and after the last, then blanks to one past
// the row's end: the last lands on row 2's first cell, which the title line
// draws over on a full pass.
void DrawMenuBar(int open) {
  con::gotoxy(1, 1);
  Colours(0, 7);
  con::cprintf(" ");
  for (int n = 1; n <= int(Menus().size()); ++n) {
    const Menu& m = MenuNumbered(n);
    con::textbackground(n == open ? 2 : 7);
    con::textcolor(4);
    con::cprintf("%s", m.hot);
    con::textcolor(0);
    con::cprintf("%s", m.rest);
    con::textbackground(7);
    con::cprintf(" ");
  }
  // Blanks to column 80 and no further: one more would wrap onto row 2.
  con::cprintf("%*s", con::kCols + 1 - con::wherex(), "");
}

void DrawMenu(const Menu& m, int selected) {
  MenuLine(m.box_x, kMenuTop, box::TopLeft, box::TopRight);
  int row = kMenuTop + 1;
  for (size_t i = 0; i < m.items.size(); ++i) {
    for (; row < m.items[i].row; ++row) MenuLine(m.box_x, row, box::TeeLeft, box::TeeRight);
    ItemLine(m.box_x, m.items[i], selected == int(i) + 1);
    row = m.items[i].row + 1;
  }
  MenuLine(m.box_x, row, box::BottomLeft, box::BottomRight);
}
