// Text in and out of cells and messages: the guard against spreadsheet
// formulas, and a cell quoted for a message.
#include "batch/cell_text.h"

#include "platform/platform.h"
#include "text/cp437.h"

namespace {

// What a spreadsheet would take for the start of a formula.
bool FormulaStart(char c) {
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// A formula start, after any number of ': the texts that carry the '.
bool NeedsSheetGuard(std::string_view text) {
  size_t i = text.find_first_not_of('\'');
  return i != std::string_view::npos && FormulaStart(text[i]);
}

// The characters Windows-1252 has at 0x80..0x9F; 0 where it has none, as
// U+0081 and the like stand for themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of a character, or -1.
int Cp1252Of(long cp) {
  if (cp >= 0 && cp < 0x100) return int(cp);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == cp) return 0x80 + i;
  return -1;
}

}  // namespace

std::string Composed(std::string_view text) {
  std::optional<std::string> composed = plat::ComposedUtf8(text);
  return composed ? *composed : std::string(text);
}

bool MisreadUtf8(std::string_view text) {
  std::string bytes;
  bool lead = false;
  for (size_t i = 0; i < text.size();) {
    long cp = TakeUtf8(text, i);
    int b = cp < 0 ? -1 : Cp1252Of(cp);
    if (b < 0) return false;
    bytes += char(b);
    lead = lead || (b >= 0xC2 && b <= 0xF4);
  }
  // Read once more as UTF-8, the bytes hold a character beyond ASCII.
  return lead && NotUtf8At(bytes) == bytes.size();
}

std::string SheetText(std::string_view text) {
  return NeedsSheetGuard(text) ? "'" + std::string(text) : std::string(text);
}

std::string_view FromSheetText(std::string_view cell) {
  if (!cell.empty() && cell[0] == '\'' && NeedsSheetGuard(cell.substr(1))) cell.remove_prefix(1);
  return cell;
}

std::string Quoted(std::string_view text) {
  // Characters (or stray bytes) of the cell that fit; the rest is cut off.
  size_t end = 0;
  for (int n = 0; end < text.size() && n < kQuotedMost; ++n) {
    size_t at = end;
    if (TakeUtf8(text, end) < 0) end = at + 1;
  }
  std::string out = "\"" + Escaped(text.substr(0, end)) + "\"";
  return end < text.size() ? out + "\u2026" : out;
}
