/*
 * Draws dialog rows with the console calls and reads typed text over a drawn field. InputField
 * ends in the box colours so drawing can go on, while LineEntry leaves white on black.
 */
#include "screens/dialog_parts.h"

#include "console/console.h"

std::string BoxLine(int width, char left, char right, char fill) {
  // Needs width of at least 4; width 36 gives 32 fills.
  return std::string(" ") + left + std::string(width - 4, fill) + right + " ";
}

void DialogRow(int y, const std::string& text) {
  con::gotoxy(2, y);
  con::cputs(text);
}

void DrawBoxLine(int y, int width, char left, char right, char fill) {
  DialogRow(y, BoxLine(width, left, right, fill));
}

void InputField(int width, const std::string& closing) {
  con::textcolor(con::kWhite);
  con::textbackground(con::kBlack);
  con::cputs(std::string(width, ' '));
  con::textcolor(con::kBlack);
  con::textbackground(con::kLightGrey);
  con::cputs(closing);
}

std::string LineEntry(int x, int y, int max) {
  con::gotoxy(x, y);
  con::setcursor(2);
  con::textcolor(con::kWhite);
  con::textbackground(con::kBlack);
  std::string s = con::lineinput(max);
  con::setcursor(0);
  return s;
}
