// The photo picker: the photo table as a list with a highlight; Return
// makes the highlighted row the player's photo number.
#include <deque>

#include "console/console.h"
#include "gamedata/photos.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/row_clicks.h"
#include "screens/screens.h"

namespace {

constexpr int kFirst = 1, kLast = 71;  // row 0 means no photo: not offered
constexpr int kLines = 20;             // list lines, screen rows 2..21
constexpr int kFirstLine = 2;
constexpr int kWheelStep = 3;          // rows per turn of the wheel

void Blanks(int y) {
  con::gotoxy(1, y);
  con::textbackground(con::kLightGrey);
  con::cprintf("%80s", "");
}

void Draw(int select, int p) {
  con::textcolor(con::kWhite);
  Blanks(1);
  for (int i = 0; i < kLines; ++i) {
    con::gotoxy(1, kFirstLine + i);
    con::textbackground(p + i == select ? con::kBlue : con::kLightGrey);
    con::cprintf("%-80s", photo[p + i]);
  }
  Blanks(22);
  con::gotoxy(1, 23);
  con::textbackground(con::kRed);
  con::cprintf("%-80s",
               " Arrow keys select photo for player, RETURN selects, Esc quits ");
}

// The keys a mouse event stands for, handled one at a time like typed ones:
// a click steps the highlight to its row (KeysToRow), a turn of the wheel
// is Up or Down by kWheelStep rows.
std::deque<int> ClickKeys(const con::Mouse& m, con::Mouse::Kind kind, int select, int p) {
  if (kind == con::Mouse::WheelUp || kind == con::Mouse::WheelDown)
    return std::deque<int>(kWheelStep, kind == con::Mouse::WheelUp ? con::key::Up : con::key::Down);
  if ((kind != con::Mouse::Press && kind != con::Mouse::DoubleClick) || m.button != 1) return {};
  if (m.y < kFirstLine || m.y >= kFirstLine + kLines || m.x < 1 || m.x > 80) return {};
  return KeysToRow(p + m.y - kFirstLine, select, kind);
}

int NextKey(std::deque<int>& clicked, con::Clicks& clicks, int select, int p) {
  while (clicked.empty()) {
    const con::Event e = con::getevent();
    if (!e.is_mouse) return e.key;
    clicked = ClickKeys(e.mouse, clicks.Kind(e.mouse), select, p);
  }
  const int ch = clicked.front();
  clicked.pop_front();
  return ch;
}

}  // namespace

void PickPhoto(Session& s) {
  con::setcursor(0);
  ClearScreen();
  int select = kFirst, p = kFirst;
  int ch = 0;
  std::deque<int> clicked;
  con::Clicks clicks;
  do {
    Draw(select, p);
    ch = NextKey(clicked, clicks, select, p);
    if (ch == con::key::Up) {
      if (select > kFirst) --select;
      if (select < p) --p;
    } else if (ch == con::key::Down) {
      if (select < kLast) ++select;
      if (select > p + kLines - 1) ++p;
    }
  } while (ch != con::key::Enter && ch != con::key::Esc);
  con::setcursor(2);
  if (ch == con::key::Enter) {
    s.record.photo_number = int16_t(select);
    WritePlayer(s);
  }
}
