// Text in and out of cells and messages: the guard against spreadsheet
// formulas, and a cell quoted for a message.
#include "batch/cell_text.h"

#include "console/cp437.h"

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

}  // namespace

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
