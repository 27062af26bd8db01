// The team browser and main menu: one team's players with their ratings, a
// statistics panel over a selected range, moving players within the team,
// and the menus. This is its key loop; its drawing, input and menus have
// files of their own (team_browser_parts.h). The team block read here is
// written back when the browser ends, shows another team or opens a menu,
// so moved players are found in their new places.
#include <string>
#include <utility>

#include "console/console.h"
#include "gamedata/edits.h"
#include "gamedata/history.h"
#include "gamedata/storage.h"
#include "screens/browser_menus.h"
#include "screens/screens.h"
#include "screens/team_browser_parts.h"

namespace {

void Swap(Browser& b, int other) {
  if (b.moving) SwapPlayersInBlock(b.highlighted, other, b.data);
}


void BarArrow(Browser& b, int ch) {
  if (ch == con::key::Up) {
    if (b.highlighted > 1) {
      --b.highlighted;
      Swap(b, b.highlighted + 1);
    }
    if (b.highlighted < b.first_shown) --b.first_shown;
  } else if (ch == con::key::Down) {
    if (b.highlighted < kSlots) {
      ++b.highlighted;
      Swap(b, b.highlighted - 1);
    }
    if (b.highlighted > b.first_shown + kWindowRows - 1) ++b.first_shown;
  } else if (ch == con::key::Left) {
    WriteMoves(b);
    b.s.team = b.s.team == 1 ? kTeams : b.s.team - 1;
    b.full = true;
  } else if (ch == con::key::Right) {
    WriteMoves(b);
    b.s.team = b.s.team == kTeams ? 1 : b.s.team + 1;
    b.full = true;
  }
}

// With no menu open there is no count to keep the highlight within, so it
// falls to item 1: a menu opened after Escape closed the menus starts at
// its first item.
int ItemCount(const Browser& b) {
  return b.open_menu ? int(MenuNumbered(b.open_menu).items.size()) : 1;
}

void MenuArrow(Browser& b, int ch) {
  const int count = ItemCount(b), menus = int(Menus().size());
  if (ch == con::key::Up) {
    b.menu_item = b.menu_item <= 1 ? count : b.menu_item - 1;
  } else if (ch == con::key::Down) {
    b.menu_item = b.menu_item >= count ? 1 : b.menu_item + 1;
  } else if (ch == con::key::Left) {
    b.open_menu = b.open_menu == 1 ? menus : b.open_menu - 1;
    b.full = true;
  } else if (ch == con::key::Right) {
    b.open_menu = b.open_menu == menus ? 1 : b.open_menu + 1;
    b.full = true;
  }
}

// A hot letter of the open menu highlights its item and counts as Return.
int HotKey(Browser& b, BrowserKey k) {
  const Menu& m = MenuNumbered(b.open_menu);
  const MenuItem* item = ItemForKey(m, k.code, k.scan);
  if (!item) return k.code;
  b.menu_item = int(item - m.items.data()) + 1;
  return kReturn;
}

// Runs the highlighted item and closes the menus; Quit becomes Escape.
int RunItem(Browser& b) {
  const MenuItem& item = MenuNumbered(b.open_menu).items[size_t(b.menu_item - 1)];
  b.open_menu = 0;
  b.menu_item = 0;
  if (!item.run) return kEscape;
  b.note = item.run(b.s);
  b.full = true;
  return 0;
}

// Each step sees the key code as the steps before left it. Returns the
// code at the end: Return or Escape ends the run.
int HandleKey(Browser& b, BrowserKey k) {
  int ch = k.code;
  b.full = false;
  b.note.clear();
  if (b.open_menu == 0 && ch == ' ') b.moving ^= 1;
  if (b.open_menu == 0 && ch == '1') b.range_first = b.highlighted;
  if (b.open_menu == 0 && ch == '2') b.range_last = b.highlighted;
  if (b.open_menu == 0) BarArrow(b, ch);
  else MenuArrow(b, ch);
  if (int menu = MenuOpenedBy(ch)) {
    WriteMoves(b);
    b.open_menu = menu;
    b.full = true;
  }
  if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
  if (ch == kEscape && b.open_menu != 0) {
    b.open_menu = 0;
    b.full = true;
    return 0;
  }
  if (b.open_menu != 0) ch = HotKey(b, {ch, k.scan});
  if (ch == kReturn && b.open_menu != 0) ch = RunItem(b);
  if (ch == 'Q') ch = kEscape;
  if (b.open_menu == 0 && (ch == 'U' || ch == 'Y')) {
    // As a menu does, the undo writes the moves first: they are the last
    // change it takes back.
    WriteMoves(b);
    b.note = TakeBackLast(b.s, ch == 'U');
    b.full = true;
  }
  return ch;
}

// --- the pass loop ----------------------------------------------------------

void ClampItem(Browser& b) {
  const int count = ItemCount(b);
  if (b.menu_item > count) b.menu_item = count;
  if (b.menu_item < 1) b.menu_item = 1;
}

// One pass: draw what the last key changed, then wait for and handle a key.
int Pass(Browser& b) {
  con::setcursor(0);  // the menu items may have shown it
  ClampItem(b);
  if (b.full) {
    ClearScreen();
    FindTableShowingBanner();  // the run's first read is this one
    b.data = ReadTeamInto(b.s, b.s.team);  // the moves were written before
    b.read = b.data;
  }
  if (b.range_first > b.range_last) std::swap(b.range_first, b.range_last);
  const bool whole = b.open_menu == 0 || b.full;
  DrawMenuBar(b.open_menu);
  if (whole) DrawTitles(b);
  DrawStatus(b);
  DrawNote(b, whole);
  if (whole) DrawPlayersAndPanel(b);
  if (b.open_menu != 0) DrawMenu(MenuNumbered(b.open_menu), b.menu_item);
  return HandleKey(b, WaitKey(b));
}

}  // namespace

// The moves made so far go to the game file before the browser reads
// another team or opens a menu, as they do when it is left. Writing back an
// unmoved team would undo what another program changed in it meanwhile.
void WriteMoves(Browser& b) {
  if (b.data == b.read || b.s.read_only) return;
  RecordAs as("team browser moves");
  PutTeam(b.s.team, b.data);
  b.read = b.data;
}

BrowserExit TeamBrowser(Session& s) {
  Browser b{s};
  for (;;) {
    const int ch = Pass(b);
    if (ch == kReturn || ch == kEscape) {
      WriteMoves(b);
      s.player = PlayerNumber(s.team, b.highlighted);
      return ch == kReturn ? kEditPlayer : kQuit;
    }
  }
}
