/*
 * Fills the session from the game file and writes its player back.
 */
#include "screens/session.h"

#include "gamedata/history.h"

void ReadPlayerInto(Session& s, int n) {
  PlayerAndTitles read = ReadPlayerAndTitles(n);
  s.record = read.player;
  s.titles = read.titles;
}

TeamBlock ReadTeamInto(Session& s, int t) {
  TeamAndTitles read = ReadTeamAndTitles(t);
  // Only the titles enter the session; s.record keeps its earlier player.
  s.titles = read.titles;
  return read.block;
}

void WritePlayer(const Session& s) {
  if (s.read_only) return;
  RecordAs as("player editor");
  PutPlayer(s.player, s.record, s.titles);
}
