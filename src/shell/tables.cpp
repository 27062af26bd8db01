// The game's players and team titles read and written as a whole, for the
// commands that work on all of them at once.
#include <cstring>

#include "shell/batch.h"

GameTables ReadGameTables() {
  GameTables g;
  for (int t = 1; t <= 8; ++t) g.blocks[t] = *GetTeam(t);
  // Every GetTeam refreshes all eight titles; the last read is the newest.
  for (int t = 1; t <= 8; ++t) g.teams[t] = Team[t];
  return g;
}

p_type PlayerIn(const GameTables& g, int n) {
  p_type p;
  UnpackRecord(g.blocks[(n - 1) / 16 + 1].data() + ((n - 1) % 16) * kRecordSize, p);
  return p;
}

void SetPlayerIn(GameTables& g, int n, const p_type& p) {
  PackRecord(p, g.blocks[(n - 1) / 16 + 1].data() + ((n - 1) % 16) * kRecordSize);
}

int WriteGameTables(const GameTables& before, const GameTables& after) {
  bool titles = std::memcmp(before.teams, after.teams, sizeof before.teams) != 0;
  for (int t = 1; t <= 8; ++t) Team[t] = after.teams[t];
  int written = 0;
  for (int t = 1; t <= 8; ++t) {
    // Each whole-team write carries all eight titles, so the first one
    // written takes changed titles along.
    bool block = before.blocks[t] != after.blocks[t];
    if (!block && !(titles && written == 0)) continue;
    PutWholeTeam(t, after.blocks[t]);
    ++written;
  }
  return written;
}
