// Text in and out of cells and messages.
#pragma once

#include <string>
#include <string_view>

// A text cell as export writes it: with a ' in front when a spreadsheet
// would take it for a formula (=, +, -, @, tab or CR first), or when it
// begins with ' ahead of such a text, so that taking the ' off again is
// never ambiguous.
std::string SheetText(std::string_view text);
// A cell as import reads it: the ' that SheetText adds taken off.
std::string_view FromSheetText(std::string_view cell);

// The text in its composed form (NFC: "e" with a combining accent becomes
// "é"), as code page 437 has its letters; text that is not UTF-8 as it is.
std::string Composed(std::string_view text);
// Whether the text reads as UTF-8 that was once taken for Windows-1252 and
// saved as UTF-8 again ("MÃ¼ller" for "Müller").
bool MisreadUtf8(std::string_view text);

// A cell's text for a message, escaped and in quotes; beyond its first
// kQuotedMost characters it is cut off and followed by an ellipsis after the
// closing quote. That is more than any value the game stores (a team name
// has at most 70), so values shown by diff are always whole.
constexpr int kQuotedMost = 72;
std::string Quoted(std::string_view text);
