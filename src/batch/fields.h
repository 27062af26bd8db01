// The fields of the CSV: each field of a player or team as text, the way
// the player editor shows it, and a cell read back by the editor's rules.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"
#include "batch/cell_text.h"
#include "batch/columns.h"
#include "batch/numbers.h"
#include "text/cp437.h"
#include "gamedata/records.h"

// A player field (IsPlayerField) as export writes it.
std::string FieldText(Column c, const PlayerRecord& p);
// Any column's cell of player n as export writes it: his place, his team's
// name and abbreviation, or a field of his.
std::string CellText(Column c, const GameTables& g, int n);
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

// The bits of the stored record a column stands for: byte `offset` of the
// record (attribute n is byte n - 1, the name follows the attributes).
struct OwnedBits {
  int offset, mask;
};
std::vector<OwnedBits> OwnedBytes(Column c);
// The attribute behind a value that several stored bytes show alike (a
// skill); nullopt where the text tells every stored value apart.
std::optional<int> ShownAlikeAttr(Column c);

// A team's name and abbreviation as export writes them.
std::string TeamNameText(const TeamTitle& t);
std::string AbbrText(const TeamTitle& t);  // without the blanks that fill it
// The new name or abbreviation into t, as the player editor stores them.
// The eight names' room together is the caller's check.
std::string SetTeamName(std::string_view text, TeamTitle& t);
std::string SetAbbr(std::string_view text, TeamTitle& t);
