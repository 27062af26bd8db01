// Numbers in cells, read exactly as written.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// A number with one decimal: 12.5 is whole 12, tenth 5.
struct Typed {
  int whole = 0, tenth = 0;
};

// "12.5" or "12", at most max_whole_digits before the point: the whole part
// and one decimal. Zeros after the decimal are the same value ("8.80" is
// 8.8, as spreadsheets pad numbers); any other second decimal would need
// rounding and is not taken.
std::optional<Typed> Decimal(std::string_view text, size_t max_whole_digits);
// A whole number in decimal digits only, within lo..hi.
std::optional<int> WholeNumber(std::string_view text, int lo, int hi);
