/*
 * Console helpers shared by the save and load dialogs: messages held until a key, notes under the
 * box, and name entry.
 */
#include "screens/file_dialog.h"

#include <filesystem>

#include "console/console.h"
#include "text/cp437.h"
#include "screens/dialog_parts.h"

void MessageAndKey(int y, int fg, const char* text) {
  con::gotoxy(5, y);
  con::textcolor(fg);
  con::cputs(text);
  con::getkey();
}

void NoteBelow(int y, int fg, const std::string& text) {
  con::gotoxy(1, y);
  con::textcolor(fg);
  con::textbackground(con::kBlack);
  con::Glyphs bytes;
  con::cprintf("%-79.79s", Escaped(text).c_str());
  // Back to the box's grey, since MessageAndKey sets no background of its own.
  con::textbackground(con::kLightGrey);
}

std::string FullPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  // If the path can't be made absolute, it is returned as given.
  return ec ? path : full.lexically_normal().string();
}

std::string ReadStem(int y) { return LineEntry(19, y, 8); }
