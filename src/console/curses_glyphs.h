// How the terminal backend shows a cell: the code page 437 byte as its
// Unicode glyph (or the nearest the terminal has without a UTF-8 locale),
// and the sixteen PC colours as curses colour pairs, bold, or, without
// colours, video attributes that keep apart what colour keeps apart.
#pragma once

#include <curses.h>
#undef timeout  // a curses macro; the key decoder has a member of that name

#include <cstdint>

namespace con::curses {

// PC colour number to curses (ANSI) colour number.
short CursesColour(int pc);

// Without a UTF-8 locale: the box characters as the terminal's line set,
// the rest as the nearest ASCII.
chtype AsciiGlyph(uint8_t b);

// The attributes that stand for a PC colour pair on a terminal without
// colours.
attr_t MonoAttr(int fg, int bg);

struct Style {
  attr_t attr;
  short pair;
};

// The colour pairs, made as they are first needed.
class Colours {
 public:
  Colours();  // asks curses what the terminal has
  void Start();  // starts curses' colours, when there are any
  Style For(int fg, int bg);

 private:
  short Pair(int fg, int bg);

  bool colour_;
  bool bright_colours_ = false;  // the terminal has colours 8..15 of its own
  short pairs_[16][8];
  int next_pair_ = 1;
};

// Writes one cell at the 0-based row and column.
void PutGlyph(int row, int col, uint8_t ch, Style st, bool utf8);

}  // namespace con::curses
