// The players as a workbook, written by libxlsxwriter. Every range and list
// the spreadsheet checks comes from the rules the import applies, so what
// the sheet takes is what the import takes.
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <memory>
#include <sstream>

#include "batch/fields.h"
#include "batch/workbook.h"
#include "gamedata/edits.h"
#include "gamedata/photos.h"
#include "gamedata/records.h"

namespace fs = std::filesystem;

namespace {

// A temporary file's name, removed again with this: libxlsxwriter writes
// only to a named file.
class TempName {
 public:
  TempName() {
    std::error_code ec;
    fs::path dir = fs::temp_directory_path(ec);
    std::string pattern = ((ec ? fs::path("/tmp") : dir) / "ovsedit-XXXXXX").string();
    int fd = mkstemp(pattern.data());
    if (fd >= 0) {
      close(fd);
      name_ = pattern;
    }
  }
  ~TempName() {
    if (!name_.empty()) std::remove(name_.c_str());
  }
  TempName(const TempName&) = delete;
  TempName& operator=(const TempName&) = delete;
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// The cell's text of each column for every player, header first.
std::vector<std::vector<std::string>> Cells(const GameTables& g) {
  std::vector<std::vector<std::string>> rows(kPlayers + 1);
  for (const ColumnRule& rule : kColumns) rows[0].push_back(rule.name);
  for (int n = 1; n <= kPlayers; ++n)
    for (const ColumnRule& rule : kColumns) rows[size_t(n)].push_back(CellText(rule.column, g, n));
  return rows;
}

// "N2": the column's first data cell, which a check's formula is written for.
std::string FirstCell(int col) {
  char name[LXW_MAX_CELL_NAME_LENGTH];
  lxw_rowcol_to_cell(name, 1, lxw_col_t(col));
  return name;
}

// The check of one column, and the words that explain it.
struct Check {
  lxw_data_validation dv{};
  std::string formula, message;
  std::vector<std::string> words;
  std::vector<char*> list;
};

// A skill: its whole parts and tenths as SkillAllowed takes them, with one
// decimal.
void SkillCheck(SkillKind kind, const std::string& x, Check& k) {
  int lo = 0, hi = 0;
  for (int w = 99; w >= 0; --w)
    if (SkillAllowed(kind, w, 0)) lo = w, hi = hi ? hi : w;
  const int top = TopTenth(kind);
  k.formula = "AND(ISNUMBER(" + x + ")," + x + ">=" + std::to_string(lo) + "," + x +
              "<=" + std::to_string(hi) + "." + std::to_string(top) + ",ROUND(" + x + ",1)=" + x +
              (top < 9 ? ",MOD(ROUND(" + x + "*10,0),10)<=" + std::to_string(top) : "") + ")";
  k.message = "A skill from " + std::to_string(lo) + ".0 to " + std::to_string(hi) + "." +
              std::to_string(top) + ", with one decimal" +
              (top < 9 ? " (no tenth of " + std::to_string(top + 1) + ")." : ".");
}

// How a column's cells are formatted: the locked ones as they are, the
// others as what may be typed.
enum class Format { Id, LockedText, Whole, Tenths, Text };

// Each kind of cell's format and check (none for the locked ones), by the
// rules the import applies.
struct CheckFor {
  Column c;
  std::string x;  // the column's first data cell
  Check& k;

  // At most `most` characters; with `between`, at least one too.
  void Length(bool between, int most, const std::string& message) const {
    lxw_data_validation& dv = k.dv;
    dv.validate = LXW_VALIDATION_TYPE_LENGTH;
    dv.criteria = between ? LXW_VALIDATION_CRITERIA_BETWEEN : LXW_VALIDATION_CRITERIA_LESS_THAN_OR_EQUAL_TO;
    dv.minimum_number = 1;
    dv.maximum_number = most;
    dv.value_number = most;
    k.message = message;
  }
  Format Words() const {
    k.words = FieldWords(c);
    k.dv.validate = LXW_VALIDATION_TYPE_LIST;
    for (std::string& w : k.words) k.list.push_back(w.data());
    k.list.push_back(nullptr);
    k.dv.value_list = k.list.data();
    k.message = "One of: ";
    for (const std::string& w : k.words) k.message += (&w == &k.words[0] ? "" : ", ") + w;
    k.message += ".";
    return Format::Text;
  }

