// What the save and load dialogs share: their box lines and their closing
// messages.
#pragma once

#include <string>

// One 36-column line of the dialog box: a blank, `left`, 32 times `fill`,
// `right`, a blank (code page 437 bytes).
std::string BoxLine(char left, char fill, char right);
// Draws the box line at column 2 of row y in the current colours.
void DrawBoxLine(int y, char left, char fill, char right);
// Writes `text` at column 5 of row y in colour fg, then waits for a key.
void MessageAndKey(int y, int fg, const char* text);
// Reads the stem in the dialog's input field at column 19 of row y: at
// most 8 characters, white on black, with the normal cursor while typing.
std::string ReadStem(int y);

namespace box {
constexpr char TopLeft = '\xDA', TopRight = '\xBF', BottomLeft = '\xC0',
               BottomRight = '\xD9', Horizontal = '\xC4', Vertical = '\xB3',
               TeeLeft = '\xC3', TeeRight = '\xB4';
}  // namespace box
