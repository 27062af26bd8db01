// Reading and writing players, team names, abbreviations and whole team
// blocks in the game file. Each call opens and closes the file; a failure
// raises DiskError (see diskerror.h). Every write is one change, made whole
// or not at all even when the run ends in the middle of it: the next run
// puts the old bytes back from the journal beside the game file before it
// reads anything. A write that fails says in its DiskError's reason what
// state the file is in.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "gamedata/locator.h"
#include "gamedata/records.h"

using TeamBlock = std::array<uint8_t, kTeamBlockSize>;

// The titles as they lie in the game file: the name block and then the
// abbreviation table, with the file's bytes on either side into which an
// anchor text could run from them (zero where the file has none).
constexpr int kTitlesSize = kNameBlockSize + 8 * 4;
constexpr int kTitlesMargin = int(kAnchorSize) - 1;
using TitlesWindow = std::array<uint8_t, kTitlesMargin + kTitlesSize + kTitlesMargin>;

// True when the titles of teams[1..8], packed over `now` as a write packs
// them, would hold the anchor text, inside one name or with the bytes
// around: the titles lie ahead of the player table, so the next search
// would take the wrong bytes for the table.
bool TitlesHideTable(const TeamTitle* teams, const TitlesWindow& now);
// The same, judged by the game file's bytes as last read; false before
// anything is read.
bool TitlesWouldHideTable(const TeamTitle* teams);
// Why a write of such titles is refused.
inline constexpr char kTitlesHideTable[] =
    "A team name with \"Very fast\" would hide the player table; nothing was written.";

// The eight teams' titles, entries 1..8 (0 unused).
using TeamTitles = std::array<TeamTitle, 9>;

// What the game file holds, each from one read: player n (1..128), team
// t's (1..8) sixteen stored records, the titles.
PlayerRecord ReadPlayer(int n);
TeamBlock ReadTeam(int t);
TeamTitles ReadTitles();

// For the screens, whose state they are: Player filled with player n
// (1..128) and all eight Team entries with the titles, from one read.
void GetPlayer(int n);
// Writes Player as player n and all eight team names and abbreviations.
// Titles that would hide the table are never written: nothing is, and the
// write-phase DiskError says why.
void PutPlayer(int n);
// Team t's (1..8) sixteen stored records; also refreshes all of Team from
// the same read.
std::unique_ptr<TeamBlock> GetTeam(int t);
// Writes a team block over team t's place; names are left alone.
void PutTeam(int t, const TeamBlock& block);
// Writes a whole new team at once: the block over team t's place and all
// eight team names and abbreviations from Team. Refused as PutPlayer is for
// titles that would hide the table.
void PutWholeTeam(int t, const TeamBlock& block);
// Writes the blocks of every team t (1..8) with changed[t] and all eight
// team names and abbreviations from titles[1..8], all as one change.
void PutAllTeams(const TeamBlock* blocks, const bool* changed, const TeamTitle* titles);

// Unpacks team position ((n - 1) mod 16) + 1 of the block into Player.
void MemGetPlayer(int n, const TeamBlock& block);
// Exchanges the records at team positions p1 and p2 (1..16).
void MemSwapPlayers(int p1, int p2, TeamBlock& block);
