// Bulk editing from the command line: the game's players as CSV, what
// differs between two game files, and the command line that runs them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gamedata/records.h"
#include "gamedata/storage.h"

// The whole of what the editor owns in a game file: the eight team blocks
// and the eight team names and abbreviations (index 1..8; 0 unused).
struct GameTables {
  TeamBlock blocks[9]{};
  TeamTitles teams{};
};

// Read from the game file (DiskError on failure).
GameTables ReadGameTables();
PlayerRecord PlayerIn(const GameTables& g, int n);  // player number 1..128
void SetPlayerIn(GameTables& g, int n, const PlayerRecord& p);
// Writes every team whose block differs from `before` and all eight
// titles, as one change of the game file. Returns how many teams were
// written (1 when only titles changed, 0 when nothing did).
int WriteGameTables(const GameTables& before, const GameTables& after);

// All 128 players as CSV: a header row, then one row per player, CR LF.
std::string ExportCsv(const GameTables& g);

// One line per changed field, "team 3 slot 5 \"N. Upcott\": batting_skill
// 12.5 -> 13.0", team names and abbreviations first.
std::vector<std::string> DiffTables(const GameTables& before, const GameTables& after);

struct ImportResult {
  std::vector<std::string> problems;  // "FILE:LINE: COLUMN: message"
  GameTables after;                   // the tables with the CSV applied
  int players = 0, teams = 0, team_names = 0, abbreviations = 0;  // changed
};
// Checks every row of `csv` against `before` and applies it to a copy;
// `file` names the input in the problems. Nothing is written here.
ImportResult ImportCsv(std::string_view csv, const std::string& file, const GameTables& before);
// A row of a sheet read by another reader than the CSV one (a workbook):
// its cells as the CSV would hold them, and its line (row number).
struct SheetRow {
  int line = 0;
  std::vector<std::string> cells;
};
// The same checks on rows already read; the first row is the header.
ImportResult ImportTable(std::vector<SheetRow> rows, const std::string& file,
                         const GameTables& before);
// "12 players changed in 2 teams; 1 team name changed".
std::string ImportSummary(const ImportResult& r);

// The program's command line. Returns the exit status of a command, or -1
// when the full-screen editor is to run (after --game has taken effect).
int RunCommandLine(int argc, char** argv);
// Whether the full-screen editor takes the mouse: --no-mouse on the
// command line turns it off.
bool MouseWanted();
