// Code page 437, the character set of the console's cells, against Unicode.
#pragma once

#include <cstdint>

namespace con {

// The glyph to draw for a cell byte; 0x00 and 0xFF draw as a blank.
char32_t Cp437ToUnicode(uint8_t b);
// The cell byte of a typed character, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t u);

}  // namespace con
