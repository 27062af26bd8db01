// The game's players and team titles read and written as a whole, for the
// commands that work on all of them at once.
#include <cstring>

#include "batch/batch.h"

// One read of everything: separate reads could each see another state.
GameTables ReadGameTables() {
  const AllTeams all = ReadAllTeams();
  GameTables g;
  for (int t = 1; t <= kTeams; ++t) g.blocks[t] = all.blocks[t];
  g.teams = all.titles;
  return g;
}

PlayerRecord PlayerIn(const GameTables& g, int n) {
  const TeamSlot place = TeamSlotOf(n);
  return PlayerInBlock(place.slot, g.blocks[place.team]);
}

void SetPlayerIn(GameTables& g, int n, const PlayerRecord& p) {
  const TeamSlot place = TeamSlotOf(n);
  PackRecord(p, g.blocks[place.team].data() + SlotOffset(place.slot));
}

int WriteGameTables(const GameTables& before, const GameTables& after) {
  bool titles = std::memcmp(before.teams.data(), after.teams.data(), sizeof before.teams) != 0;
  bool changed[kTeams + 1] = {};
  int teams = 0;
  for (int t = 1; t <= kTeams; ++t) teams += changed[t] = before.blocks[t] != after.blocks[t];
  if (teams == 0 && !titles) return 0;
  // All teams and titles in one change: an import is whole or absent.
  PutAllTeams(after.blocks, changed, after.teams);
  return teams == 0 ? 1 : teams;
}
