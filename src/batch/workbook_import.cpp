// A workbook's first sheet read as rows of cells: the zip archive through
// libzip, its XML parts through expat. An OpenDocument spreadsheet (.ods)
// is read the same way, from its content.xml. Shared and inline strings, numbers,
// truth values and a formula's last result are read; styles are not, as a
// cell's value does not depend on them.
#include <expat.h>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <iomanip>
#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "batch/cell_text.h"
#include "batch/workbook.h"

namespace {

// A part of the archive is read whole, so its unpacked size is bounded:
// the sheet of 128 players is some 60 KB of XML.
constexpr size_t kMostPart = 32 * 1024 * 1024;
// Cells of the rows as the import sees them, empty ones between included.
constexpr size_t kMostCells = 1024 * 1024;
// The largest sheet spreadsheets make.
constexpr int kMostRows = 1048576, kMostColumns = 16384;

struct ZipDiscard {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileClose {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct ParserFree {
  void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};
using Zip = std::unique_ptr<zip_t, ZipDiscard>;

// A part by its name in the archive; nullopt when there is none. `why` is
// set when it is there and cannot be read.
std::optional<std::string> Part(zip_t* z, const std::string& name, std::string& why) {
  zip_int64_t i = zip_name_locate(z, name.c_str(), 0);
  if (i < 0) i = zip_name_locate(z, name.c_str(), ZIP_FL_NOCASE);
  if (i < 0) return std::nullopt;
  std::unique_ptr<zip_file_t, ZipFileClose> f(zip_fopen_index(z, zip_uint64_t(i), 0));
  if (!f) {
    why = "cannot unpack " + name + " of the workbook: " + zip_error_strerror(zip_get_error(z));
    return std::nullopt;
  }
  std::string out;
  char buf[64 * 1024];
  zip_int64_t n;
  while (out.size() <= kMostPart && (n = zip_fread(f.get(), buf, sizeof buf)) > 0)
    out.append(buf, size_t(n));
  if (n < 0) {
    why = "cannot unpack " + name + " of the workbook: " + zip_error_strerror(zip_file_get_error(f.get()));
    return std::nullopt;
  }
  if (out.size() > kMostPart) {
    why = name + " of the workbook is larger than 32 MiB unpacked; a sheet of all 128 players is about 60 KB";
    return std::nullopt;
  }
  return out;
}

// --- XML --------------------------------------------------------------------

// Element and attribute names as expat gives them with namespaces on:
// "URI|local", or "local" alone outside any namespace.
constexpr char kNsSep = '|';

std::string_view Local(const char* name) {
  std::string_view s(name);
  size_t bar = s.rfind(kNsSep);
  return bar == std::string_view::npos ? s : s.substr(bar + 1);
}

// The attribute `local`; `namespaced` asks for a prefixed one (r:id).
std::string_view Attr(const char** atts, std::string_view local, bool namespaced = false) {
  for (int i = 0; atts[i]; i += 2) {
    std::string_view name(atts[i]);
    if ((name.find(kNsSep) != std::string_view::npos) == namespaced && Local(atts[i]) == local)
      return atts[i + 1];
  }
  return {};
}

struct XmlHandlers {
  std::function<void(std::string_view, const char**)> start;
  std::function<void(std::string_view)> end;
  std::function<void(std::string_view)> text;
  std::string fault;  // set by a handler to stop the parse
  XML_Parser parser = nullptr;
  bool doctype = false;
};

bool ParseXml(const std::string& xml, const std::string& part, XmlHandlers& h, std::string& why) {
  std::unique_ptr<XML_ParserStruct, ParserFree> p(XML_ParserCreateNS("UTF-8", kNsSep));
  if (!p) {
    why = "out of memory";
    return false;
  }
  h.parser = p.get();
  XML_SetUserData(p.get(), &h);
  XML_SetElementHandler(
      p.get(),
      [](void* d, const XML_Char* name, const XML_Char** atts) {
        auto* h = static_cast<XmlHandlers*>(d);
        if (h->start) h->start(Local(name), atts);
        if (!h->fault.empty()) XML_StopParser(h->parser, XML_FALSE);
      },
      [](void* d, const XML_Char* name) {
        auto* h = static_cast<XmlHandlers*>(d);
        if (h->end) h->end(Local(name));
        if (!h->fault.empty()) XML_StopParser(h->parser, XML_FALSE);
      });
  XML_SetCharacterDataHandler(p.get(), [](void* d, const XML_Char* s, int len) {
    auto* h = static_cast<XmlHandlers*>(d);
    if (h->text) h->text(std::string_view(s, size_t(len)));
  });
  // No part of a workbook declares a document type; one that does could
  // define entities that grow without end.
  XML_SetStartDoctypeDeclHandler(p.get(), [](void* d, const XML_Char*, const XML_Char*,
                                             const XML_Char*, int) {
    auto* h = static_cast<XmlHandlers*>(d);
    h->doctype = true;
    XML_StopParser(h->parser, XML_FALSE);
  });
  if (XML_Parse(p.get(), xml.data(), int(xml.size()), XML_TRUE) == XML_STATUS_OK) return true;
  if (!h.fault.empty())
    why = h.fault;
  else if (h.doctype)
    why = part + " of the workbook declares a document type, which no workbook does";
  else
    why = part + " of the workbook is not XML: " + XML_ErrorString(XML_GetErrorCode(p.get())) +
          " on its line " + std::to_string(XML_GetCurrentLineNumber(p.get()));
  return false;
}

// --- where the sheet is -------------------------------------------------------

// A relationship's target as a name in the archive: relative to the folder
// of the part that names it, or from the archive's root after a "/".
std::string Resolve(const std::string& from_dir, std::string_view target) {
  std::vector<std::string> parts;
  std::string path = target.substr(0, 1) == "/" ? std::string(target.substr(1))
                                                 : from_dir + std::string(target);
  for (size_t at = 0; at <= path.size();) {
    size_t end = std::min(path.find('/', at), path.size());
    std::string piece = path.substr(at, end - at);
    if (piece == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    at = end + 1;
  }
  std::string out;
  for (const std::string& piece : parts) out += (out.empty() ? "" : "/") + piece;
  return out;
}

std::string DirOf(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

struct Relation {
  std::string type, target;
};

// A part's relationships by their id ("rId1"), targets resolved.
bool Relations(zip_t* z, const std::string& part, std::map<std::string, Relation>& out,
               std::string& why) {
  const std::string dir = DirOf(part);
  const std::string rels = dir + "_rels/" + part.substr(dir.size()) + ".rels";
  std::optional<std::string> xml = Part(z, rels, why);
  if (!xml) return why.empty();
  XmlHandlers h;
  h.start = [&](std::string_view name, const char** atts) {
    if (name == "Relationship")
      out[std::string(Attr(atts, "Id"))] = {std::string(Attr(atts, "Type")),
                                            Resolve(dir, Attr(atts, "Target"))};
  };
  return ParseXml(*xml, rels, h, why);
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

std::optional<std::string> Related(const std::map<std::string, Relation>& rels,
                                   std::string_view type_end) {
  for (const auto& [id, r] : rels)
    if (EndsWith(r.type, type_end)) return r.target;
  return std::nullopt;
}

// The workbook part and its first sheet, and its shared strings if any.
struct Parts {
  std::string sheet, strings;
};

bool FindParts(zip_t* z, Parts& parts, std::string& why) {
  std::map<std::string, Relation> root;
  if (!Relations(z, "", root, why)) return false;
  const std::string book = Related(root, "/officeDocument").value_or("xl/workbook.xml");
  std::optional<std::string> xml = Part(z, book, why);
  if (!xml) {
    if (why.empty()) why = "not a workbook: it has no " + book;
    return false;
  }
  std::string first_sheet;
  bool seen = false;
  XmlHandlers h;
  h.start = [&](std::string_view name, const char** atts) {
    if (name == "sheet" && !seen) first_sheet = Attr(atts, "id", true), seen = true;
  };
  if (!ParseXml(*xml, book, h, why)) return false;
  std::map<std::string, Relation> rels;
  if (!Relations(z, book, rels, why)) return false;
  auto sheet = rels.find(first_sheet);
  if (!seen || sheet == rels.end()) {
    why = "not a workbook: " + book + " names no sheet the archive holds";
    return false;
  }
  parts.sheet = sheet->second.target;
  parts.strings = Related(rels, "/sharedStrings").value_or("");
  return true;
}

// --- the cells ----------------------------------------------------------------

bool SharedStrings(zip_t* z, const std::string& part, std::vector<std::string>& out,
                   std::string& why) {
  if (part.empty()) return true;
  std::optional<std::string> xml = Part(z, part, why);
  if (!xml) return why.empty();
  std::string item;
  int in_t = 0, in_phonetic = 0;
  XmlHandlers h;
  h.start = [&](std::string_view name, const char**) {
    if (name == "si") item.clear();
    in_t += name == "t";
    in_phonetic += name == "rPh";
  };
  h.end = [&](std::string_view name) {
    if (name == "si") out.push_back(std::move(item)), item.clear();
    in_t -= name == "t" && in_t > 0;
    in_phonetic -= name == "rPh" && in_phonetic > 0;
  };
  // The reading aids of East Asian text (rPh) are not the cell's text.
  h.text = [&](std::string_view s) {
    if (in_t && !in_phonetic) item += s;
  };
  return ParseXml(*xml, part, h, why);
}

// "AB12": column 27 and row 12 (from 0); false when it is not a cell's name.
bool CellRef(std::string_view ref, int& row, int& col) {
  size_t i = 0;
  int c = 0, r = 0;
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && c <= kMostColumns; ++i)
    c = c * 26 + (ref[i] - 'A' + 1);
  if (i == 0 || i == ref.size()) return false;
  for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= kMostRows; ++i)
    r = r * 10 + (ref[i] - '0');
  if (i != ref.size() || c > kMostColumns || r < 1 || r > kMostRows) return false;
  row = r - 1;
  col = c - 1;
  return true;
}

// A number cell in its shortest form that reads back as the same number
// ("41.9" for 41.899999999999999), as the CSV would hold it. The streams
// keep to the classic locale: a decimal comma is never read or written.
std::string NumberText(std::string_view v) {
  std::istringstream in{std::string(v)};
  in.imbue(std::locale::classic());
  double d = 0;
  if (!(in >> std::noskipws >> d) || in.peek() != std::char_traits<char>::eof()) return std::string(v);
  // Fixed-point as the CSV writes numbers ("10", not "1e+01"), unless the
  // number is too large or too small to write that way.
  const bool fixed = d == 0 || (std::fabs(d) < 1e15 && std::fabs(d) >= 1e-6);
  for (int digits = fixed ? 0 : 1; digits <= 17; ++digits) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    if (fixed) out << std::fixed;
    out << std::setprecision(digits) << d;
    std::istringstream back(out.str());
    back.imbue(std::locale::classic());
    double again = 0;
    if (back >> again && again == d) return out.str();
  }
  return std::string(v);
}

using Grid = std::map<int, std::map<int, std::string>>;  // row -> column -> cell

bool Sheet(const std::string& xml, const std::string& part, const std::vector<std::string>& strings,
           Grid& grid, std::string& why) {
  int row = -1, col = -1;
  bool in_cell = false;
  int in_v = 0, in_t = 0, in_phonetic = 0;
  std::string type, value, inline_text;
  XmlHandlers h;
  auto fault = [&](const std::string& what) {
    if (h.fault.empty()) h.fault = part + " of the workbook: " + what;
  };
  h.start = [&](std::string_view name, const char** atts) {
    if (name == "row") {
      std::string_view r = Attr(atts, "r");
      int n = 0;
      if (r.empty())
        n = row + 2;
      else if (auto [end, ec] = std::from_chars(r.data(), r.data() + r.size(), n);
               ec != std::errc() || end != r.data() + r.size())
        n = 0;
      if (n < 1 || n > kMostRows || n - 1 <= row) return fault("row " + Quoted(r) + " is out of place");
      row = n - 1;
      col = -1;
    } else if (name == "c") {
      std::string_view r = Attr(atts, "r");
      int cr = row < 0 ? 0 : row, cc = col + 1;
      if (!r.empty() && !CellRef(r, cr, cc)) return fault("cell " + Quoted(r) + " is no cell of a sheet");
      if (row < 0 || cr != row || cc <= col || cc >= kMostColumns)
        return fault("cell " + Quoted(r) + " is out of place");
      col = cc;
      in_cell = true;
      type = Attr(atts, "t");
      value.clear();
      inline_text.clear();
    } else if (in_cell) {
      in_v += name == "v";
      in_t += name == "t";
      in_phonetic += name == "rPh";
    }
  };
  h.end = [&](std::string_view name) {
    if (name == "c" && in_cell) {
      in_cell = false;
      std::string cell;
      if (type == "s") {
        size_t i = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), i);
        if (ec != std::errc() || end != value.data() + value.size() || i >= strings.size())
          return fault("cell refers to a shared string " + Quoted(value) + " that is not there");
        cell = strings[i];
      } else if (type == "inlineStr") {
        cell = inline_text;
      } else if (type == "str" || type == "e" || type == "d") {
        cell = value;  // a formula's text, an error (#N/A), a date
      } else if (type == "b") {
        cell = value == "1" ? "TRUE" : value == "0" ? "FALSE" : value;
      } else {
        cell = NumberText(value);
      }
      if (!cell.empty()) grid[row][col] = std::move(cell);
    } else if (in_cell) {
      in_v -= name == "v" && in_v > 0;
      in_t -= name == "t" && in_t > 0;
      in_phonetic -= name == "rPh" && in_phonetic > 0;
    }
  };
  h.text = [&](std::string_view s) {
    if (in_v) value += s;
    if (in_t && !in_phonetic) inline_text += s;
  };
  return ParseXml(xml, part, h, why);
}

// --- an OpenDocument spreadsheet (.ods) ------------------------------------------

constexpr char kOdsType[] = "application/vnd.oasis.opendocument.spreadsheet";

// A repeat count ("16363"), 1 when none is given; beyond a sheet's rows it
// counts as that many.
bool Repeat(std::string_view text, int& n) {
  n = 1;
  if (text.empty()) return true;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec == std::errc::result_out_of_range) ec = {}, n = kMostRows;
  n = std::min(n, kMostRows);
  return ec == std::errc() && end == text.data() + text.size() && n >= 1;
}

