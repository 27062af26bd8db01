// Code page 437, the character set of the console's cells and of the
// game's names, against Unicode; and names and messages as UTF-8 text.
// A text code alone, with nothing of the terminal: the console draws and
// reads with it, the command line writes and reads sheets with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The glyph to draw for a cell byte; 0x00 and 0xFF draw as a blank.
char32_t Cp437ToUnicode(uint8_t b);
// The cell byte of a typed character, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t u);

// Code page 437 bytes as UTF-8, each byte as the glyph the screens show
// (0xFF as the no-break space it stands for, so it reads back as itself).
std::string NameText(std::string_view cp437);
// UTF-8 text as code page 437 bytes. False, with the message, for text that
// is not UTF-8 or holds a character code page 437 has no byte for.
bool NameBytes(std::string_view utf8, std::string& cp437, std::string& error);

// The character at text[i], moving i past it; -1 for a byte sequence that
// is not UTF-8 (overlong forms and surrogates included).
long TakeUtf8(std::string_view text, size_t& i);
// Where the text stops being UTF-8: the offset of the first byte that does
// not belong to a UTF-8 character; text.size() when it is all UTF-8.
size_t NotUtf8At(std::string_view text);

// Text read from a file or given by the user (a cell, a file name, a path)
// as it may be shown in a message: control characters and bytes that are
// not UTF-8 as \xHH (\uHHHH for the C1 controls), so that nothing reaches
// the terminal raw. Escaped text comes out of it unchanged.
std::string Escaped(std::string_view text);
