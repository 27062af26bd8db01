// Glyphs and colours of the terminal backend.
#include "console/curses_glyphs.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "console/console.h"
#include "text/cp437.h"

// Last: its capability macros (bell, lines...) would rename what the
// headers above declare.
#include <term.h>  // setupterm: an entry's colours before curses starts

namespace con::curses {

// PC colour numbers have red and blue where ANSI has blue and red.
short CursesColour(int pc) {
  return static_cast<short>((pc & 10) | ((pc & 1) << 2) | ((pc & 4) >> 2));
}

short DosColour256(int pc) {
  // Black, blue, green, cyan, red, magenta, brown, light grey, then the
  // bright eight: 16 + 36 r + 6 g + b for the cube's levels 0, 95, 135, 175,
  // 215 and 255; 232 + n for the grey of 8 + 10 n.
  static const short kDos[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  return kDos[pc & 15];
}

namespace {

// The colours terminfo gives the type; -1 when it does not know the type.
int EntryColours(const std::string& type) {
  int err = 0;
  if (setupterm(type.c_str(), STDOUT_FILENO, &err) != OK) return -1;
  const int n = tigetnum(const_cast<char*>("colors"));
  del_curterm(cur_term);
  cur_term = nullptr;
  return n;
}

}  // namespace

std::string TerminalType(const std::string& term) {
  const char* ct = std::getenv("COLORTERM");
  if (!ct || (std::strcmp(ct, "truecolor") != 0 && std::strcmp(ct, "24bit") != 0)) return term;
  if (EntryColours(term) >= 256) return term;
  const std::string wide = term + "-256color";
  return EntryColours(wide) >= 256 ? wide : term;
}

chtype AsciiGlyph(uint8_t b) {
  static const char kLowAscii[] = " oo***.*o0o><!!*><|!PS-|^v><L-^v";
  static const char kLatin[] = "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>";
  static const char kBoxes[] = "cccvrrr22rv24442" "3btlhpll31btlhpb" "btt3311pp41kkkkk";
  static const char kGreek[] = "aBGpSsmtFTOd8fen=+><()/~o..vn2# ";
  if (b >= 0x20 && b < 0x7F) return b;
  if (b < 0x20) return static_cast<uint8_t>(kLowAscii[b]);
  if (b == 0x7F) return '^';
  if (b < 0xB0) return static_cast<uint8_t>(kLatin[b - 0x80]);
  if (b >= 0xE0) return static_cast<uint8_t>(kGreek[b - 0xE0]);
  switch (kBoxes[b - 0xB0]) {
    case 'c': return ACS_CKBOARD;
    case 'v': return ACS_VLINE;
    case 'h': return ACS_HLINE;
    case 'r': return ACS_RTEE;
    case 'l': return ACS_LTEE;
    case 't': return ACS_TTEE;
    case 'b': return ACS_BTEE;
    case 'p': return ACS_PLUS;
    case '1': return ACS_ULCORNER;
    case '2': return ACS_URCORNER;
    case '3': return ACS_LLCORNER;
    case '4': return ACS_LRCORNER;
    default: return ACS_BLOCK;
  }
}

// Without colours, what differs in colour must still differ: the light
// backgrounds show in reverse video, and the bars that mark a choice (green
// selection bar and menu highlight, cyan move bar, blue header and picker
// choice) as plain text in bold or underline, cut out of the reversed rows
// around them. Text that is not black on a reversed background (a menu's
// hot letter) is bold.
attr_t MonoAttr(int fg, int bg) {
  const attr_t marked = (fg & 15) != 0 ? A_BOLD : A_NORMAL;
  switch (bg & 7) {
    case kBlack: return (fg & 8) ? A_BOLD : A_NORMAL;
    case kBlue: return A_BOLD | A_UNDERLINE;
    case kGreen: return A_BOLD | ((fg & 15) != 0 ? A_UNDERLINE : A_NORMAL);
    case kCyan: return A_UNDERLINE | ((fg & 8) ? A_BOLD : A_NORMAL);
    case kRed: return A_REVERSE | A_BOLD;
    case kMagenta: case kBrown: return A_REVERSE | A_UNDERLINE | marked;
    default: return A_REVERSE | marked;  // light grey
  }
}

Colours::Colours(bool terminal_palette)
    : colour_(has_colors() && tigetnum(const_cast<char*>("colors")) >= 8), terminal_palette_(terminal_palette) {
  for (auto& row : pairs_) std::fill(std::begin(row), std::end(row), short{-1});
}

void Colours::Start() {
  if (!colour_) return;
  start_color();
  bright_colours_ = COLORS >= 16;
  dos_colours_ = !terminal_palette_ && COLORS >= 256 && COLOR_PAIRS > 128;
  // Pair 0 is fixed; make it the console's own default, light grey on black
  // (in the DOS colours it is the terminal's light grey, so it is not used).
  if (assume_default_colors(COLOR_WHITE, COLOR_BLACK) == OK && !dos_colours_) pairs_[7][0] = 0;
}

Style Colours::For(int fg, int bg) {
  if (!colour_) return {MonoAttr(fg, bg), 0};
  attr_t bold = (fg & 8) ? A_BOLD : A_NORMAL;
  if (bright_colours_) {
    if (short p = Pair(fg, bg); p >= 0) return {A_NORMAL, p};
  }
  short p = Pair(fg & 7, bg);  // eight colours, or out of pairs: bold for bright
  return {bold, p >= 0 ? p : short{0}};
}

short Colours::Pair(int fg, int bg) {
  short& p = pairs_[fg & 15][bg & 7];
  if (p >= 0) return p;
  if (next_pair_ >= COLOR_PAIRS || next_pair_ > SHRT_MAX) return -1;
  if (dos_colours_) init_pair(static_cast<short>(next_pair_), DosColour256(fg), DosColour256(bg));
  else init_pair(static_cast<short>(next_pair_), CursesColour(fg), CursesColour(bg));
  return p = static_cast<short>(next_pair_++);
}

void PutGlyph(int row, int col, uint8_t ch, Style st, bool utf8) {
  if (utf8) {
    wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(ch)), 0};
    cchar_t cc;
    setcchar(&cc, glyph, st.attr, st.pair, nullptr);
    mvadd_wch(row, col, &cc);  // ERR in the last cell only means "no room to advance"
  } else {
    mvaddch(row, col, AsciiGlyph(ch) | st.attr | COLOR_PAIR(st.pair));
  }
}

}  // namespace con::curses
