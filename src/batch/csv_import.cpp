// A CSV of players read into rows of cells for the sheet's import, and the
// saves in another form than CSV in UTF-8 named for what they are.
#include <csv.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <tuple>

#include "batch/batch.h"
#include "batch/fields.h"

namespace {

using Row = SheetRow;

struct Reader {
  std::vector<Row> rows;
  Row row;
  int line = 1;      // the line being fed
  int embedded = 0;  // line ends inside the quoted fields of the row
};

// Where the line that begins at `at` ends, past its line end: LF, CR LF or
// a CR alone (as old Mac programs save).
size_t NextLine(std::string_view text, size_t at) {
  size_t end = text.find_first_of("\r\n", at);
  if (end == std::string_view::npos) return text.size();
  return end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
}

// How many line ends the text holds, counted as NextLine finds them.
int LineEnds(std::string_view text) {
  int n = 0;
  for (size_t at = 0; (at = text.find_first_of("\r\n", at)) != std::string_view::npos; ++n)
    at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
  return n;
}

void OnField(void* s, size_t len, void* data) {
  auto* r = static_cast<Reader*>(data);
  std::string cell(static_cast<const char*>(s), len);
  r->embedded += LineEnds(cell);
  r->row.cells.push_back(std::move(cell));
}

void OnRow(int, void* data) {
  auto* r = static_cast<Reader*>(data);
  r->row.line = r->line - r->embedded;
  r->rows.push_back(std::move(r->row));
  r->row = Row{};
  r->embedded = 0;
}

// Blanks around a field belong to it: a name may end in one.
int NoSpace(unsigned char) { return 0; }

// Where a quote breaks the rules of CSV, in the user's terms: the line and
// what is wrong. A quote left open is told at the line where it opened,
// not where the file ended.
std::optional<std::pair<int, std::string>> QuoteFault(std::string_view text, char sep) {
  int line = 1, opened = 0;
  bool start = true, quoted = false, closed = false;
  auto backslashed = [&](size_t i) { return i > 0 && text[i - 1] == '\\'; };
  const std::string kBackslash =
      "a quote escaped with a backslash (\\\"): in CSV a quote inside a quoted cell is written "
      "twice (\"\"); save without an escape character";
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool line_end = c == '\n' || (c == '\r' && text.compare(i, 2, "\r\n") != 0);
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        ++i;
      } else if (c == '"') {
        quoted = false, closed = true;
      }
      line += line_end;
      continue;
    }
    if (closed && c != sep && c != '\r' && c != '\n') {
      // The quote before was no closing one.
      return std::pair{line, backslashed(i - 1) ? kBackslash
                                                : std::string("text after the closing quote of a "
                                                              "quoted cell: a quote inside a quoted "
                                                              "cell is written twice (\"\")")};
    }
    closed = false;
    if (c == '"' && start) {
      quoted = true, opened = line, start = false;
    } else if (c == '"') {
      return std::pair{line, backslashed(i) ? kBackslash
                                            : std::string("a quote inside a cell that does not begin "
                                                          "with one: put the cell in quotes and write "
                                                          "the quote twice (\"a\"\"b\")")};
    } else {
      start = c == sep || c == '\r' || c == '\n';
    }
    line += line_end;
  }
  if (quoted)
    return std::pair{opened, std::string("a quote opened on this line is never closed, so the rest "
                                         "of the file would be one cell")};
  return std::nullopt;
}

// The rows of the text; false with the line of the fault when it is not CSV.
bool ParseCsv(std::string_view text, char sep, std::vector<Row>& rows, int& bad_line,
              std::string& why) {
  csv_parser p;
  if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) != 0) {
    why = "out of memory";
    bad_line = 1;
    return false;
  }
  csv_set_space_func(&p, NoSpace);
  csv_set_delim(&p, static_cast<unsigned char>(sep));
  // A field's buffer grows by this much at a time: by the default 128
  // bytes, a cell of a mebibyte would be copied some 8,000 times over.
  csv_set_blk_size(&p, 64 * 1024);
  Reader r;
  bool ok = true;
  // Fed a line at a time, so that each row knows where it ends.
  for (size_t at = 0; ok && at < text.size(); ++r.line) {
    size_t end = NextLine(text, at);
    ok = csv_parse(&p, text.data() + at, end - at, OnField, OnRow, &r) == end - at;
    at = end;
    if (!ok) --r.line;
  }
  if (ok) r.line = std::max(1, r.line - 1);  // a last row without its line end
  ok = ok && csv_fini(&p, OnField, OnRow, &r) == 0;
  if (!ok) {
    // The library's own words mean nothing to the user.
    bad_line = r.line;
    why = csv_error(&p) == CSV_EPARSE ? "the file cannot be read as CSV from here" : "out of memory";
    if (std::optional<std::pair<int, std::string>> fault = QuoteFault(text, sep))
      std::tie(bad_line, why) = *fault;
  }
  csv_free(&p);
  rows = std::move(r.rows);
  return ok;
}

// --- saves in another form than CSV in UTF-8 -------------------------------
// Spreadsheets offer other encodings and file types beside it; the header,
// whose names are known, tells which separator a file was saved with.

