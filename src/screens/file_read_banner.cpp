// The banner over the first search of the game file, which can take a
// moment on a slow disk. Only the editor shows it: the command line's
// commands draw nothing.
#include "console/console.h"
#include "gamedata/locator.h"
#include "screens/screens.h"

void FindTableShowingBanner() {
  if (TableFound()) return;
  con::clrscr();
  con::textcolor(0);
  con::textbackground(15);
  con::setcursor(0);
  con::gotoxy(1, 1);
  con::cputs("PLEASE WAIT [FILE READ]");
  PlayerTableOffset();
}
