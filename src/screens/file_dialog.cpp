/*
 * Shows a message until a key comes, and reads a file name stem.
 */
#include "screens/file_dialog.h"

#include "console/console.h"
#include "screens/dialog_parts.h"

void MessageAndKey(int y, int fg, const char* text) {
  con::gotoxy(5, y);
  con::textcolor(fg);
  con::cputs(text);
  con::getkey();
}

std::string ReadStem(int y) { return LineEntry(19, y, 8); }
