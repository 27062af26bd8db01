// A CSV of players applied to the game's tables. Every row is checked
// before anything changes; a cell that reads as export would write the
// current value leaves the stored bytes alone.
#include <csv.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "batch/batch.h"
#include "batch/fields.h"
#include "gamedata/edits.h"
#include "gamedata/locator.h"
#include "gamedata/storage.h"

namespace {

using Row = SheetRow;  // line: where the row starts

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

// The rows of the text; false with the line of the fault when it is not CSV.
bool ParseCsv(std::string_view text, std::vector<Row>& rows, int& bad_line, std::string& why) {
  csv_parser p;
  if (csv_init(&p, CSV_STRICT | CSV_STRICT_FINI) != 0) {
    why = "out of memory";
    bad_line = 1;
    return false;
  }
  csv_set_space_func(&p, NoSpace);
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
    bad_line = r.line;
    why = csv_strerror(csv_error(&p));
  }
  csv_free(&p);
  rows = std::move(r.rows);
  return ok;
}

// --- saves in another form than CSV in UTF-8 -------------------------------
// Spreadsheets offer other separators and encodings beside it; the header,
// whose names are known, tells which one a file was saved with.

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

// A file saved as UTF-16, with another separator than the comma, or in a
// single-byte encoding: what was found and what to do instead, one line
// for each. Empty for a CSV in UTF-8 as far as these checks go.
std::vector<WrongSave> WrongSavesOf(std::string_view text) {
  // Nothing else can be read of UTF-16.
  if (LooksUtf16(text)) return {{1, "the file is UTF-16: save it as UTF-8"}};
  std::vector<WrongSave> wrong;
  std::string_view header = text.substr(0, text.find_first_of("\r\n"));
  int by_comma = KnownNames(header, ',');
  if (KnownNames(header, ';') >= std::max(2, by_comma + 1))
    wrong.push_back({1, "fields are separated by ';': save with ',' (comma) as the separator"});
  else if (KnownNames(header, '\t') >= std::max(2, by_comma + 1))
    wrong.push_back({1, "fields are separated by tabs: save with ',' (comma) as the separator"});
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

// A cell as the editor reads it, and whether a row holds anything at all:
// a spreadsheet saves an empty row as a row of empty cells.
bool ReadCells(Row& row) {
  bool any = false;
  for (std::string& cell : row.cells) {
    cell = std::string(FromSheetText(cell));
    any = any || !cell.empty();
  }
  return any;
}

struct Titles {
  std::string text;  // the first row's cell
  int line = 0;
};

class Import {
 public:
  Import(const std::string& file, const GameTables& before) : file_(file), before_(before) {
    result_.after = before;
  }
  ImportResult Run(std::string_view csv);
  ImportResult RunRows(std::vector<Row>& rows);

 private:
  void Problem(int line, const std::string& column, const std::string& message) {
    result_.problems.push_back(file_ + ":" + std::to_string(line) + ": " +
                               (column.empty() ? "" : column + ": ") + message);
  }
  bool Header(const Row& header);
  std::optional<int> Identify(const Row& row);
  void ApplyRow(const Row& row, int n);
  void Titled(const Row& row, int t, Column c, std::map<int, Titles>& given);
  void ApplyTitles();
  void Count();
  const std::string& Cell(const Row& row, Column c) const {
    static const std::string none;
    int i = index_[int(c)];
    return i < 0 ? none : row.cells[size_t(i)];
  }

  std::string file_;
  const GameTables& before_;
  ImportResult result_;
  int index_[kColumnCount];  // the CSV column of each field, -1 when absent
  size_t width_ = 0;
  std::map<int, int> seen_;  // player number -> line
  std::map<int, Titles> names_, abbrs_;
};

bool Import::Header(const Row& header) {
  std::fill(std::begin(index_), std::end(index_), -1);
  width_ = header.cells.size();
  bool ok = true;
  for (size_t i = 0; i < header.cells.size(); ++i) {
    const std::string& name = header.cells[i];
    std::optional<Column> c = ColumnNamed(name);
    if (!c) {
      Problem(header.line, Quoted(name), "unknown column; the columns are " + KnownColumns());
      ok = false;
    } else if (index_[int(*c)] >= 0) {
      Problem(header.line, name, "the column is there twice");
      ok = false;
    } else {
      index_[int(*c)] = int(i);
    }
  }
  bool by_number = index_[int(Column::Player)] >= 0;
  bool by_place = index_[int(Column::Team)] >= 0 && index_[int(Column::Slot)] >= 0;
  if (ok && !by_number && !by_place) {
    Problem(header.line, "player", "no column tells the players: give player, or team and slot");
    ok = false;
  }
  return ok;
}

std::optional<int> Import::Identify(const Row& row) {
  const std::string &number = Cell(row, Column::Player), &team = Cell(row, Column::Team),
                    &slot = Cell(row, Column::Slot);
  std::optional<int> n, t, s;
  bool bad = false;
  if (!number.empty() && !(n = WholeNumber(number, 1, 128)))
    Problem(row.line, "player", "expected 1 to 128, not " + Quoted(number)), bad = true;
  if (!team.empty() && !(t = WholeNumber(team, 1, 8)))
    Problem(row.line, "team", "expected 1 to 8, not " + Quoted(team)), bad = true;
  if (!slot.empty() && !(s = WholeNumber(slot, 1, 16)))
    Problem(row.line, "slot", "expected 1 to 16, not " + Quoted(slot)), bad = true;
  if (bad) return std::nullopt;
  if (team.empty() != slot.empty()) {
    Problem(row.line, team.empty() ? "team" : "slot", "team and slot go together");
    return std::nullopt;
  }
  if (t && n && (*t - 1) * 16 + *s != *n) {
    Problem(row.line, "player",
            "player " + number + " is team " + std::to_string((*n - 1) / 16 + 1) + " slot " +
                std::to_string((*n - 1) % 16 + 1) + ", not team " + team + " slot " + slot);
    return std::nullopt;
  }
  if (t) n = (*t - 1) * 16 + *s;
  if (!n) {
    Problem(row.line, "player", "no player: give player, or team and slot");
    return std::nullopt;
  }
  auto [it, fresh] = seen_.emplace(*n, row.line);
  if (!fresh) {
    Problem(row.line, "player",
            "player " + std::to_string(*n) + " is also on line " + std::to_string(it->second));
    return std::nullopt;
  }
  return n;
}

// The rows of one team that name its title must name the same.
void Import::Titled(const Row& row, int t, Column c, std::map<int, Titles>& given) {
  const std::string& text = Cell(row, c);
  if (text.empty()) return;
  auto [it, fresh] = given.emplace(t, Titles{text, row.line});
  if (!fresh && it->second.text != text)
    Problem(row.line, ColumnName(c),
            Quoted(text) + " differs from " + Quoted(it->second.text) + " for team " +
                std::to_string(t) + " on line " + std::to_string(it->second.line));
}

void Import::ApplyRow(const Row& row, int n) {
  int t = (n - 1) / 16 + 1;
  Titled(row, t, Column::TeamName, names_);
  Titled(row, t, Column::Abbreviation, abbrs_);
  const PlayerRecord old = PlayerIn(before_, n);
  PlayerRecord p = old;
  for (int i = int(Column::Name); i < kColumnCount; ++i) {
    auto c = Column(i);
    const std::string& text = Cell(row, c);
    if (c == Column::Description || text.empty() || SameValue(c, text, old)) continue;
    std::string error = SetField(c, text, p);
    if (!error.empty()) Problem(row.line, ColumnName(c), error);
  }
  const std::string& description = Cell(row, Column::Description);
  if (!description.empty() && description != FieldText(Column::Description, old) &&
      description != FieldText(Column::Description, p))
    Problem(row.line, "description",
            "is read-only: it is the text of the photo; change photo instead");
  SetPlayerIn(result_.after, n, p);
}

void Import::ApplyTitles() {
  int last_name_line = 0;
  for (auto& [t, given] : names_) {
    if (given.text == TeamNameText(before_.teams[t])) continue;
    std::string error = SetTeamName(given.text, result_.after.teams[t]);
    if (!error.empty()) Problem(given.line, "team_name", error);
    last_name_line = std::max(last_name_line, given.line);
  }
  int last_abbr_line = 0;
  for (auto& [t, given] : abbrs_) {
    if (given.text == AbbrText(before_.teams[t])) continue;
    std::string error = SetAbbr(given.text, result_.after.teams[t]);
    if (!error.empty()) Problem(given.line, "abbreviation", error);
    last_abbr_line = std::max(last_abbr_line, given.line);
  }
  // Each name alone was checked above; together with its neighbours and the
  // bytes around the block the text can still form, which storage would
  // refuse only at the write.
  if ((last_name_line || last_abbr_line) && TitlesWouldHideTable(result_.after.teams)) {
    bool by_name = last_name_line >= last_abbr_line;
    Problem(by_name ? last_name_line : last_abbr_line, by_name ? "team_name" : "abbreviation",
            "the team names and abbreviations together would hold \"" + std::string(kAnchorText) +
                "\" ahead of the player table");
  }
  const size_t total = TeamNamesLength(result_.after.teams);
  if (last_name_line && total > size_t(kMaxTeamNames))
    Problem(last_name_line, "team_name",
            "the eight team names would have " + std::to_string(total) +
                " characters together; the game holds " + std::to_string(kMaxTeamNames));
}

void Import::Count() {
  const GameTables& a = result_.after;
  for (int t = 1; t <= 8; ++t) {
    int changed = 0;
    for (int s = 0; s < 16; ++s)
      changed += !std::equal(a.blocks[t].begin() + s * kRecordSize,
                             a.blocks[t].begin() + (s + 1) * kRecordSize,
                             before_.blocks[t].begin() + s * kRecordSize);
    result_.players += changed;
    result_.teams += changed > 0;
    result_.team_names +=
        std::strncmp(a.teams[t].name, before_.teams[t].name, sizeof a.teams[t].name) != 0;
    result_.abbreviations += std::memcmp(a.teams[t].abbr, before_.teams[t].abbr, 4) != 0;
  }
}

ImportResult Import::Run(std::string_view csv) {
  // Spreadsheet programs often begin a UTF-8 file with a byte order mark.
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") csv.remove_prefix(3);
  std::vector<Row> rows;
  int bad_line = 0;
  std::string why;
  if (std::vector<WrongSave> wrong = WrongSavesOf(csv); !wrong.empty()) {
    // Read as CSV in UTF-8, such a file gives only problems not its own.
    for (const WrongSave& w : wrong) Problem(w.line, "", w.message);
  } else if (!ParseCsv(csv, rows, bad_line, why)) {
    Problem(bad_line, "", "not CSV: " + why);
  } else {
    return RunRows(rows);
  }
  return std::move(result_);
}

ImportResult Import::RunRows(std::vector<Row>& rows) {
  if (rows.empty()) {
    Problem(1, "", "no header row");
  } else if (Header(rows.front())) {
    for (size_t i = 1; i < rows.size(); ++i) {
      Row& row = rows[i];
      if (!ReadCells(row)) continue;
      if (row.cells.size() != width_) {
        Problem(row.line, "", std::to_string(row.cells.size()) + " fields where the header has " +
                                  std::to_string(width_));
        continue;
      }
      if (std::optional<int> n = Identify(row)) ApplyRow(row, *n);
    }
    ApplyTitles();
  }
  if (result_.problems.empty()) Count();
  return std::move(result_);
}

std::string Counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

ImportResult ImportCsv(std::string_view csv, const std::string& file, const GameTables& before) {
  return Import(file, before).Run(csv);
}

ImportResult ImportTable(std::vector<SheetRow> rows, const std::string& file,
                         const GameTables& before) {
  return Import(file, before).RunRows(rows);
}

std::string ImportSummary(const ImportResult& r) {
  std::string s = Counted(r.players, "player", "players") + " changed in " +
                  Counted(r.teams, "team", "teams");
  if (r.team_names) s += "; " + Counted(r.team_names, "team name", "team names") + " changed";
  if (r.abbreviations)
    s += "; " + Counted(r.abbreviations, "abbreviation", "abbreviations") + " changed";
  return s;
}
