// Numbers in cells, read exactly as written: decimal digits only, and at
// most one decimal that counts.
#include "batch/numbers.h"

namespace {

bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<Typed> Decimal(std::string_view text, size_t max_whole_digits) {
  size_t dot = text.find('.');
  std::string_view whole = text.substr(0, dot);
  // The digit limit also bounds the sum below, and an empty whole part, as in ".5", is refused.
  if (!Digits(whole) || whole.size() > max_whole_digits) return std::nullopt;
  Typed t;
  for (char c : whole) t.whole = t.whole * 10 + (c - '0');
  if (dot != std::string_view::npos) {
    std::string_view decimals = text.substr(dot + 1);
    // The search starts at the second decimal: "8.80" gives tenth 8, "8.85" is refused, and so is
    // "12." with nothing after the point.
    if (!Digits(decimals) || decimals.find_first_not_of('0', 1) != std::string_view::npos)
      return std::nullopt;
    t.tenth = decimals[0] - '0';
  }
  return t;
}

std::optional<int> WholeNumber(std::string_view text, int lo, int hi) {
  // Five digits at most keep v well inside int; leading zeros count, so "000007" is refused.
  if (!Digits(text) || text.size() > 5) return std::nullopt;
  int v = 0;
  for (char c : text) v = v * 10 + (c - '0');
  if (v < lo || v > hi) return std::nullopt;
  return v;
}
