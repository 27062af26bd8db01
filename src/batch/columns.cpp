// The column table's questions, and header cells matched to its names.
#include "batch/columns.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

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

// What kind of column a cell rule makes.
struct Sort {
  bool text = false, number = false, player = false, read_only = false;
};

struct SortOf {
  Sort operator()(const cells::Place&) const { return {.number = true, .read_only = true}; }
  Sort operator()(const cells::TeamName&) const { return {.text = true}; }
  Sort operator()(const cells::Abbreviation&) const { return {.text = true}; }
  Sort operator()(const cells::PlayerName&) const { return {.text = true, .player = true}; }
  Sort operator()(const cells::Flag&) const { return {.player = true}; }
  Sort operator()(const cells::Named&) const { return {.player = true}; }
  Sort operator()(const cells::Photo&) const { return {.number = true, .player = true}; }
  Sort operator()(const cells::Description&) const {
    return {.text = true, .player = true, .read_only = true};
  }
  Sort operator()(const cells::Skill&) const { return {.number = true, .player = true}; }
  Sort operator()(const cells::Average&) const { return {.number = true, .player = true}; }
};

Sort SortOfColumn(Column c) { return std::visit(SortOf{}, RuleOf(c).cell); }

}  // namespace

const char* BowlerTypeWord(int v) {
  return v >= 0 && v <= kFast ? BowlerTypeName(v, BowlerTypeText::Csv) : nullptr;
}

bool IsTextColumn(Column c) { return SortOfColumn(c).text; }
bool IsNumberColumn(Column c) { return SortOfColumn(c).number; }
bool IsPlayerField(Column c) { return SortOfColumn(c).player; }
bool IsReadOnlyColumn(Column c) { return SortOfColumn(c).read_only; }

std::optional<Column> ColumnNamed(std::string_view name) {
  const std::string folded = Folded(name);
  for (const ColumnRule& rule : kColumns)
    if (folded == rule.name) return rule.column;
  return std::nullopt;
}

std::optional<Column> ColumnNear(std::string_view name) {
  const std::string folded = Folded(name);
  // Beyond the longest name by more than two, no name is near; and the
  // table stays small for a cell of any length.
  size_t longest = 0;
  for (const ColumnRule& rule : kColumns) longest = std::max(longest, std::strlen(rule.name));
  if (folded.empty() || folded.size() > longest + 2) return std::nullopt;
  std::optional<Column> best;
  size_t best_distance = 3;
  for (const ColumnRule& rule : kColumns)
    if (size_t d = Distance(folded, rule.name); d < best_distance) best = rule.column, best_distance = d;
  // A short name two letters off is as likely a column of the user's own
  // ("age" is not "name").
  if (best && 2 * best_distance >= folded.size()) return std::nullopt;
  return best;
}

std::string ColumnNames(std::string_view between) {
  std::string s;
  for (const ColumnRule& rule : kColumns) s.append(s.empty() ? "" : between).append(rule.name);
  return s;
}