// The first table of content.xml. A row or cell may stand for several
// alike (the empty ones that fill the sheet out to its edges, above all);
// only those with a value are kept, each counted against kMostCells.
bool OdsSheet(const std::string& xml, Grid& grid, std::string& why) {
  const std::string part = "content.xml";
  int tables = 0, row = 0, col = 0, row_repeat = 1, col_repeat = 1, in_cell = 0, paragraphs = 0;
  bool in_table = false, text_value = false;  // text_value: the cell's value is its text
  size_t kept = 0;
  std::string value, text;
  std::map<int, std::string> cells;
  XmlHandlers h;
  auto fault = [&](const std::string& what) {
    if (h.fault.empty()) h.fault = part + " of the spreadsheet: " + what;
  };
  h.start = [&](std::string_view name, const char** atts) {
    if (name == "table") {
      in_table = ++tables == 1;
    } else if (!in_table) {
      return;
    } else if (name == "table-row") {
      cells.clear();
      col = 0;
      if (!Repeat(Attr(atts, "number-rows-repeated", true), row_repeat)) fault("a row's repeat count is no number");
    } else if (name == "table-cell" || name == "covered-table-cell") {
      ++in_cell;
      paragraphs = 0;
      text.clear();
      if (!Repeat(Attr(atts, "number-columns-repeated", true), col_repeat)) fault("a cell's repeat count is no number");
      std::string_view type = Attr(atts, "value-type", true);
      text_value = false;
      value.clear();
      if (type == "float" || type == "percentage" || type == "currency")
        value = NumberText(Attr(atts, "value", true));
      else if (type == "boolean")
        value = Attr(atts, "boolean-value", true) == "true" ? "TRUE" : "FALSE";
      else
        text_value = true;  // a string, a date or a time as shown
    } else if (in_cell && name == "p") {
      if (paragraphs++) text += '\n';
    } else if (in_cell && name == "s") {
      int n = 1;
      if (Repeat(Attr(atts, "c", true), n) && n <= 1024) text.append(size_t(n), ' ');
    } else if (in_cell && name == "tab") {
      text += '\t';
    } else if (in_cell && name == "line-break") {
      text += '\n';
    }
  };
  h.end = [&](std::string_view name) {
    if (name == "table") {
      in_table = false;
    } else if (!in_table) {
      return;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      --in_cell;
      std::string cell = text_value ? text : value;
      if (!cell.empty()) {
        if (col + col_repeat > kMostColumns) return fault("a cell lies beyond the last column");
        for (int i = 0; i < col_repeat; ++i) {
          if (++kept > kMostCells) return fault("more than a million cells hold values");
          cells[col + i] = cell;
        }
      }
      col = std::min(col + col_repeat, kMostColumns);
    } else if (name == "table-row") {
      if (!cells.empty()) {
        if (row + row_repeat > kMostRows) return fault("a row lies beyond the last row");
        for (int i = 0; i < row_repeat; ++i) {
          if (i && (kept += cells.size()) > kMostCells) return fault("more than a million cells hold values");
          grid[row + i] = cells;
        }
      }
      row = std::min(row + row_repeat, kMostRows);
    }
  };
  h.text = [&](std::string_view s) {
    if (in_table && in_cell) text += s;
  };
  return ParseXml(xml, part, h, why);
}

}  // namespace

