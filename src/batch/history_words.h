// The history of changes in a player's words: each record's fields old ->
// new in the words of diff, and a one-line summary.
#pragma once

#include <string>
#include <vector>

#include "gamedata/history.h"

// Every field the record changed, one line each, as diff shows it.
std::vector<std::string> HistoryFieldLines(const HistoryRecord& r);
// "team 3 slot 5 \"K. Dalash\": batting_skill 8.8 -> 9.8" for a change of
// one field, else "12 players in 3 teams".
std::string HistorySummary(const HistoryRecord& r);
// One line of the listing: "#12  2027-01-02 18:05  player editor: ...".
std::string HistoryLine(const HistoryRecord& r);
// What another program changed, for a refused undo or redo: "team 3 slot 5
// \"K. Dalash\": batting_skill 9.8 -> 7.0" (as written -> as it is now).
std::string RefusalWords(const HistoryRefusal& refusal);
