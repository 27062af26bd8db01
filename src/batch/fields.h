// The columns of the CSV: each field of a player or team as text, the way
// the player editor shows it, and a cell read back by the editor's rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "gamedata/records.h"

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

// Code page 437 bytes as UTF-8, each byte as the glyph the screens show
// (0xFF as the no-break space it stands for, so it reads back as itself).
std::string NameText(std::string_view cp437);
// UTF-8 text as code page 437 bytes. False, with the message, for text that
// is not UTF-8 or holds a character code page 437 has no byte for.
bool NameBytes(std::string_view utf8, std::string& cp437, std::string& error);

// A player field (Name .. RunningSpeed) as export writes it.
std::string FieldText(Column c, const p_type& p);
// Applies a cell to the field, by the rules of the player editor's keys and
// dialogs. Empty on success, else what is wrong; p is unchanged then.
// Description is read-only and is checked by the caller.
std::string SetField(Column c, std::string_view text, p_type& p);
// Whether a cell reads as the field's current value: the same number with
// or without its ".0" and with any zeros after its decimal ("7", "7.0",
// "7.00"), the same word in any case. Such a cell leaves every byte alone,
// even where entering that value would store another byte (several bytes
// show as one skill) or set another field (the running speed).
bool SameValue(Column c, std::string_view text, const p_type& p);

// A text cell as export writes it: with a ' in front when a spreadsheet
// would take it for a formula (=, +, -, @, tab or CR first), or when it
// begins with ' ahead of such a text, so that taking the ' off again is
// never ambiguous.
std::string SheetText(std::string_view text);
// A cell as import reads it: the ' that SheetText adds taken off.
std::string_view FromSheetText(std::string_view cell);

// A team's name and abbreviation as export writes them.
std::string TeamNameText(const t_type& t);
std::string AbbrText(const t_type& t);  // without the blanks that fill it
// The new name or abbreviation into t, as the player editor stores them.
// The eight names' room together is the caller's check.
std::string SetTeamName(std::string_view text, t_type& t);
std::string SetAbbr(std::string_view text, t_type& t);

// Where the text stops being UTF-8: the offset of the first byte that does
// not belong to a UTF-8 character; text.size() when it is all UTF-8.
size_t NotUtf8At(std::string_view text);

// Text read from a file or given by the user (a cell, a file name, a path)
// as it may be shown in a message: control characters and bytes that are
// not UTF-8 as \xHH (\uHHHH for the C1 controls), so that nothing reaches
// the terminal raw. Escaped text comes out of it unchanged.
std::string Escaped(std::string_view text);
// A cell's text for a message, escaped and in quotes; beyond its first
// kQuotedMost characters it is cut off and followed by an ellipsis after the
// closing quote. That is more than any value the game stores (a team name
// has at most 70), so values shown by diff are always whole.
constexpr int kQuotedMost = 72;
std::string Quoted(std::string_view text);

// A whole number in decimal digits only, within lo..hi.
std::optional<int> WholeNumber(std::string_view text, int lo, int hi);
