// Golden screens: the scripted console's whole 80x25 screen compared with a
// file under tests/screens/golden/, one small file per screen.
//
// The file, NAME.txt, has three blocks of 25 rows each, in this order, each
// block opened by a line holding only its name:
//
//   text   the characters, 80 glyphs a row followed by one '|' (so that an
//          editor that strips trailing blanks cannot change the row). Cells
//          hold code page 437 bytes and are written as their glyphs in
//          UTF-8 ("─", "│", "☺"); the byte 0 is written "␀" and 0xFF "⍽",
//          since both would otherwise look like a blank.
//   fg     the foreground colour of each cell, one hex digit (0..f).
//   bg     the background colour of each cell, one hex digit (0..7).
//
// Lines before "text" starting with '#' are comments (say what the screen
// shows). Colour digits are the console's: 0 black, 1 blue, 2 green, 3 cyan,
// 4 red, 5 magenta, 6 brown, 7 light grey, 8..f their bright forms.
//
// A mismatch fails with the rows that differ, wanted and got, and a
// line of '^' under the differing columns. To write the files from what the
// screens show now (after a deliberate change to a screen; read the diff
// before committing), run the test program itself with OVS_UPDATE_GOLDEN=1,
// e.g. OVS_UPDATE_GOLDEN=1 build-test/tests/test_screens. The test suite's
// own runs clear that variable, so `make test` only ever compares.
//
// The end-to-end tests compare a terminal's screen with files of the same
// form, e2e_NAME.txt (written likewise by build-test/tests/test_e2e): there
// a blank cell's foreground, which the terminal does not show, is '.'.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

// Whether the console's screen is golden/NAME.txt, for EXPECT_TRUE (the
// failure holds the diff); with OVS_UPDATE_GOLDEN=1 it rewrites the file
// instead, keeping its comment lines.
testing::AssertionResult ScreenIs(const std::string& name);

// A screen as the file's three blocks, from wherever it was read (the
// end-to-end tests read a terminal's): each text row 80 glyphs as UTF-8,
// each colour row 80 characters.
struct GoldenRows {
  std::array<std::string, 25> text, fg, bg;
};
// Whether `got` is golden/NAME.txt, as ScreenIs; rows 1..25 named in
// `left_out` are not compared (rows that change while a program waits).
testing::AssertionResult RowsAre(const std::string& name, const GoldenRows& got,
                                 const std::set<int>& left_out = {});
