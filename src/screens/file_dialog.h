// What the save and load dialogs share beyond the common dialog parts:
// their box width, closing messages and file name entry.
#pragma once

#include <string>

// The width of the save and load boxes.
constexpr int kFileBoxWidth = 36;

// Writes `text` at column 5 of row y in colour fg, then waits for a key.
void MessageAndKey(int y, int fg, const char* text);
// Reads the stem in the dialog's input field at column 19 of row y: at
// most 8 characters, white on black, with the normal cursor while typing.
std::string ReadStem(int y);
