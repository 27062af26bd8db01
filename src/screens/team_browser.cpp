// The team browser and main menu: one team's players with their ratings, a
// statistics panel over a selected range, moving players within the team,
// and the File and Help menus. The team block read here is written back
// when the browser ends, shows another team or opens a menu, so moved
// players are found in their new places.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>

#include "console/console.h"
#include "gamedata/edits.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/dialog_parts.h"
#include "screens/screens.h"
#include "teamfile/teamfile.h"
#include "gamedata/history.h"

namespace {

constexpr int kReturn = 13, kEscape = 27;
constexpr int kFileMenu = 1, kHelpMenu = 2, kMaxMenu = 2;
// Items per menu. With no menu open there is no count to keep the highlight
// within, so it falls to item 1: a menu opened after Escape closed the menus
// starts at its first item.
constexpr int kMOptions[3] = {1, 5, 1};
constexpr int kQuitItem = 5;
constexpr int kWindowRows = 7;
constexpr int kFirstRow = 17;  // screen row of the window's first player
// Where the menus stand: the titles on row 1 (first and last column), the
// boxes (left column, 20 wide, from row 2) and their item rows.
constexpr int kFileTitle[2] = {2, 7}, kHelpTitle[2] = {9, 14};
constexpr int kFileMenuX = 2, kHelpMenuX = 8, kMenuWidth = 20;
constexpr int kFileItemRows[5] = {3, 4, 5, 6, 8}, kHelpItemRow = 3;
constexpr int kFileMenuBottom = 9, kHelpMenuBottom = 4;
constexpr const char* kHotLetters[3] = {"", "OSTUQ", "A"};  // by menu

const char* const kHeader =
    " Name                Bat Bwl Fld Run BatAv BwlAv H AR/S Bat/Bwl WK? Type       ";
const char* const kMovingHint =
    "   Moving player : Arrow keys move player to new location, RETURN when done   ";
const char* const kBrowseHint[2] = {
    " Arrow keys browse team, '1' and '2' select range of players, Q or Esc to Quit ",
    "     SPACEBAR to move a player, RETURN to edit a player, Q or Esc to Quit      ",
};

struct Browser {
  Session& s;        // the team browsed, the player left for the editor
  TeamBlock data{};  // the team as shown, with the moves made
  TeamBlock read{};  // the block as read: only moves make it worth writing
  int highlighted = 1;                  // the highlighted slot, 1..16
  int first_shown = 1;                  // the slot on the window's first row
  int range_first = 1, range_last = 16;  // the range the panel sums up
  int moving = 0;                       // the highlighted player is being moved
  int open_menu = 0, menu_item = 1;     // kFileMenu or kHelpMenu, 0 for none
  int hint = 0;                         // which browse hint the status line shows
  std::string note{};                   // what the last undo or redo did
  bool note_shown = false;
  uint16_t idle_polls = 0;              // wrapping
  bool full = true;
  std::deque<int> clicked{};  // keys a click stands for, not yet handled
  con::Clicks clicks{};
  bool quit_pressed = false;  // the button went down on Quit and is still down
};

// Unsigned 16-bit, as the panel's divisions expect.
struct Sums {
  uint16_t bat_rating = 0, bowl_rating = 0, field_rating = 0, run_rating = 0;
  uint16_t bat_average = 0, bowl_average = 0;
};

void Colours(int fg, int bg) {
  con::textcolor(fg);
  con::textbackground(bg);
}

// --- menu bar, titles, status line ---------------------------------------

void MenuTitle(const char* hot, const char* rest, bool open) {
  con::textbackground(open ? 2 : 7);
  con::textcolor(4);
  con::cprintf("%s", hot);
  con::textcolor(0);
  con::cprintf("%s", rest);
}

void DrawMenuBar(const Browser& b) {
  con::gotoxy(1, 1);
  Colours(0, 7);
  con::cprintf(" ");
  MenuTitle(" F", "ile ", b.open_menu == kFileMenu);
  con::textbackground(7);
  con::cprintf(" ");
  MenuTitle(" H", "elp ", b.open_menu == kHelpMenu);
  con::textbackground(7);
  con::cprintf("%66s", "");
}

void DrawTitles(const Browser& b) {
  con::gotoxy(1, 2);
  Colours(15, 0);
  con::cputs("Statistics for ");
  {
    con::Glyphs names;
    con::cputs(b.s.titles[b.s.team].name);
  }
  con::cputs("\r\n");
  con::textcolor(14);
  con::cprintf("Players Selected: %d     \r\n", b.range_last - b.range_first + 1);
  con::gotoxy(1, 16);
  Colours(14, 1);
  con::cprintf("%s", kHeader);
}

void DrawStatus(const Browser& b) {
  con::gotoxy(1, 24);
  Colours(14, 1);
  con::cprintf("%s", b.moving ? kMovingHint : kBrowseHint[b.hint]);
}

// The session's notice on the bottom row, cut to the row: its file names
// come escaped, and any byte is shown as its glyph.
void DrawNotice(const Browser& b) {
  if (b.s.notice.empty()) return;
  con::gotoxy(1, 25);
  Colours(con::kLightRed, con::kBlack);
  con::Glyphs text;
  con::cprintf("%-79.79s", b.s.notice.c_str());
}

// The note of an undo or redo on the bottom row, until the next key; the
// session's notice there again once it goes.
void DrawNote(Browser& b, bool whole) {
  if (!b.note.empty() || b.note_shown) {
    ShowNote(1, 25, 79, b.note);
    b.note_shown = !b.note.empty();
    if (b.note_shown) return;
    whole = true;
  }
  if (whole) DrawNotice(b);
}

// --- player rows and statistics panel ------------------------------------

void DrawRow(const PlayerRecord& p, int row) {
  con::gotoxy(1, row);
  {
    con::Glyphs names;
    con::cprintf(" %-20s ", p.name);
  }
  con::cprintf("%2d  %2d  %2d  %2d  ", BatShown(p.bat_skill).whole, BowlShown(p.bowl_skill).whole,
               FieldShown(p.field_skill).whole, RunShown(p.run_skill).whole);
  con::cprintf("%3.1f      ", ShownAverage(p.bat_average_low, p.bat_average_high));
  con::gotoxy(44, row);
  con::cprintf("%3.1f     ", ShownAverage(p.bowl_average_low, p.bowl_average_high));
  con::gotoxy(50, row);
  con::cprintf("%s%s%s%s%s      ", (p.flags & kLeftHanded) ? "L " : "R ",
               (p.flags & kAllRounder) ? "AR   " : "Spec ", (p.flags & kBatsman) ? "Batsman " : "Bowler  ",
               (p.flags & kKeeper) ? "(K) " : "    ",
               BowlerTypeName(p.bowler_type, BowlerTypeText::Browser));
}

// The last rule that applies wins; backgrounds 15 and 14 show as light grey
// and brown.
int RowColour(const Browser& b, int p) {
  int bg = 15;
  if (p >= b.range_first && p <= b.range_last) bg = 14;
  if (p == b.highlighted) bg = b.moving ? 3 : 2;
  return bg;
}

void Add(Sums& s, const PlayerRecord& p) {
  s.bat_rating = uint16_t(s.bat_rating + Rating(BatShown(p.bat_skill)));
  s.bowl_rating = uint16_t(s.bowl_rating + Rating(BowlShown(p.bowl_skill)));
  s.field_rating = uint16_t(s.field_rating + Rating(FieldShown(p.field_skill)));
  s.run_rating = uint16_t(s.run_rating + Rating(RunShown(p.run_skill)));
  s.bat_average = uint16_t(s.bat_average + AverageTenths(p.bat_average_low, p.bat_average_high));
  s.bowl_average = uint16_t(s.bowl_average + AverageTenths(p.bowl_average_low, p.bowl_average_high));
}

// Every player is unpacked and counted; only those in the window are drawn.
Sums DrawPlayers(const Browser& b) {
  Sums s;
  for (int p = 1; p <= kSlots; ++p) {
    PlayerRecord pl = PlayerInBlock(p, b.data);
    pl.name[20] = 0;
    if (p >= b.first_shown && p < b.first_shown + kWindowRows) {
      Colours(0, RowColour(b, p));
      DrawRow(pl, p - b.first_shown + kFirstRow);
    }
    if (p >= b.range_first && p <= b.range_last) Add(s, pl);
  }
  return s;
}

// The total and mean lines under a branch; `indent` carries the branch
// line of the block when more follows below.
void TotalAndMean(int x, int y, const char* indent, uint16_t sum, unsigned n) {
  con::gotoxy(x, y);
  con::cprintf("%s\xC3\xC4\xC4\xC4 total : %d    \r\n", indent, int(sum / 10u));
  con::gotoxy(x, y + 1);
  con::cprintf("%s\xC0\xC4\xC4\xC4 mean  : %d    \r\n", indent, int(sum / (n * 10u)));
}

void SkillAndAverage(int x, int colour, const char* title, uint16_t rating, uint16_t average,
                     unsigned n) {
  Colours(colour, 0);
  con::gotoxy(x, 4);
  con::cprintf("%s\r\n", title);
  con::gotoxy(x, 5);
  con::cprintf("  \xC3\xC4\xC4\xC4\xC4 skill\r\n");
  TotalAndMean(x, 6, "  \xB3       ", rating, n);
  con::gotoxy(x, 8);
  con::cprintf("  \xC0\xC4\xC4\xC4\xC4 average\r\n");
  TotalAndMean(x, 9, "          ", average, n);
}

void SkillOnly(int x, int colour, const char* title, uint16_t rating, unsigned n) {
  Colours(colour, 0);
  con::gotoxy(x, 11);
  con::cprintf("%s\r\n", title);
  con::gotoxy(x, 12);
  con::cprintf("  \xC0\xC4\xC4\xC4\xC4 skill\r\n");
  TotalAndMean(x, 13, "          ", rating, n);
}

void DrawPanel(const Browser& b, const Sums& s) {
  const unsigned n = unsigned(b.range_last - b.range_first + 1);
  SkillAndAverage(1, 12, "Batting", s.bat_rating, s.bat_average, n);
  SkillAndAverage(40, 9, "Bowling", s.bowl_rating, s.bowl_average, n);
  SkillOnly(1, 10, "Fielding", s.field_rating, n);
  SkillOnly(40, 11, "Running", s.run_rating, n);
}

// --- pull-down menus -------------------------------------------------------

struct Item {
  const char* before;  // black, ahead of the hot part
  const char* hot;     // red
  const char* rest;    // black
};

const Item kFileItems[5] = {{"", " O", "pen...        "},
                            {"", " S", "ave...        "},
                            {" S", "t", "atistics     "},
                            {"", " U", "ndo history..."},
                            {"", " Q", "uit           "}};
const Item kHelpItems[1] = {{"", " A", "bout          "}};

void MenuLine(int x, int y, char left, char right) {
  con::gotoxy(x, y);
  Colours(0, 7);
  con::cputs(BoxLine(20, left, right));
}

void ItemLine(int x, int y, const Item& item, bool highlighted) {
  con::gotoxy(x, y);
  Colours(0, 7);
  con::cprintf(" \xB3");
  con::textbackground(highlighted ? 2 : 7);
  con::cprintf("%s", item.before);
  con::textcolor(4);
  con::cprintf("%s", item.hot);
  con::textcolor(0);
  con::cprintf("%s", item.rest);
  con::textbackground(7);
  con::cprintf("\xB3 ");
}

void DrawFileMenu(int selected) {
  const int x = kFileMenuX;
  MenuLine(x, 2, box::TopLeft, box::TopRight);
  for (int i = 0; i < 4; ++i) ItemLine(x, kFileItemRows[i], kFileItems[i], selected == i + 1);
  MenuLine(x, 7, box::TeeLeft, box::TeeRight);
  ItemLine(x, kFileItemRows[4], kFileItems[4], selected == 5);
  MenuLine(x, kFileMenuBottom, box::BottomLeft, box::BottomRight);
}

void DrawHelpMenu(int selected) {
  const int x = kHelpMenuX;
  MenuLine(x, 2, box::TopLeft, box::TopRight);
  ItemLine(x, kHelpItemRow, kHelpItems[0], selected == 1);
  MenuLine(x, kHelpMenuBottom, box::BottomLeft, box::BottomRight);
}

// --- keys ------------------------------------------------------------------

// Keys are single codes: the 0 of an extended key is not accepted, and its
// scan code is taken like the character with the same code.
bool Accepted(const Browser& b, int ch) {
  switch (ch) {
    case con::key::Up: case con::key::Down: case con::key::Left: case con::key::Right:
    case con::key::AltF: case con::key::AltH:
    case ' ': case '1': case '2': case kReturn: case kEscape: case 'Q': case 'q':
    case 'U': case 'u': case 'Y': case 'y':
      return true;
    case 'O': case 'o': case 'S': case 's': case 'T': case 't':
      return b.open_menu == kFileMenu;
    case 'A': case 'a':
      return b.open_menu == kHelpMenu;
    default:
      return false;
  }
}

// Terminals that send Alt+letter with the eighth bit set (xterm's default)
// give the letter's Latin-1 twin, which arrives as its code page 437 byte:
// Alt+F as "æ" (0x91), Alt+Shift+F as "Æ" (0x92), Alt+H as "è" (0x8A). The
// browser takes no text, so these are its Alt keys.
int EightBitAlt(int ch) {
  switch (ch) {
    case 0x91: case 0x92: return con::key::AltF;
    case 0x8A: return con::key::AltH;
    default: return ch;
  }
}

// --- the mouse ---------------------------------------------------------------
// A click does what keys do: it is turned into the keys that would do it,
// and those are handled one at a time like typed ones.

bool Within(const con::Mouse& m, int x1, int x2, int y1, int y2) {
  return m.x >= x1 && m.x <= x2 && m.y >= y1 && m.y <= y2;
}

// The hot letter of the open menu's item at the click, 0 for none.
int ItemAt(const Browser& b, const con::Mouse& m) {
  if (b.open_menu == kFileMenu) {
    for (int i = 0; i < 5; ++i)
      if (Within(m, kFileMenuX, kFileMenuX + kMenuWidth - 1, kFileItemRows[i], kFileItemRows[i]))
        return kHotLetters[kFileMenu][i];
  } else if (b.open_menu == kHelpMenu && Within(m, kHelpMenuX, kHelpMenuX + kMenuWidth - 1, kHelpItemRow, kHelpItemRow)) {
    return kHotLetters[kHelpMenu][0];
  }
  return 0;
}

bool InOpenMenu(const Browser& b, const con::Mouse& m) {
  if (b.open_menu == kFileMenu) return Within(m, kFileMenuX, kFileMenuX + kMenuWidth - 1, 2, kFileMenuBottom);
  return Within(m, kHelpMenuX, kHelpMenuX + kMenuWidth - 1, 2, kHelpMenuBottom);
}

// The bar steps to a clicked row one player at a time, as Up and Down
// would take it (in move mode carrying its player along); a double click on
// the bar's row is Return.
std::deque<int> RowClick(const Browser& b, const con::Mouse& m, con::Mouse::Kind kind) {
  if (!Within(m, 1, 79, kFirstRow, kFirstRow + kWindowRows - 1)) return {};
  const int target = b.first_shown + m.y - kFirstRow;
  if (kind == con::Mouse::DoubleClick && target == b.highlighted) return {kReturn};
  return std::deque<int>(size_t(std::abs(target - b.highlighted)), target < b.highlighted ? con::key::Up : con::key::Down);
}

// Quit acts on the button's release: ended on the press, the editor would
// turn the mouse off before the release, whose report would reach the shell.
bool OnQuit(const Browser& b, const con::Mouse& m) {
  return b.open_menu == kFileMenu && ItemAt(b, m) == kHotLetters[kFileMenu][kQuitItem - 1];
}

std::deque<int> ClickKeys(Browser& b, const con::Mouse& m) {
  const con::Mouse::Kind kind = b.clicks.Kind(m);
  const bool quit_pressed = std::exchange(b.quit_pressed, false);
  if (kind == con::Mouse::Release && m.button <= 1 && quit_pressed && OnQuit(b, m))
    return {kHotLetters[kFileMenu][kQuitItem - 1]};
  if ((kind == con::Mouse::Press || kind == con::Mouse::DoubleClick) && m.button == 1 && OnQuit(b, m)) {
    b.quit_pressed = true;
    return {};
  }
  if (kind == con::Mouse::WheelUp) return {con::key::Up};
  if (kind == con::Mouse::WheelDown) return {con::key::Down};
  if ((kind != con::Mouse::Press && kind != con::Mouse::DoubleClick) || m.button != 1) return {};
  if (Within(m, kFileTitle[0], kFileTitle[1], 1, 1)) return {con::key::AltF};
  if (Within(m, kHelpTitle[0], kHelpTitle[1], 1, 1)) return {con::key::AltH};
  if (b.open_menu == 0) return RowClick(b, m, kind);
  if (int hot = ItemAt(b, m)) return {hot};
  if (InOpenMenu(b, m)) return {};
  return {kEscape};
}

// The idle hint flips each time the 16-bit poll counter wraps; the console
// sleeps through the polls up to the next wrap instead of spinning.
int WaitKey(Browser& b) {
  for (;;) {
    if (!b.clicked.empty()) {
      const int ch = b.clicked.front();
      b.clicked.pop_front();
      return ch;
    }
    while (!con::eventwaiting()) {
      const long to_wrap = 65536L - b.idle_polls;
      const long passed = con::idle(to_wrap);
      b.idle_polls = uint16_t(b.idle_polls + passed);
      if (passed == to_wrap) {
        b.hint ^= 1;
        DrawStatus(b);
      }
    }
    const con::Event e = con::getevent();
    if (e.is_mouse) {
      b.clicked = ClickKeys(b, e.mouse);
      continue;
    }
    int ch = EightBitAlt(e.key);
    if (Accepted(b, ch)) return ch;
  }
}

void Swap(Browser& b, int other) {
  if (b.moving) SwapPlayersInBlock(b.highlighted, other, b.data);
}

// The moves made so far go to the game file before the browser reads
// another team or opens a menu, as they do when it is left. Writing back an
// unmoved team would undo what another program changed in it meanwhile.
void WriteMoves(Browser& b) {
  if (b.data == b.read || b.s.read_only) return;
  RecordAs as("team browser moves");
  PutTeam(b.s.team, b.data);
  b.read = b.data;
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

void MenuArrow(Browser& b, int ch) {
  const int count = kMOptions[b.open_menu];
  if (ch == con::key::Up) {
    b.menu_item = b.menu_item <= 1 ? count : b.menu_item - 1;
  } else if (ch == con::key::Down) {
    b.menu_item = b.menu_item >= count ? 1 : b.menu_item + 1;
  } else if (ch == con::key::Left) {
    b.open_menu = b.open_menu == 1 ? kMaxMenu : b.open_menu - 1;
    b.full = true;
  } else if (ch == con::key::Right) {
    b.open_menu = b.open_menu == kMaxMenu ? 1 : b.open_menu + 1;
    b.full = true;
  }
}

// A hot letter of the open menu highlights its item and counts as Return.
int HotKey(Browser& b, int ch) {
  const char* hot = kHotLetters[b.open_menu];
  for (int i = 0; hot[i]; ++i) {
    if (ch == hot[i]) {
      b.menu_item = i + 1;
      return kReturn;
    }
  }
  return ch;
}

// Runs the highlighted item and closes the menus; Quit becomes Escape.
int RunItem(Browser& b) {
  const int menu = b.open_menu, item = b.menu_item;
  b.open_menu = 0;
  b.menu_item = 0;
  if (menu == kFileMenu && item == kQuitItem) return kEscape;
  if (menu == kHelpMenu) TitleScreen();
  else if (item == 1) LoadTeam(b.s);
  else if (item == 2) SaveTeam(b.s);
  else if (item == 4) b.note = HistoryView(b.s);
  else TeamComparison(b.s);
  b.full = true;
  return 0;
}

// Each step sees the key code as the steps before left it. Returns the
// code at the end: Return or Escape ends the run.
int HandleKey(Browser& b, int ch) {
  b.full = false;
  b.note.clear();
  if (b.open_menu == 0 && ch == ' ') b.moving ^= 1;
  if (b.open_menu == 0 && ch == '1') b.range_first = b.highlighted;
  if (b.open_menu == 0 && ch == '2') b.range_last = b.highlighted;
  if (b.open_menu == 0) BarArrow(b, ch);
  else MenuArrow(b, ch);
  if (ch == con::key::AltF || ch == con::key::AltH) {
    WriteMoves(b);
    b.open_menu = ch == con::key::AltF ? kFileMenu : kHelpMenu;
    b.full = true;
  }
  if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
  if (ch == kEscape && b.open_menu != 0) {
    b.open_menu = 0;
    b.full = true;
    return 0;
  }
  ch = HotKey(b, ch);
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
  const int count = kMOptions[b.open_menu];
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
  DrawMenuBar(b);
  if (whole) DrawTitles(b);
  DrawStatus(b);
  DrawNote(b, whole);
  if (whole) DrawPanel(b, DrawPlayers(b));
  if (b.open_menu == kFileMenu) DrawFileMenu(b.menu_item);
  if (b.open_menu == kHelpMenu) DrawHelpMenu(b.menu_item);
  return HandleKey(b, WaitKey(b));
}

}  // namespace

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
