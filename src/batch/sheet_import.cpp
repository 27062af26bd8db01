// A sheet's rows applied to the game's tables, whatever kind of file they
// were read from. Every row is checked before anything changes; a cell
// that reads as export would write the current value leaves the stored
// bytes alone. What a spreadsheet or a data tool adds on its own (an
// index, empty columns, a column of the user's notes) is left aside and
// named; what it may have changed is refused with what to do.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>

#include "batch/batch.h"
#include "batch/fields.h"
#include "gamedata/edits.h"
#include "gamedata/locator.h"
#include "gamedata/storage.h"

namespace {

using Row = SheetRow;

// Whether a row holds anything at all: a spreadsheet saves an empty row as
// a row of empty cells.
bool AnyCell(const Row& row) {
  for (const std::string& cell : row.cells)
    if (!cell.empty()) return true;
  return false;
}

// A header cell that names nothing: empty, blanks, or what pandas calls a
// column without a name when it reads one ("Unnamed: 0").
bool Unnamed(std::string_view name) {
  if (name.find_first_not_of(" \t") == std::string_view::npos) return true;
  constexpr std::string_view kPandas = "Unnamed: ";
  return name.substr(0, kPandas.size()) == kPandas && name.size() > kPandas.size() &&
         name.find_first_not_of("0123456789", kPandas.size()) == std::string_view::npos;
}

// "column 3 (C)": by number and by the letters a spreadsheet shows.
std::string ColumnPlace(size_t i) {
  std::string letters;
  for (size_t n = i + 1; n > 0; n = (n - 1) / 26) letters.insert(letters.begin(), char('A' + (n - 1) % 26));
  return "column " + std::to_string(i + 1) + " (" + letters + ")";
}

// How data tools write a value they do not have.
bool MissingMark(std::string_view cell) {
  for (const char* mark : {"NA", "NaN", "nan", "N/A", "#N/A", "NULL", "null", "None"})
    if (cell == mark) return true;
  return false;
}

struct Titles {
  std::string text;
  int line = 0;  // of the first row that gives it
};

// A row's team name and abbreviation, as given.
struct RowTitles {
  int line = 0, team = 0, player = 0;
  std::string name, abbr;
};

using Values = std::array<std::string, kColumnCount>;

class Import {
 public:
  Import(const std::string& file, const GameTables& before) : file_(file), before_(before) {
    result_.after = before;
  }
  ImportResult Run(std::vector<Row>& rows);

 private:
  void Problem(int line, const std::string& column, const std::string& message) {
    result_.problems.push_back(file_ + ":" + std::to_string(line) + ": " +
                               (column.empty() ? "" : column + ": ") + message);
  }
  void Note(int line, const std::string& message) {
    result_.notes.push_back(file_ + ":" + std::to_string(line) + ": " + message);
  }
  bool Header(const std::vector<Row>& rows);
  bool HeaderBelow(const std::vector<Row>& rows);
  void UnnamedColumn(const std::vector<Row>& rows, size_t i);
  bool Fit(Row& row);
  bool ReadValues(const Row& row, Values& v);
  std::optional<int> Identify(const Row& row, const Values& v);
  void ApplyRow(const Row& row, const Values& v, int n);
  void CheckTitles();
  std::optional<Titles> Majority(int t, std::string RowTitles::*field) const;
  void ApplyTitles();
  void Count();

