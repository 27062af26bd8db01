// What the save and load dialogs share beyond the common dialog parts:
// their box width, closing messages and file name entry.
#pragma once

#include <string>

// The width of the save and load boxes.
constexpr int kFileBoxWidth = 36;

// Writes `text` at column 5 of row y in colour fg, then waits for a key.
void MessageAndKey(int y, int fg, const char* text);
// A line below the dialog, on the screen's row y, for as long as the
// dialog's message waits for its key: the browser draws over it after.
void NoteBelow(int y, int fg, const std::string& text);
// A team file's path as the user finds it: from the root, so the folder
// it is in shows.
std::string FullPath(const std::string& path);
// Reads the stem in the dialog's input field at column 19 of row y: at
// most 8 characters, white on black, with the normal cursor while typing.
std::string ReadStem(int y);
