// Reading and writing players, team names, abbreviations and whole team
// blocks in the game file. Each call opens and closes the file; a failure
// raises DiskError (see diskerror.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "gamedata/records.h"

using TeamBlock = std::array<uint8_t, kTeamBlockSize>;

// Fills Player with player n (1..128) and all eight Team entries.
void GetPlayer(int n);
// Writes Player as player n and all eight team names and abbreviations.
void PutPlayer(int n);
// Team t's (1..8) sixteen stored records; also refreshes all of Team.
std::unique_ptr<TeamBlock> GetTeam(int t);
// Writes a team block over team t's place; names are left alone.
void PutTeam(int t, const TeamBlock& block);
// Writes a whole new team at once: the block over team t's place and all
// eight team names and abbreviations from Team, one write per contiguous
// range, so an interrupted run leaves the old team or the new one.
void PutWholeTeam(int t, const TeamBlock& block);

// Unpacks team position ((n - 1) mod 16) + 1 of the block into Player.
void MemGetPlayer(int n, const TeamBlock& block);
// Exchanges the records at team positions p1 and p2 (1..16).
void MemSwapPlayers(int p1, int p2, TeamBlock& block);
