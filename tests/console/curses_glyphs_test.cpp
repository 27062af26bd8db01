// The terminal's glyphs without a UTF-8 locale: every code page 437 byte
// as the nearest ASCII character, or a line of the terminal's line set.
#include "console/curses_glyphs.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using con::curses::AsciiGlyph;

TEST(CursesGlyphs, BytesAsTheNearestAscii) {
  struct Case { uint8_t byte; char ascii; };
  const Case kCases[] = {
      {'A', 'A'}, {'~', '~'}, {' ', ' '},  // ASCII as it is
      {0x00, ' '}, {0x01, 'o'}, {0x03, '*'}, {0x18, '^'}, {0x19, 'v'}, {0x1A, '>'}, {0x1B, '<'},
      {0x7F, '^'},                           // the house
      {0x80, 'C'}, {0x82, 'e'}, {0x8E, 'A'}, {0x9A, 'U'}, {0x9C, 'L'}, {0xA4, 'n'}, {0xA8, '?'},
      {0xAE, '<'}, {0xAF, '>'},
      {0xE0, 'a'}, {0xE1, 'B'}, {0xE3, 'p'}, {0xEA, 'O'}, {0xF1, '+'}, {0xF8, 'o'}, {0xFB, 'v'},
      {0xFD, '2'}, {0xFF, ' '}};
  for (const Case& c : kCases) EXPECT_EQ(AsciiGlyph(c.byte), static_cast<chtype>(c.ascii)) << int{c.byte};
}

TEST(CursesGlyphs, BoxCharactersAsTheLineSet) {
  // The line set is the terminal's: known once curses has one.
  std::FILE* out = std::fopen("/dev/null", "w");
  std::FILE* in = std::fopen("/dev/null", "r");
  ASSERT_TRUE(out && in);
  SCREEN* scr = newterm("xterm", out, in);
  ASSERT_NE(scr, nullptr);
  ASSERT_NE(ACS_VLINE, ACS_HLINE);
  struct Case { uint8_t byte; chtype line; };
  const Case kCases[] = {
      {0xB0, ACS_CKBOARD}, {0xB3, ACS_VLINE},    {0xB4, ACS_RTEE},     {0xBA, ACS_VLINE},
      {0xBB, ACS_URCORNER}, {0xBC, ACS_LRCORNER}, {0xBF, ACS_URCORNER}, {0xC0, ACS_LLCORNER},
      {0xC1, ACS_BTEE},    {0xC2, ACS_TTEE},     {0xC3, ACS_LTEE},     {0xC4, ACS_HLINE},
      {0xC5, ACS_PLUS},    {0xC8, ACS_LLCORNER}, {0xC9, ACS_ULCORNER}, {0xCD, ACS_HLINE},
      {0xCE, ACS_PLUS},    {0xD9, ACS_LRCORNER}, {0xDA, ACS_ULCORNER}, {0xDB, ACS_BLOCK},
      {0xDF, ACS_BLOCK}};
  for (const Case& c : kCases) EXPECT_EQ(AsciiGlyph(c.byte), c.line) << int{c.byte};
  endwin();
  delscreen(scr);
  std::fclose(out);
  std::fclose(in);
}

}  // namespace
