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
#include <functional>
#include <vector>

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
bool TitlesHideTable(const TeamTitles& teams, const TitlesWindow& now);
// The same, judged by the game file's bytes as last read; false before
// anything is read.
bool TitlesWouldHideTable(const TeamTitles& teams);
// Why a write of such titles is refused.
inline constexpr char kTitlesHideTable[] =
    "A team name with \"Very fast\" would hide the player table; nothing was written.";

// What the game file holds, each from one read: player n (1..128), team
// t's (1..8) sixteen stored records, the titles.
PlayerRecord ReadPlayer(int n);
TeamBlock ReadTeam(int t);
TeamTitles ReadTitles();

// Player n, or team t's block, with the titles from the same read: what a
// screen shows together.
struct PlayerAndTitles {
  PlayerRecord player;
  TeamTitles titles;
};
PlayerAndTitles ReadPlayerAndTitles(int n);
struct TeamAndTitles {
  TeamBlock block;
  TeamTitles titles;
};
TeamAndTitles ReadTeamAndTitles(int t);

// Every team's block (index 1..8; 0 unused) and the titles, from one read:
// a state the file was in, all of it at once.
struct AllTeams {
  TeamBlock blocks[kTeams + 1]{};
  TeamTitles titles{};
};
AllTeams ReadAllTeams();

// Writes p as player n (1..128) and all eight team names and abbreviations
// from titles. Titles that would hide the table are never written: nothing
// is, and the write-phase DiskError says why.
void PutPlayer(int n, const PlayerRecord& p, const TeamTitles& titles);
// Writes a team block over team t's place; names are left alone.
void PutTeam(int t, const TeamBlock& block);
// Writes a whole new team at once: the block over team t's place and all
// eight team names and abbreviations from titles. Refused as PutPlayer is
// for titles that would hide the table.
void PutWholeTeam(int t, const TeamBlock& block, const TeamTitles& titles);
// Writes the blocks of every team t (1..8) with changed[t] and all eight
// team names and abbreviations from titles, all as one change.
void PutAllTeams(const TeamBlock* blocks, const bool* changed, const TeamTitles& titles);

// Player n's record from its team's block: team position ((n - 1) mod 16) + 1.
PlayerRecord PlayerInBlock(int n, const TeamBlock& block);
// Exchanges the records at team positions p1 and p2 (1..16).
void SwapPlayersInBlock(int p1, int p2, TeamBlock& block);

// The owned bytes as they lie in the game file, from one read: the titles
// (from kTitlesOffset before the table) and the player table. `also`, if
// any, runs while readers still hold the game's shared change lock (so the
// history read in it agrees with the bytes).
struct OwnedImage {
  std::vector<uint8_t> titles, table;
};
OwnedImage ReadOwnedImage(const std::function<void()>& also = {});
// Bytes at an offset from the player table, inside the titles or the table.
struct OwnedBytes {
  int64_t at = 0;
  std::vector<uint8_t> bytes;
};
// Writes them all as one change; parts outside the owned bytes are never
// written (nothing is: the write-phase DiskError).
void PutOwnedBytes(const std::vector<OwnedBytes>& parts);
// The team names and abbreviations from the titles' bytes.
TeamTitles TitlesFromBytes(const uint8_t* titles);
