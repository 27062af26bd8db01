// Inside game data access only: the two steps of a change's transaction
// that keep the history and the game file in agreement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/journal.h"

// Appends the record of the change about to be written (`old` and `fresh`
// as the journal holds them, at offsets in the file) to the history of the
// game at `real_path` whose table is at `base`, and syncs it; made after
// the journal is synced and before the game file is touched. False, with
// the line for the user in `why`, when it could not be recorded: the
// change must then not be made.
bool AppendHistoryRecord(const std::string& real_path, int64_t base, const std::vector<Range>& old,
                         const std::vector<Range>& fresh, std::string& why);
// After the journal put a change's old bytes back: drops that change's
// record, if the history has it, and a record cut short at its end. False
// when the history could not be put right (the journal then stays).
bool DropRolledBackRecord(const std::string& real_path, const std::vector<Range>& old,
                          const std::vector<Range>& fresh);
