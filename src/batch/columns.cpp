// The CSV's column table: each column's name, in the order export writes
// them.
#include "batch/columns.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

const char* const kColumnNames[kColumnCount] = {
    "player",         "team",          "slot",           "team_name",
    "abbreviation",   "name",          "hand",           "all_rounder",
    "role",           "keeper",        "bowler_type",    "photo",
    "description",    "batting_skill", "batting_average", "bowling_skill",
    "bowling_average", "fielding_position", "fielding_skill", "running_skill",
    "running_speed"};

std::string Folded(std::string_view name) {
  size_t a = name.find_first_not_of(" \t"), b = name.find_last_not_of(" \t");
  std::string s(a == std::string_view::npos ? std::string_view() : name.substr(a, b - a + 1));
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Letters to change, add, remove or swap (next to each other) to turn a
// into b.
size_t Distance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

const char* ColumnName(Column c) { return kColumnNames[int(c)]; }

bool IsTextColumn(Column c) {
  return c == Column::TeamName || c == Column::Abbreviation || c == Column::Name ||
         c == Column::Description;
}

std::optional<Column> ColumnNamed(std::string_view name) {
  const std::string folded = Folded(name);
  for (int i = 0; i < kColumnCount; ++i)
    if (folded == kColumnNames[i]) return Column(i);
  return std::nullopt;
}

std::optional<Column> ColumnNear(std::string_view name) {
  const std::string folded = Folded(name);
  // Beyond the longest name by more than two, no name is near; and the
  // table stays small for a cell of any length.
  if (folded.empty() || folded.size() > 19) return std::nullopt;
  std::optional<Column> best;
  size_t best_distance = 3;
  for (int i = 0; i < kColumnCount; ++i)
    if (size_t d = Distance(folded, kColumnNames[i]); d < best_distance) best = Column(i), best_distance = d;
  // A short name two letters off is as likely a column of the user's own
  // ("age" is not "name").
  if (best && 2 * best_distance >= folded.size()) return std::nullopt;
  return best;
}

std::string KnownColumns() {
  std::string s;
  for (int i = 0; i < kColumnCount; ++i) s += std::string(i ? ", " : "") + kColumnNames[i];
  return s;
}