  Format operator()(const cells::Place&) const { return Format::Id; }
  Format operator()(const cells::TeamName&) const {
    Length(false, kMaxTeamNames,
           "The eight team names have at most " + std::to_string(kMaxTeamNames) + " characters together.");
    return Format::Text;
  }
  Format operator()(const cells::Abbreviation&) const {
    Length(true, kAbbrSize, "1 to " + std::to_string(kAbbrSize) + " characters.");
    return Format::Text;
  }
  Format operator()(const cells::PlayerName&) const {
    Length(false, kMaxName, "At most " + std::to_string(kMaxName) + " characters.");
    return Format::Text;
  }
  Format operator()(const cells::Flag&) const { return Words(); }
  Format operator()(const cells::Named&) const { return Words(); }
  Format operator()(const cells::Photo&) const {
    lxw_data_validation& dv = k.dv;
    dv.validate = LXW_VALIDATION_TYPE_INTEGER;
    dv.criteria = LXW_VALIDATION_CRITERIA_BETWEEN;
    dv.minimum_number = 0;
    dv.maximum_number = double(std::size(photo) - 1);
    k.message = "A photo number from 0 to " + std::to_string(std::size(photo) - 1) + ".";
    return Format::Whole;
  }
  Format operator()(const cells::Description&) const { return Format::LockedText; }
  Format operator()(const cells::Skill& s) const {
    SkillCheck(s.kind, x, k);
    return Format::Tenths;
  }
  Format operator()(const cells::Average&) const {
    k.formula = "AND(ISNUMBER(" + x + ")," + x + ">=0," + x + "<=" + TenthsText(kMaxTenths) +
                ",ROUND(" + x + ",1)=" + x + ")";
    k.message = "An average from 0.0 to " + TenthsText(kMaxTenths) + ", with one decimal.";
    return Format::Tenths;
  }
};

// The column's format, and its check into k (none: no message).
Format CheckOf(Column c, int col, Check& k) {
  k.dv.error_type = LXW_VALIDATION_ERROR_TYPE_STOP;
  k.dv.ignore_blank = LXW_VALIDATION_ON;
  const Format format = std::visit(CheckFor{c, FirstCell(col), k}, RuleOf(c).cell);
  if (!k.formula.empty()) {
    k.dv.validate = LXW_VALIDATION_TYPE_CUSTOM_FORMULA;
    k.formula = "=" + k.formula;
    k.dv.value_formula = k.formula.data();
  }
  k.dv.error_title = const_cast<char*>(ColumnName(c));
  k.dv.error_message = k.message.data();
  return format;
}

bool Write(const GameTables& g, const std::string& path, std::string& why) {
  const std::vector<std::vector<std::string>> rows = Cells(g);
  lxw_workbook* wb = workbook_new(path.c_str());
  if (!wb) {
    why = "cannot make the workbook";
    return false;
  }
  lxw_worksheet* ws = workbook_add_worksheet(wb, "players");
  auto format = [&](bool locked, const char* number_format) {
    lxw_format* f = workbook_add_format(wb);
    if (!locked) format_set_unlocked(f);
    format_set_num_format(f, number_format);
    return f;
  };
  lxw_format* header = workbook_add_format(wb);
  format_set_bold(header);
  lxw_format* id = format(true, "0");
  lxw_format* locked_text = format(true, "@");
  lxw_format* whole = format(false, "0");
  lxw_format* tenths = format(false, "0.0");
  // Text format, so that a name typed as digits stays text.
  lxw_format* text = format(false, "@");
  std::vector<Check> checks(kColumnCount);
  for (int col = 0; col < kColumnCount; ++col) {
    const Column c = Column(col);
    size_t width = 0;
    for (const std::vector<std::string>& row : rows) width = std::max(width, row[size_t(col)].size());
    worksheet_set_column(ws, lxw_col_t(col), lxw_col_t(col), double(std::min<size_t>(width, 40) + 2),
                         nullptr);
    worksheet_write_string(ws, 0, lxw_col_t(col), ColumnName(c), header);
    Check& check = checks[size_t(col)];
    const Format kind = CheckOf(c, col, check);
    lxw_format* f = kind == Format::Id ? id
                    : kind == Format::LockedText ? locked_text
                    : kind == Format::Whole ? whole
                    : kind == Format::Tenths ? tenths
                                             : text;
    for (int r = 1; r <= kPlayers; ++r) {
      const std::string& cell = rows[size_t(r)][size_t(col)];
      // The classic locale's stream: the point is a point in any locale.
      std::istringstream in(cell);
      in.imbue(std::locale::classic());
      double v = 0;
      if (IsNumberColumn(c) && in >> std::noskipws >> v && in.peek() == std::char_traits<char>::eof())
        worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(col), v, f);
      else
        worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(col), cell.c_str(), f);
    }
    if (!check.message.empty() &&
        worksheet_data_validation_range(ws, 1, lxw_col_t(col), kPlayers, lxw_col_t(col),
                                        &check.dv) != LXW_NO_ERROR) {
      workbook_close(wb);
      why = std::string("cannot make the check of the column ") + ColumnName(c);
      return false;
    }
  }
  worksheet_freeze_panes(ws, 1, 0);
  lxw_protection protection{};
  protection.format_columns = 1;
  protection.format_rows = 1;
  worksheet_protect(ws, nullptr, &protection);
  lxw_error e = workbook_close(wb);
  if (e != LXW_NO_ERROR) {
    why = std::string("cannot make the workbook: ") + lxw_strerror(e);
    return false;
  }
  return true;
}

}  // namespace

bool ExportWorkbook(const GameTables& g, std::string& bytes, std::string& why) {
  TempName temp;
  if (temp.name().empty()) {
    why = "cannot make a temporary file for the workbook";
    return false;
  }
  if (!Write(g, temp.name(), why)) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(temp.name().c_str(), "rb"),
                                                    std::fclose);
  bytes.clear();
  char buf[64 * 1024];
  size_t n;
  while (f && (n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.append(buf, n);
  if (!f || std::ferror(f.get())) {
    why = "cannot read back the workbook made in " + temp.name();
    return false;
  }
  return true;
}
