// The CSV's column table: each column's name, in the order export writes
// them.
#include "batch/columns.h"

namespace {

// Maps Column values to header names and back by position: each entry's index is its enumerator's
// value, so a reordering here must be matched in the enum, or cells land under the wrong header.
const char* const kColumnNames[kColumnCount] = {
    "player",         "team",          "slot",           "team_name",
    "abbreviation",   "name",          "hand",           "all_rounder",
    "role",           "keeper",        "bowler_type",    "photo",
    "description",    "batting_skill", "batting_average", "bowling_skill",
    "bowling_average", "fielding_position", "fielding_skill", "running_skill",
    "running_speed"};

}  // namespace

const char* ColumnName(Column c) { return kColumnNames[int(c)]; }

std::optional<Column> ColumnNamed(std::string_view name) {
  // A kColumnCount raised without a new name leaves a null entry, which this comparison would
  // dereference.
  for (int i = 0; i < kColumnCount; ++i)
    if (name == kColumnNames[i]) return Column(i);
  return std::nullopt;
}

std::string KnownColumns() {
  std::string s;
  // Index 0 gets no separator, giving "player, team, slot" and so on.
  for (int i = 0; i < kColumnCount; ++i) s += std::string(i ? ", " : "") + kColumnNames[i];
  return s;
}
