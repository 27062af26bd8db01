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
std::optional<Column> ColumnNamed(std::string_view name);  // exact name
// "player, team, ...", for the message about an unknown column.
std::string KnownColumns();
