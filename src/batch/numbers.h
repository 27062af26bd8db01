// Numbers in cells, read exactly as written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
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
// The number as a cell writes it, "12.5"; tenths as one, 419 is "41.9".
std::string DecimalText(Typed t);
std::string TenthsText(unsigned tenths);
// For a number with more decimals than one that counts ("29.15"): the
// values with one decimal on either side of it (29.1 and 29.2).
struct Neighbours {
  Typed below, above;
};
std::optional<Neighbours> NeighboursOf(std::string_view text, size_t max_whole_digits);
// A whole number in decimal digits, within lo..hi; zeros after a decimal
// point are the same value ("31.00", as a float column writes 31).
std::optional<int> WholeNumber(std::string_view text, int lo, int hi);

// A number cell as a sheet of any locale may write it, in the form the
// rules above read: "41,9" (a decimal comma, as German and French
// spreadsheets write it) becomes "41.9". A cell with a thousands separator
// ("1.234,5", "1 234"), or whose comma may be either ("1,200"), is refused:
// nullopt, and `why` says so. Blanks around a number are dropped; any other
// cell comes back as it is.
std::optional<std::string> LocaleNumber(std::string_view cell, std::string& why);
