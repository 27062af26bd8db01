// All 128 players as CSV, one row each, with the fields as the player
// editor shows them.
#include <csv.h>

#include "batch/batch.h"
#include "batch/fields.h"

namespace {

// Readers drop blanks around an unquoted field, so those are quoted too.
bool NeedsQuotes(const std::string& s, char sep) {
  if (s.empty()) return false;
  if (s.front() == ' ' || s.back() == ' ' || s.front() == '\t' || s.back() == '\t') return true;
  return s.find_first_of(std::string("\"\r\n") + sep) != std::string::npos;
}

void PutQuoted(std::string& out, const std::string& s) {
  size_t at = out.size();
  // Quoting at most doubles the text, plus the two quotes.
  out.resize(at + 2 * s.size() + 2);
  out.resize(at + csv_write(out.data() + at, out.size() - at, s.data(), s.size()));
}

void PutCell(std::string& out, const std::string& s, bool first, char sep) {
  if (!first) out += sep;
  if (NeedsQuotes(s, sep))
    PutQuoted(out, s);
  else
    out += s;
}

// A text cell always in quotes, so that no separator a spreadsheet guesses
// (LibreOffice offers ';' and tab beside ',') can split it, and with the '
// that keeps a spreadsheet from running it as a formula.
void PutText(std::string& out, const std::string& s, bool first, char sep) {
  if (!first) out += sep;
  PutQuoted(out, SheetText(s));
}

// A skill or an average with the decimal mark of the form.
std::string Number(std::string text, CsvForm form) {
  if (form.decimal_comma)
    for (char& c : text)
      if (c == '.') c = ',';
  return text;
}

}  // namespace

std::string ExportCsv(const GameTables& g, CsvForm form) {
  const char sep = form.separator;
  std::string out;
  for (const ColumnRule& rule : kColumns) PutCell(out, rule.name, rule.column == Column(0), sep);
  out += "\r\n";
  for (int n = 1; n <= kPlayers; ++n) {
    for (const ColumnRule& rule : kColumns) {
      const Column c = rule.column;
      std::string text = CellText(c, g, n);
      if (IsTextColumn(c))
        PutText(out, text, c == Column(0), sep);
      else
        PutCell(out, Number(text, form), c == Column(0), sep);
    }
    out += "\r\n";
  }
  return out;
}
