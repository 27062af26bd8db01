// The fields of the CSV: each field of a player or team as text, the way
// the player editor shows it, and a cell read back by the editor's rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/cell_text.h"
#include "batch/columns.h"
#include "batch/numbers.h"
#include "text/cp437.h"
#include "gamedata/records.h"

// A player field (Name .. RunningSpeed) as export writes it.
std::string FieldText(Column c, const PlayerRecord& p);
// Applies a cell to the field, by the rules of the player editor's keys and
// dialogs. Empty on success, else what is wrong; p is unchanged then.
// Description is read-only and is checked by the caller.
std::string SetField(Column c, std::string_view text, PlayerRecord& p);
// Whether a cell reads as the field's current value: the same number with
// or without its ".0" and with any zeros after its decimal ("7", "7.0",
// "7.00"), the same word in any case. Such a cell leaves every byte alone,
// even where entering that value would store another byte (several bytes
// show as one skill) or set another field (the running speed).
bool SameValue(Column c, std::string_view text, const PlayerRecord& p);
// The words a column of named values or yes/no takes, as export writes
// them; empty for the other columns. A spreadsheet offers them as a list.
std::vector<std::string> FieldWords(Column c);

// A team's name and abbreviation as export writes them.
std::string TeamNameText(const TeamTitle& t);
std::string AbbrText(const TeamTitle& t);  // without the blanks that fill it
// The new name or abbreviation into t, as the player editor stores them.
// The eight names' room together is the caller's check.
std::string SetTeamName(std::string_view text, TeamTitle& t);
std::string SetAbbr(std::string_view text, TeamTitle& t);
