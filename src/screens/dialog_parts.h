// The pieces the dialog boxes are drawn with: box lines, input fields and
// the line entry in them. Every dialog sits at column 2 of the screen.
#pragma once

#include <string>

// Code page 437 line-drawing bytes.
namespace box {
constexpr char TopLeft = '\xDA', TopRight = '\xBF', BottomLeft = '\xC0',
               BottomRight = '\xD9', Horizontal = '\xC4', Vertical = '\xB3',
               TeeLeft = '\xC3', TeeRight = '\xB4';
}  // namespace box

// One line of a box `width` columns wide: a blank, `left`, width - 4 times
// `fill`, `right`, a blank.
std::string BoxLine(int width, char left, char right, char fill = box::Horizontal);
// Writes `text` at column 2 of row y in the current colours.
void DialogRow(int y, const std::string& text);
// Draws a box line at column 2 of row y in the current colours.
void DrawBoxLine(int y, int width, char left, char right, char fill = box::Horizontal);
// An empty input field of `width` blanks, white on black, at the cursor;
// then `closing` in the box's black on light grey.
void InputField(int width, const std::string& closing);
// Reads at most `max` characters at (x, y), white on black, with the
// normal cursor while typing and no cursor after.
std::string LineEntry(int x, int y, int max);
