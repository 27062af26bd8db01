// The CSV's columns.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// In the order export writes them; import applies a row's cells in this
// order too, so a changed running speed comes after the running skill.
enum class Column {
  Player, Team, Slot, TeamName, Abbreviation, Name, Hand, AllRounder, Role,
  Keeper, BowlerType, Photo, Description, BattingSkill, BattingAverage,
  BowlingSkill, BowlingAverage, FieldingPosition, FieldingSkill, RunningSkill,
  RunningSpeed
};
constexpr int kColumnCount = 21;

const char* ColumnName(Column c);
// The columns of names (team_name, abbreviation, name, description): text
// as it is, never read as a number.
bool IsTextColumn(Column c);
// The column of a header cell: its name without regard to letter case and
// to blanks around it ("Player ", "TEAM").
std::optional<Column> ColumnNamed(std::string_view name);
// For a name that is none: the column whose name is within two letters of
// it (a letter left out, added, changed, or two swapped count one each),
// where that is less than half of the name.
std::optional<Column> ColumnNear(std::string_view name);
// "player, team, ...", for the message about an unknown column.
std::string KnownColumns();