  std::string file_;
  const GameTables& before_;
  ImportResult result_;
  int index_[kColumnCount];  // the sheet's column of each field, -1 when absent
  size_t width_ = 0;         // the header's cells
  size_t needed_ = 0;        // the cells a row must have: empty columns at the end may lack
  std::vector<bool> empty_;  // the columns without a name or a value
  std::map<int, int> seen_;  // player number -> line
  std::vector<RowTitles> titles_;
};

// A header sorted into the body: the first row names no column, a later
// one does.
bool Import::HeaderBelow(const std::vector<Row>& rows) {
  for (size_t r = 1; r < rows.size(); ++r) {
    int known = 0;
    for (const std::string& cell : rows[r].cells) known += ColumnNamed(cell).has_value();
    if (known >= 2) {
      Problem(rows[r].line, "",
              "this is the header row, below line " + std::to_string(rows[0].line) +
                  ": move it back to the top (a sort may have taken it along)");
      return true;
    }
  }
  return false;
}

// A column without a name: nothing at all (as spreadsheets leave at the
// end), the row numbers a data tool adds (pandas' index, R's row names),
// or values that must be the user's.
void Import::UnnamedColumn(const std::vector<Row>& rows, size_t i) {
  std::vector<std::pair<int, const std::string*>> values;
  for (size_t r = 1; r < rows.size(); ++r)
    if (AnyCell(rows[r]) && i < rows[r].cells.size() && !rows[r].cells[i].empty())
      values.emplace_back(rows[r].line, &rows[r].cells[i]);
  if (values.empty()) {
    empty_[i] = true;
    return;
  }
  size_t filled = 0;
  for (size_t r = 1; r < rows.size(); ++r) filled += AnyCell(rows[r]);
  bool numbers = values.size() == filled;
  int first = -1, last = -1;
  for (auto& [line, text] : values) {
    std::optional<int> v = WholeNumber(*text, 0, kPlayers);
    if (!v || *v <= last) numbers = false;
    if (!numbers) break;
    if (first < 0) first = *v;
    last = *v;
  }
  if (numbers) {
    Note(rows[0].line, ColumnPlace(i) + " has no name and holds the row numbers " +
                           std::to_string(first) + " to " + std::to_string(last) +
                           " (an index or row names): ignored");
    return;
  }
  Problem(rows[0].line, "",
          ColumnPlace(i) + " has no name but holds values (line " + std::to_string(values[0].first) +
              ": " + Quoted(*values[0].second) + "): give it a name or remove it");
}

bool Import::Header(const std::vector<Row>& rows) {
  const Row& header = rows.front();
  std::fill(std::begin(index_), std::end(index_), -1);
  width_ = header.cells.size();
  empty_.assign(width_, false);
  int known = 0;
  for (const std::string& name : header.cells) known += ColumnNamed(name).has_value();
  if (known == 0) {
    if (!HeaderBelow(rows))
      Problem(header.line, "", "the header names no column of the game; the columns are " + ColumnNames(", "));
    return false;
  }
  const size_t problems = result_.problems.size();
  for (size_t i = 0; i < header.cells.size(); ++i) {
    const std::string& name = header.cells[i];
    std::optional<Column> c = ColumnNamed(name);
    if (c && index_[int(*c)] >= 0) {
      Problem(header.line, ColumnName(*c), "the column is there twice");
    } else if (c) {
      index_[int(*c)] = int(i);
    } else if (Unnamed(name)) {
      UnnamedColumn(rows, i);
    } else if (std::optional<Column> near = ColumnNear(name)) {
      // Left aside, a misspelt column would lose the user's edits in it.
      Problem(header.line, Quoted(name),
              std::string("unknown column; did you mean ") + ColumnName(*near) + "?");
    } else {
      Note(header.line, Quoted(name) + ": not a column of the game: ignored");
    }
  }
  needed_ = width_;
  while (needed_ > 0 && empty_[needed_ - 1]) --needed_;
  bool ok = result_.problems.size() == problems;
  bool by_number = index_[int(Column::Player)] >= 0;
  bool by_place = index_[int(Column::Team)] >= 0 && index_[int(Column::Slot)] >= 0;
  if (ok && !by_number && !by_place) {
    Problem(header.line, "player", "no column tells the players: give player, or team and slot");
    ok = false;
  }
  return ok;
}

// The row as wide as the header: cells of empty columns at the end may be
// missing, and empty cells beyond the header are nothing.
bool Import::Fit(Row& row) {
  size_t n = row.cells.size();
  while (row.cells.size() > width_ && row.cells.back().empty()) row.cells.pop_back();
  if (row.cells.size() > width_ || row.cells.size() < needed_) {
    Problem(row.line, "", std::to_string(n) + " fields where the header has " + std::to_string(width_));
    return false;
  }
  row.cells.resize(width_);
  return true;
}

// The row's cells as the fields read them: numbers in any locale's form,
// text composed; a cell that can only be a mistake is a problem.
bool Import::ReadValues(const Row& row, Values& v) {
  bool ok = true;
  for (int i = 0; i < kColumnCount; ++i) {
    auto c = Column(i);
    if (index_[i] < 0) continue;
    const std::string& cell = row.cells[size_t(index_[i])];
    if (IsTextColumn(c)) {
      v[size_t(i)] = Composed(cell);
      continue;
    }
    std::string why;
    if (MissingMark(cell)) {
      Problem(row.line, ColumnName(c),
              Quoted(cell) + " marks a missing value: leave the cell empty instead (in R, "
                             "write.csv(x, na = \"\"))");
      ok = false;
    } else if (std::optional<std::string> number = LocaleNumber(cell, why)) {
      v[size_t(i)] = *number;
    } else {
      Problem(row.line, ColumnName(c), Quoted(cell) + " " + why);
      ok = false;
    }
  }
  return ok;
}

std::optional<int> Import::Identify(const Row& row, const Values& v) {
  const std::string &number = v[int(Column::Player)], &team = v[int(Column::Team)],
                    &slot = v[int(Column::Slot)];
  std::optional<int> n, t, s;
  bool bad = false;
  auto read = [&](const std::string& cell, int most, const char* column, std::optional<int>& to) {
    if (cell.empty() || (to = WholeNumber(cell, 1, most))) return;
    Problem(row.line, column, "expected 1 to " + std::to_string(most) + ", not " + Quoted(cell));
    bad = true;
  };
  read(number, kPlayers, "player", n);
  read(team, kTeams, "team", t);
  read(slot, kSlots, "slot", s);
  if (bad) return std::nullopt;
  if (team.empty() != slot.empty()) {
    Problem(row.line, team.empty() ? "team" : "slot", "team and slot go together");
    return std::nullopt;
  }
  if (t && n && PlayerNumber(*t, *s) != *n) {
    Problem(row.line, "player",
            "player " + std::to_string(*n) + " is team " + std::to_string(TeamSlotOf(*n).team) +
                " slot " + std::to_string(TeamSlotOf(*n).slot) + ", not team " + std::to_string(*t) +
                " slot " + std::to_string(*s));
    return std::nullopt;
  }
  if (t) n = PlayerNumber(*t, *s);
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

constexpr char kMisread[] =
    "this looks like UTF-8 that was read as Windows-1252 once: re-open the file as UTF-8";

void Import::ApplyRow(const Row& row, const Values& v, int n) {
  int t = TeamSlotOf(n).team;
  RowTitles given{row.line, t, n, v[int(Column::TeamName)], v[int(Column::Abbreviation)]};
  if (!given.name.empty() || !given.abbr.empty()) titles_.push_back(std::move(given));
  const PlayerRecord old = PlayerIn(before_, n);
  PlayerRecord p = old;
  for (const ColumnRule& rule : kColumns) {
    const Column c = rule.column;
    const std::string& text = v[size_t(c)];
    if (!IsPlayerField(c) || IsReadOnlyColumn(c) || text.empty() || SameValue(c, text, old)) continue;
    if (IsTextColumn(c) && MisreadUtf8(text)) {
      Problem(row.line, rule.name, Quoted(text) + ": " + kMisread);
      continue;
    }
    std::string error = SetField(c, text, p);
    if (!error.empty()) Problem(row.line, rule.name, error);
  }
  const std::string& description = v[int(Column::Description)];
  if (!description.empty() && description != FieldText(Column::Description, old) &&
      description != FieldText(Column::Description, p))
    Problem(row.line, "description",
            "is read-only: it is the text of the photo; change photo instead");
  SetPlayerIn(result_.after, n, p);
}

// What most of a team's rows give (the earliest on a tie).
std::optional<Titles> Import::Majority(int t, std::string RowTitles::*field) const {
  std::map<std::string, std::pair<int, int>> count;  // text -> rows, first line
  for (const RowTitles& r : titles_)
    if (r.team == t && !(r.*field).empty()) {
      auto [it, fresh] = count.emplace(r.*field, std::pair{0, r.line});
      ++it->second.first;
    }
  std::optional<Titles> best;
  int most = 0;
  for (auto& [text, c] : count)
    if (c.first > most || (c.first == most && c.second < best->line))
      best = Titles{text, c.second}, most = c.first;
  return best;
}

// The rows of one team that name its title must name the same. A row that
// names another team's title instead was moved there from that team: one
// line says so.
void Import::CheckTitles() {
  std::map<int, std::optional<Titles>> names, abbrs;
  for (int t = 1; t <= kTeams; ++t) names[t] = Majority(t, &RowTitles::name), abbrs[t] = Majority(t, &RowTitles::abbr);
  for (const RowTitles& r : titles_) {
    const std::optional<Titles>&name = names[r.team], &abbr = abbrs[r.team];
    bool name_differs = !r.name.empty() && r.name != name->text;
    bool abbr_differs = !r.abbr.empty() && r.abbr != abbr->text;
    if (!name_differs && !abbr_differs) continue;
    int from = 0;
    for (int u = 1; u <= kTeams && !from; ++u)
      if (u != r.team && (r.name.empty() || r.name == TeamNameText(before_.teams[u])) &&
          (r.abbr.empty() || r.abbr == AbbrText(before_.teams[u])))
        from = u;
    if (from) {
      std::string what = !r.name.empty() && !r.abbr.empty()
                             ? Quoted(r.name) + " and " + Quoted(r.abbr) + " are the name and abbreviation"
                         : !r.name.empty() ? Quoted(r.name) + " is the name"
                                           : Quoted(r.abbr) + " is the abbreviation";
      std::string u = std::to_string(from), t = std::to_string(r.team);
      Problem(r.line, r.name.empty() ? "abbreviation" : "team_name",
              what + " of team " + u + ", but player " + std::to_string(r.player) + " is in team " +
                  t + ": was the row moved from team " + u + "? Give it team " + t +
                  "'s or leave the cells empty");
      continue;
    }
    if (name_differs)
      Problem(r.line, "team_name",
              Quoted(r.name) + " differs from " + Quoted(name->text) + " for team " +
                  std::to_string(r.team) + " on line " + std::to_string(name->line));
    if (abbr_differs)
      Problem(r.line, "abbreviation",
              Quoted(r.abbr) + " differs from " + Quoted(abbr->text) + " for team " +
                  std::to_string(r.team) + " on line " + std::to_string(abbr->line));
  }
}

void Import::ApplyTitles() {
  CheckTitles();
  int last_name_line = 0, last_abbr_line = 0;
  std::map<int, size_t> grown;  // line -> characters the name there adds
  for (int t = 1; t <= kTeams; ++t) {
    if (std::optional<Titles> given = Majority(t, &RowTitles::name);
        given && given->text != TeamNameText(before_.teams[t])) {
      std::string error = MisreadUtf8(given->text) ? Quoted(given->text) + ": " + kMisread
                                                   : SetTeamName(given->text, result_.after.teams[t]);
      if (!error.empty()) Problem(given->line, "team_name", error);
      last_name_line = std::max(last_name_line, given->line);
      size_t now = strnlen(result_.after.teams[t].name, sizeof result_.after.teams[t].name);
      size_t was = strnlen(before_.teams[t].name, sizeof before_.teams[t].name);
      if (now > was) grown[given->line] = now - was;
    }
    if (std::optional<Titles> given = Majority(t, &RowTitles::abbr);
        given && given->text != AbbrText(before_.teams[t])) {
      std::string error = MisreadUtf8(given->text) ? Quoted(given->text) + ": " + kMisread
                                                   : SetAbbr(given->text, result_.after.teams[t]);
      if (!error.empty()) Problem(given->line, "abbreviation", error);
      last_abbr_line = std::max(last_abbr_line, given->line);
    }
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
  // Too long together: told on the row whose name, read in the file's
  // order, takes them past the room.
  const size_t total = TeamNamesLength(result_.after.teams);
  if (last_name_line && total > size_t(kMaxTeamNames)) {
    size_t length = total;
    for (auto& [line, more] : grown) length -= more;
    int line = last_name_line;
    for (auto& [at, more] : grown)
      if ((length += more) > size_t(kMaxTeamNames)) {
        line = at;
        break;
      }
    Problem(line, "team_name",
            "the eight team names would have " + std::to_string(total) +
                " characters together; the game holds " + std::to_string(kMaxTeamNames));
  }
}

void Import::Count() {
  const GameTables& a = result_.after;
  for (int t = 1; t <= kTeams; ++t) {
    int changed = 0;
    for (int s = 0; s < kSlots; ++s)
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

// A row below the header that is the header again, as joined files give.
bool IsHeaderAgain(const Row& row, const Row& header) {
  int named = 0;
  for (size_t i = 0; i < row.cells.size(); ++i) {
    if (row.cells[i].empty()) continue;
    if (!ColumnNamed(row.cells[i]) || i >= header.cells.size() ||
        ColumnNamed(row.cells[i]) != ColumnNamed(header.cells[i]))
      return false;
    ++named;
  }
  return named >= 2;
}

ImportResult Import::Run(std::vector<Row>& rows) {
  if (rows.empty()) {
    Problem(1, "", "no header row");
  } else if (Header(rows)) {
    for (size_t i = 1; i < rows.size(); ++i) {
      Row& row = rows[i];
      if (!AnyCell(row)) continue;
      if (IsHeaderAgain(row, rows.front())) {
        Problem(row.line, "", "the header row again: remove it");
        continue;
      }
      Values v;
      if (!Fit(row) || !ReadValues(row, v)) continue;
      if (std::optional<int> n = Identify(row, v)) ApplyRow(row, v, *n);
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

ImportResult ImportRows(std::vector<SheetRow> rows, const std::string& file,
                        const GameTables& before) {
  return Import(file, before).Run(rows);
}

std::string ImportSummary(const ImportResult& r) {
  std::string s = Counted(r.players, "player", "players") + " changed in " +
                  Counted(r.teams, "team", "teams");
  if (r.team_names) s += "; " + Counted(r.team_names, "team name", "team names") + " changed";
  if (r.abbreviations)
    s += "; " + Counted(r.abbreviations, "abbreviation", "abbreviations") + " changed";
  return s;
}
