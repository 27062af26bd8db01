// What the screens share over a run: the team and the player the user is
// at, and what was last read of them. The program keeps one and hands it to
// each screen.
#pragma once

#include <string>

#include "gamedata/records.h"
#include "gamedata/storage.h"

struct Session {
  int team = 1;           // the team browsed or edited, 1..8
  int player = 1;         // the player browsed or edited, 1..128
  PlayerRecord record{};  // a player as last read, or as the editor changes it
  TeamTitles titles{};    // the eight teams' titles as last read, or as edited
  // A line for the user that stays on the browser's bottom row for the run
  // (a change undone after a crash, a game that cannot be written).
  std::string notice;
  // The game file cannot be changed: the screens browse and write nothing.
  bool read_only = false;
};
// What a screen says to a change asked of a read-only game.
constexpr char kReadOnlyNote[] = "Read-only game: nothing is written";

// Player n into s.record and the titles into s.titles, from one read.
void ReadPlayerInto(Session& s, int n);
// Team t's block, the titles into s.titles from the same read.
TeamBlock ReadTeamInto(Session& s, int t);
// s.record written as player s.player, with s.titles; nothing when the
// game is read-only.
void WritePlayer(const Session& s);