// A workbook saved under a .csv name: what kind, by the signature of its
// bytes; empty for anything else.
std::string WorkbookKind(std::string_view text) {
  if (text.substr(0, 8) == "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") return ".xls";
  if (text.substr(0, 4) != "PK\x03\x04") return {};
  // An OpenDocument file begins with its type, stored uncompressed.
  if (text.size() > 38 && text.substr(30, 8) == "mimetype") {
    std::string_view type = text.substr(38, 60);
    if (type.find("opendocument.spreadsheet") != std::string_view::npos) return ".ods";
  }
  if (text.find("xl/") != std::string_view::npos) return ".xlsx";
  return "zip";
}

bool LooksUtf16(std::string_view text) {
  if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF") return true;
  // Without a byte order mark: the header's letters, each with a NUL beside it.
  size_t pairs = std::min<size_t>(text.size(), 64) / 2;
  if (pairs < 2) return false;
  size_t le = 0, be = 0;
  for (size_t i = 0; i < pairs; ++i) {
    char a = text[2 * i], b = text[2 * i + 1];
    le += a != 0 && b == 0;
    be += a == 0 && b != 0;
  }
  return le == pairs || be == pairs;
}

// Bytes that Windows-1252 has no character for; a file holding one of them
// where it is not UTF-8 is in some other encoding.
bool Cp1252Byte(unsigned char b) {
  return b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D;
}

// Split at `sep`, each piece without the quotes around it.
std::vector<std::string_view> HeaderNames(std::string_view line, char sep) {
  std::vector<std::string_view> names;
  for (size_t at = 0;;) {
    size_t end = std::min(line.find(sep, at), line.size());
    std::string_view name = line.substr(at, end - at);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
      name = name.substr(1, name.size() - 2);
    names.push_back(name);
    if (end == line.size()) return names;
    at = end + 1;
  }
}

int KnownNames(std::string_view line, char sep) {
  int known = 0;
  for (std::string_view name : HeaderNames(line, sep)) known += ColumnNamed(name).has_value();
  return known;
}

struct WrongSave {
  int line = 0;
  std::string message;
};

// The separator of the fields: the one by which the header names the most
// columns (',' ';' tab '|', as spreadsheets and data tools save), the
// comma when none names more.
char SeparatorOf(std::string_view text) {
  std::string_view header = text.substr(0, text.find_first_of("\r\n"));
  char best = ',';
  int most = KnownNames(header, ',');
  for (char sep : {';', '\t', '|'})
    if (int n = KnownNames(header, sep); n > most) best = sep, most = n;
  return best;
}

// A workbook, JSON, a file saved as UTF-16 or in a single-byte encoding:
// what was found and what to do instead, one line for each. Empty for a
// CSV in UTF-8 as far as these checks go.
std::vector<WrongSave> WrongSavesOf(std::string_view text) {
  // Nothing else can be read of these.
  std::string kind = WorkbookKind(text);
  if (kind == ".xls") return {{1, "this is an .xls file (an old Excel workbook): save it as CSV"}};
  if (kind == "zip") return {{1, "this is a zip archive, not CSV: take the sheet out of it"}};
  if (!kind.empty()) return {{1, "this is an " + kind + " file: save it as CSV, or import it as it is"}};
  if (LooksUtf16(text)) return {{1, "the file is UTF-16: save it as UTF-8"}};
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && (text[first] == '{' || text[first] == '['))
    return {{LineEnds(text.substr(0, first)) + 1, "this is JSON, not CSV: save the data as CSV"}};
  std::vector<WrongSave> wrong;
  size_t bad = NotUtf8At(text);
  if (bad < text.size()) {
    bool cp1252 = true;
    for (size_t at = bad; at < text.size(); at += 1 + NotUtf8At(text.substr(at + 1)))
      cp1252 = cp1252 && Cp1252Byte(static_cast<unsigned char>(text[at]));
    wrong.push_back({LineEnds(text.substr(0, bad)) + 1,
                     cp1252 ? "the file is not UTF-8 (it looks like Windows-1252): save it as UTF-8"
                            : "the file is not UTF-8: save it as UTF-8"});
  }
  return wrong;
}

}  // namespace

ImportResult ImportCsv(std::string_view csv, const std::string& file, const GameTables& before) {
  // Spreadsheet programs often begin a UTF-8 file with a byte order mark.
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") csv.remove_prefix(3);
  std::vector<Row> rows;
  int bad_line = 0;
  std::string why;
  auto refused = [&](int line, const std::string& message) {
    ImportResult r;
    r.after = before;
    r.problems.push_back(file + ":" + std::to_string(line) + ": " + message);
    return r;
  };
  if (std::vector<WrongSave> wrong = WrongSavesOf(csv); !wrong.empty()) {
    // Read as CSV in UTF-8, such a file gives only problems not its own.
    ImportResult r = refused(wrong[0].line, wrong[0].message);
    for (size_t i = 1; i < wrong.size(); ++i)
      r.problems.push_back(file + ":" + std::to_string(wrong[i].line) + ": " + wrong[i].message);
    return r;
  }
  if (!ParseCsv(csv, SeparatorOf(csv), rows, bad_line, why)) return refused(bad_line, why);
  // The ' that export puts ahead of a text a spreadsheet would run.
  for (size_t i = 1; i < rows.size(); ++i)
    for (std::string& cell : rows[i].cells) cell = std::string(FromSheetText(cell));
  return ImportRows(std::move(rows), file, before);
}
