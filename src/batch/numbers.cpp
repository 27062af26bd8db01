// Numbers in cells, read exactly as written: decimal digits only, and at
// most one decimal that counts.
#include "batch/numbers.h"

namespace {

// Empty text is not a number, so callers that split at the point refuse "12." and ".5" without a
// check of their own.
bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Expects text that Digits has passed and checks no overflow: callers bound the length first.
int Value(std::string_view digits) {
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

// The characters that group thousands, in UTF-8: blanks (the French
// no-break spaces among them) and the Swiss '.
constexpr std::string_view kGroupMarks[] = {" ", "'", "\u00A0", "\u202F", "\u2009"};

}  // namespace

std::string DecimalText(Typed t) { return std::to_string(t.whole) + "." + std::to_string(t.tenth); }

std::string TenthsText(unsigned tenths) { return DecimalText({int(tenths / 10), int(tenths % 10)}); }

std::optional<Typed> Decimal(std::string_view text, size_t max_whole_digits) {
  size_t dot = text.find('.');
  // Without a point, dot is npos and substr takes the whole text.
  std::string_view whole = text.substr(0, dot);
  if (!Digits(whole) || whole.size() > max_whole_digits) return std::nullopt;
  Typed t;
  t.whole = Value(whole);
  if (dot != std::string_view::npos) {
    std::string_view decimals = text.substr(dot + 1);
    // The search starts at index 1, past the decimal that counts: "8.80" passes as 8.8, "8.85"
    // does not. A second point fails Digits.
    if (!Digits(decimals) || decimals.find_first_not_of('0', 1) != std::string_view::npos)
      return std::nullopt;
    t.tenth = decimals[0] - '0';
  }
  return t;
}

// Takes only what Decimal refuses for its extra decimals: "29.10" gives nullopt here, since
// Decimal reads it as 29.1.
std::optional<Neighbours> NeighboursOf(std::string_view text, size_t max_whole_digits) {
  size_t dot = text.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view whole = text.substr(0, dot), decimals = text.substr(dot + 1);
  if (!Digits(whole) || whole.size() > max_whole_digits || !Digits(decimals) ||
      decimals.size() < 2 || decimals.find_first_not_of('0', 1) == std::string_view::npos)
    return std::nullopt;
  Neighbours n;
  n.below = {Value(whole), decimals[0] - '0'};
  // A tenth of 9 carries into the whole part: "29.95" lies between 29.9 and 30.0.
  n.above = n.below.tenth == 9 ? Typed{n.below.whole + 1, 0} : Typed{n.below.whole, n.below.tenth + 1};
  return n;
}

std::optional<int> WholeNumber(std::string_view text, int lo, int hi) {
  size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    std::string_view zeros = text.substr(dot + 1);
    if (zeros.empty() || zeros.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
    text = text.substr(0, dot);
  }
  // Five digits at most keep Value within int; leading zeros count, so "000031" is refused.
  if (!Digits(text) || text.size() > 5) return std::nullopt;
  int v = Value(text);
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

std::optional<std::string> LocaleNumber(std::string_view text, std::string& why) {
  // Blanks around a number are no part of it.
  size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
  // A cell of blanks alone has no first character to cut from; it stays whole and comes back at
  // the digit check below.
  std::string_view cell = a == std::string_view::npos ? text : text.substr(a, b - a + 1);
  // Only a cell of digits and the marks numbers are written with.
  bool digit = false, grouped = false;
  size_t commas = 0, dots = 0;
  for (size_t i = 0; i < cell.size();) {
    char c = cell[i];
    if (c >= '0' && c <= '9') {
      digit = true, ++i;
    } else if (c == ',' || c == '.') {
      (c == ',' ? commas : dots) += 1, ++i;
    } else {
      bool mark = false;
      for (std::string_view m : kGroupMarks)
        if (cell.substr(i, m.size()) == m) mark = true, i += m.size();
      // Any other character, a letter or a minus sign, means this is not a number to convert: the
      // text goes back with its blanks.
      if (!mark) return std::string(text);
      grouped = true;
    }
  }
  if (!digit) return std::string(text);
  // Points alone are not judged here: "1.2.3" passes on, and Decimal or WholeNumber refuses it.
  if (commas == 0 && !grouped) return std::string(cell);
  // A single comma with no point or group mark is the one form left to read as a decimal comma.
  if (grouped || commas > 1 || dots > 0) {
    why = "has a thousands separator: write the number without it";
    return std::nullopt;
  }
  size_t comma = cell.find(',');
  std::string_view whole = cell.substr(0, comma), decimals = cell.substr(comma + 1);
  // "1,200" is 1.2 with a decimal comma and 1200 with a thousands
  // separator; "0,500" and "1234,500" can only be the first.
  if (decimals.size() == 3 && !whole.empty() && whole.size() <= 3 && whole[0] != '0') {
    why = "may be " + std::string(whole) + "." + std::string(decimals) + " or " + std::string(whole) +
          std::string(decimals) + ": write it with a decimal point and no thousands separator";
    return std::nullopt;
  }
  // "41,9" becomes "41.9"; "0,500" becomes "0.500", which Decimal reads as 0.5.
  return std::string(whole) + "." + std::string(decimals);
}
