// A sheet's rows applied to the game's tables, whatever kind of file they
// were read from. Every row is checked before anything changes; a cell
// that reads as export would write the current value leaves the stored
// bytes alone.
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

using Row = SheetRow;

// Whether a row holds anything at all: a spreadsheet saves an empty row as
// a row of empty cells.
bool AnyCell(const Row& row) {
  for (const std::string& cell : row.cells)
    if (!cell.empty()) return true;
  return false;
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
  ImportResult Run(std::vector<Row>& rows);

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

ImportResult Import::Run(std::vector<Row>& rows) {
  if (rows.empty()) {
    Problem(1, "", "no header row");
  } else if (Header(rows.front())) {
    for (size_t i = 1; i < rows.size(); ++i) {
      Row& row = rows[i];
      if (!AnyCell(row)) continue;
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
