// How the terminal backend shows a cell: the code page 437 byte as its
// Unicode glyph (or the nearest the terminal has without a UTF-8 locale),
// and the sixteen PC colours as curses colour pairs, bold, or, without
// colours, video attributes that keep apart what colour keeps apart.
#pragma once

#include <curses.h>
#undef timeout  // a curses macro; the key decoder has a member of that name

#include <cstdint>
#include <string>

namespace con::curses {

// PC colour number to curses (ANSI) colour number.
short CursesColour(int pc);

// PC colour number to the nearest colour of a 256-colour terminal's own
// cube and grey ramp, whose values are the same in every such terminal:
// the DOS palette (light grey #AAAAAA as #A8A8A8, dark grey #555555 as
// #585858), where the terminal's first sixteen are its own choice (light
// grey is #E5E5E5 in xterm).
short DosColour256(int pc);

// The terminal type to open: TERM's, or, where COLORTERM says the terminal
// has true colour (and so the 256) but TERM's entry names fewer ("xterm"
// in a VTE window), the entry's -256color sibling when there is one, so
// the DOS colours can be shown.
std::string TerminalType(const std::string& term);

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
  // Asks curses what the terminal has; with `terminal_palette` its own
  // sixteen colours are kept even where the DOS ones could be shown.
  explicit Colours(bool terminal_palette = false);
  void Start();  // starts curses' colours, when there are any
  Style For(int fg, int bg);

 private:
  short Pair(int fg, int bg);

  bool colour_;
  bool terminal_palette_;
  bool bright_colours_ = false;  // the terminal has colours 8..15 of its own
  bool dos_colours_ = false;     // drawn from the 256 colours
  short pairs_[16][8];
  int next_pair_ = 1;
};

// Writes one cell at the 0-based row and column.
void PutGlyph(int row, int col, uint8_t ch, Style st, bool utf8);

}  // namespace con::curses
