// The team browser's keys and clicks: which key codes it accepts in its
// state, and the clicks turned into the keys that would do the same.
#include <deque>
#include <utility>

#include "console/console.h"
#include "screens/browser_menus.h"
#include "screens/row_clicks.h"
#include "screens/team_browser_parts.h"

namespace {

const Menu* OpenMenu(const Browser& b) { return b.open_menu ? &MenuNumbered(b.open_menu) : nullptr; }

// Keys are single codes: the 0 of an extended key is not accepted, and its
// scan code is taken like the character with the same code; only a menu
// item tells a scan code from its typed letter.
bool Accepted(const Browser& b, BrowserKey k) {
  switch (k.code) {
    case con::key::Up: case con::key::Down: case con::key::Left: case con::key::Right:
    case ' ': case '1': case '2': case kReturn: case kEscape: case 'Q': case 'q':
    case 'U': case 'u': case 'Y': case 'y':
      return true;
    default:
      return MenuOpenedBy(k.code) || (OpenMenu(b) && ItemForKey(*OpenMenu(b), k.code, k.scan));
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

// The open menu's item at the click, nullptr for none.
const MenuItem* ClickedItem(const Browser& b, const con::Mouse& m) {
  return OpenMenu(b) ? ItemAt(*OpenMenu(b), m.x, m.y) : nullptr;
}

bool InOpenMenu(const Browser& b, const con::Mouse& m) {
  const Menu& menu = *OpenMenu(b);
  return Within(m, menu.box_x, menu.box_x + kMenuWidth - 1, kMenuTop, menu.Bottom());
}

// The bar steps to a clicked row one player at a time, as Up and Down
// would take it (in move mode carrying its player along).
std::deque<int> RowClick(const Browser& b, const con::Mouse& m, con::Mouse::Kind kind) {
  if (!Within(m, 1, 79, kFirstRow, kFirstRow + kWindowRows - 1)) return {};
  return KeysToRow(b.first_shown + m.y - kFirstRow, b.highlighted, kind);
}

// Quit acts on the button's release: ended on the press, the editor would
// turn the mouse off before the release, whose report would reach the shell.
bool OnQuit(const Browser& b, const con::Mouse& m) {
  const MenuItem* item = ClickedItem(b, m);
  return item && !item->run;
}

std::deque<int> ClickKeys(Browser& b, const con::Mouse& m) {
  const con::Mouse::Kind kind = b.clicks.Kind(m);
  const bool quit_pressed = std::exchange(b.quit_pressed, false);
  if (kind == con::Mouse::Release && m.button <= 1 && quit_pressed && OnQuit(b, m))
    return {ClickedItem(b, m)->Letter()};
  if ((kind == con::Mouse::Press || kind == con::Mouse::DoubleClick) && m.button == 1 && OnQuit(b, m)) {
    b.quit_pressed = true;
    return {};
  }
  if (kind == con::Mouse::WheelUp) return {con::key::Up};
  if (kind == con::Mouse::WheelDown) return {con::key::Down};
  if ((kind != con::Mouse::Press && kind != con::Mouse::DoubleClick) || m.button != 1) return {};
  if (m.y == 1) {
    if (int menu = MenuTitledAt(m.x)) return {MenuNumbered(menu).open_key};
  }
  if (b.open_menu == 0) return RowClick(b, m, kind);
  if (const MenuItem* item = ClickedItem(b, m)) return {item->Letter()};
  if (InOpenMenu(b, m)) return {};
  return {kEscape};
}

}  // namespace

// The idle hint flips each time the 16-bit poll counter wraps; the console
// sleeps through the polls up to the next wrap instead of spinning. Asked
// to write (the page's Download), the moves go to the file at once.
BrowserKey WaitKey(Browser& b) {
  for (;;) {
    if (!b.clicked.empty()) {
      const int ch = b.clicked.front();
      b.clicked.pop_front();
      return {ch, false};
    }
    while (!con::eventwaiting()) {
      if (con::writerequested()) WriteMoves(b);
      const long to_wrap = 65536L - b.idle_polls;
      const long passed = con::idle(to_wrap);
      b.idle_polls = uint16_t(b.idle_polls + passed);
      if (passed == to_wrap) {
        b.hint ^= 1;
        DrawStatus(b);
      }
    }
    const con::Event e = con::getevent();
    const bool scan = std::exchange(b.after_zero, !e.is_mouse && e.key == 0);
    if (e.is_mouse) {
      b.clicked = ClickKeys(b, e.mouse);
      continue;
    }
    const BrowserKey k{EightBitAlt(e.key), scan};
    if (Accepted(b, k)) return k;
  }
}