bool ReadWorkbook(std::string_view bytes, std::vector<SheetRow>& rows, std::string& why) {
  rows.clear();
  why.clear();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  Zip z(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
  if (!z) {
    if (source) zip_source_free(source);
    why = std::string("not a workbook: ") + zip_error_strerror(&error);
    zip_error_fini(&error);
    return false;
  }
  zip_error_fini(&error);
  Grid grid;
  if (Part(z.get(), "mimetype", why).value_or("") == kOdsType) {
    std::optional<std::string> xml = Part(z.get(), "content.xml", why);
    if (!xml) {
      if (why.empty()) why = "not a spreadsheet: it has no content.xml";
      return false;
    }
    if (!OdsSheet(*xml, grid, why)) return false;
  } else {
    if (!why.empty()) return false;
    Parts parts;
    std::vector<std::string> strings;
    if (!FindParts(z.get(), parts, why) || !SharedStrings(z.get(), parts.strings, strings, why))
      return false;
    std::optional<std::string> xml = Part(z.get(), parts.sheet, why);
    if (!xml) {
      if (why.empty()) why = "not a workbook: it has no " + parts.sheet;
      return false;
    }
    if (!Sheet(*xml, parts.sheet, strings, grid, why)) return false;
  }
  size_t cells = 0;
  for (auto& [r, columns] : grid) {
    SheetRow row{r + 1, {}};
    row.cells.resize(size_t(columns.rbegin()->first) + 1);
    if ((cells += row.cells.size()) > kMostCells) {
      why = "the sheet holds more than a million cells; a sheet of all 128 players has 2,709";
      rows.clear();
      return false;
    }
    for (auto& [c, cell] : columns) row.cells[size_t(c)] = std::move(cell);
    rows.push_back(std::move(row));
  }
  // A sheet keeps no cells after a row's last value: each row is as wide
  // as the header, as in the CSV.
  for (SheetRow& row : rows)
    if (row.cells.size() < rows.front().cells.size()) row.cells.resize(rows.front().cells.size());
  return true;
}
