/*
 * Positions the save and load dialogs' box lines, messages and input field on the console; only
 * the input field sets the cursor shape and background, and text colours stay set afterwards.
 */
#include "teamfile/dialog.h"

#include "console/console.h"

std::string BoxLine(char left, char fill, char right) {
  return std::string(" ") + left + std::string(32, fill) + right + " ";
}

void DrawBoxLine(int y, char left, char fill, char right) {
  con::gotoxy(2, y);
  con::cputs(BoxLine(left, fill, right));
}

void MessageAndKey(int y, int fg, const char* text) {
  con::gotoxy(5, y);
  con::textcolor(fg);
  con::cputs(text);
  con::getkey();
}

std::string ReadStem(int y) {
  con::gotoxy(19, y);
  con::setcursor(2);
  con::textcolor(15);
  con::textbackground(0);
  std::string stem = con::lineinput(8);
  con::setcursor(0);
  return stem;
}
