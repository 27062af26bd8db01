// The CSV's columns: one table that gives each its name and the rule of its
// cells. Export, import, diff and the workbook all read this table, so a
// column is one line here.
#pragma once

#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "gamedata/edits.h"
#include "gamedata/records.h"

// In the order export writes them; import applies a row's cells in this
// order too, so a changed running speed comes after the running skill.
enum class Column {
  Player, Team, Slot, TeamName, Abbreviation, Name, Hand, AllRounder, Role,
  Keeper, BowlerType, Photo, Description, BattingSkill, BattingAverage,
  BowlingSkill, BowlingAverage, FieldingPosition, FieldingSkill, RunningSkill,
  RunningSpeed
};

// The kinds of cell: how a value is read, written and compared, and which
// bytes of the player record it stands for. Each kind's rules are one
// overload in columns.cpp (text, number, read-only), fields.cpp (text,
// entry, comparison, words, bytes) and workbook_export.cpp (format and
// check), so that a kind left out of any of them does not compile.
namespace cells {
// Which player the row is, by number, team or slot: read, never written.
struct Place {
  int (*of)(int player);
};
// The team's name and abbreviation, on each row of the team.
struct TeamName {};
struct Abbreviation {};
// The player's name, text of at most kMaxName characters.
struct PlayerName {};
// A bit of the flags and its two words; a yes/no cell also takes the truth
// values that spreadsheets write (TRUE, False) and 1 or 0.
struct Flag {
  int bit;
  const char* on;
  const char* off;
  bool truth_values;
};
// A value 0..hi in the bits `mask` of attribute `attr`, named by `name`
// (nullptr for a value without a name).
struct Named {
  int attr, mask;
  const char* (*name)(int);
  int hi;
};
// The photo's number, a row of the photo table.
struct Photo {};
// The photo's text: read-only, it follows the photo.
struct Description {};
// A skill in attribute `attr`, by its kind's display and entry rules.
struct Skill {
  SkillKind kind;
  int attr;
};
// An average in tenths, in a low and a high attribute.
struct Average {
  int low, high;
};
using Rule = std::variant<Place, TeamName, Abbreviation, PlayerName, Flag, Named, Photo,
                          Description, Skill, Average>;
}  // namespace cells

// The bowler type's word as the CSV writes it; nullptr for 3.
const char* BowlerTypeWord(int v);

struct ColumnRule {
  Column column;
  const char* name;
  cells::Rule cell;
};

inline constexpr ColumnRule kColumns[] = {
    {Column::Player, "player", cells::Place{[](int n) { return n; }}},
    {Column::Team, "team", cells::Place{[](int n) { return TeamSlotOf(n).team; }}},
    {Column::Slot, "slot", cells::Place{[](int n) { return TeamSlotOf(n).slot; }}},
    {Column::TeamName, "team_name", cells::TeamName{}},
    {Column::Abbreviation, "abbreviation", cells::Abbreviation{}},
    {Column::Name, "name", cells::PlayerName{}},
    {Column::Hand, "hand", cells::Flag{kLeftHanded, "Left", "Right", false}},
    {Column::AllRounder, "all_rounder", cells::Flag{kAllRounder, "yes", "no", true}},
    {Column::Role, "role", cells::Flag{kBatsman, "Batsman", "Bowler", false}},
    {Column::Keeper, "keeper", cells::Flag{kKeeper, "yes", "no", true}},
    {Column::BowlerType, "bowler_type", cells::Named{attr::BowlerType, kBowlerType, BowlerTypeWord, kFast}},
    {Column::Photo, "photo", cells::Photo{}},
    {Column::Description, "description", cells::Description{}},
    {Column::BattingSkill, "batting_skill", cells::Skill{SkillKind::Bat, attr::BatSkill}},
    {Column::BattingAverage, "batting_average", cells::Average{attr::BatAverageLow, attr::BatAverageHigh}},
    {Column::BowlingSkill, "bowling_skill", cells::Skill{SkillKind::Bowl, attr::BowlSkill}},
    {Column::BowlingAverage, "bowling_average", cells::Average{attr::BowlAverageLow, attr::BowlAverageHigh}},
    {Column::FieldingPosition, "fielding_position", cells::Named{attr::FieldPosition, 0xFF, FieldPositionName, 12}},
    {Column::FieldingSkill, "fielding_skill", cells::Skill{SkillKind::Field, attr::FieldSkill}},
    {Column::RunningSkill, "running_skill", cells::Skill{SkillKind::Run, attr::RunSkill}},
    {Column::RunningSpeed, "running_speed", cells::Named{attr::RunSpeed, 0xFF, SpeedName, 4}},
};
constexpr int kColumnCount = int(std::size(kColumns));
// Each column's line at its own place, so that the table is read by it.
static_assert([] {
  for (int i = 0; i < kColumnCount; ++i)
    if (kColumns[i].column != Column(i)) return false;
  return true;
}());

inline const ColumnRule& RuleOf(Column c) { return kColumns[int(c)]; }
inline const char* ColumnName(Column c) { return RuleOf(c).name; }
// The columns of text (team_name, abbreviation, name, description): text
// as it is, never read as a number.
bool IsTextColumn(Column c);
// The columns of numbers: the player's place, the photo, skills and averages.
bool IsNumberColumn(Column c);
// The columns of a player's own record (name .. running_speed), as against
// those of his place and his team.
bool IsPlayerField(Column c);
// The columns that tell the player or follow another column: never changed
// by themselves.
bool IsReadOnlyColumn(Column c);
// The column of a header cell: its name without regard to letter case and
// to blanks around it ("Player ", "TEAM").
std::optional<Column> ColumnNamed(std::string_view name);
// For a name that is none: the column whose name is within two letters of
// it (a letter left out, added, changed, or two swapped count one each),
// where that is less than half of the name.
std::optional<Column> ColumnNear(std::string_view name);
// Every column's name in the table's order, with `between` between them:
// "player, team, ..." for a message, "player,team,..." for a header row.
std::string ColumnNames(std::string_view between);
