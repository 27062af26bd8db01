// Inside game data access only: which game files the search path finds,
// where the player table and the owned bytes lie in one, the safety copy
// made before a game file is first changed, and the undoing of a change a
// run left unfinished.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/journal.h"
#include "gamedata/records.h"
#include "platform/platform.h"

// The existing game files of the search path, in search order, one per
// directory (the exact name "ovalstr.exe" first, else the first name that
// matches it without regard to case); once the game file is locked or the
// table is found, only that file.
std::vector<std::string> GameCandidates();
// The game file or folder named for this run (--game); empty for the
// search path.
const std::string& ChosenGamePath();
// The file the table was found in; empty before.
const std::string& LocatedGame();
// The identity of the file the table was found in, taken from the open
// file the search read; none before.
const std::optional<plat::FileId>& LocatedId();

// The pure search, over a whole file's bytes (a recovery's check): the
// table's offset, or -1 when the anchor is missing or the table would not
// fit. The same result as the search of the file itself.
int64_t LocateTable(const uint8_t* data, size_t size);

// Where the editor's bytes lie, from the player table: the titles (the
// team-name block and the abbreviation table, one after the other) and the
// table itself. Nothing else of the game file is ever written.
constexpr int64_t kTitlesOffset = -kNameBlockBack;
constexpr int64_t kTitlesBytes = kNameBlockBack - kTitlesEndBack;
constexpr int64_t kTableBytes = kPlayers * kRecordSize;
// Those two spans for a table at `base`.
std::vector<Span> OwnedSpans(int64_t base);

// Makes sure a copy of the game file at `path` (whose table is at `base`)
// stands beside the file itself (links followed) as ovalstr.bak, its name
// in the letter case of the game's, before the file is first written in
// this run. An existing copy is kept as it is when it can be trusted: a
// regular file (links followed) that is not the game file itself, has the
// game file's size and holds the game file's bytes everywhere but in the
// ranges the editor owns. A new copy is given its name only when the game
// still reads as what was copied. False when no trusted copy stands and
// none could be made; `why` then holds a line for the user when the cause
// is an entry of that name that is no copy, or a game file that changed
// while it was copied.
bool EnsureSafetyCopy(const std::string& path, int64_t base, std::string& why);
// Undoes a change of the game file at `game` that a run left unfinished,
// under the file's lock, waiting a while for one that another ovsedit is
// still making; a notice says what was done. Raises the read-phase
// DiskError, with its line, when the journal cannot be used. True when a
// journal stays after its old bytes went back (its folder cannot be
// written), the lock held from then on.
bool UndoUnfinished(const std::string& game);

