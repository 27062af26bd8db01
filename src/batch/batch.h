// Bulk editing from the command line: the game's players as CSV, what
// differs between two game files, and the command line that runs them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/records.h"
#include "gamedata/storage.h"

namespace CLI {
class App;
}

// The whole of what the editor owns in a game file: the eight team blocks
// and the eight team names and abbreviations (index 1..8; 0 unused).
struct GameTables {
  TeamBlock blocks[kTeams + 1]{};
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

// How the CSV is written: the comma and the decimal point, or the ';' and
// the decimal comma that spreadsheets in German, French and other locales
// expect (import reads either without being told).
struct CsvForm {
  char separator = ',';
  bool decimal_comma = false;
};
// All 128 players as CSV: a header row, then one row per player, CR LF.
std::string ExportCsv(const GameTables& g, CsvForm form = {});

// How the differences are told.
struct DiffStyle {
  // Each slot labelled by the name it holds after rather than before.
  bool label_after = false;
  // A player found whole in another slot of his team is one line,
  // "team 1: N. Upcott slot 5 -> 1", instead of a change of every field.
  bool moves = false;
  // The game's own bytes no column shows, and skill bytes whose shown
  // value is the same ("(byte3 222 -> 75)").
  bool game_bytes = true;
};
// One line per changed field, "team 3 slot 5 \"N. Upcott\": batting_skill
// 12.5 -> 13.0", team names and abbreviations first, moves after them.
std::vector<std::string> DiffTables(const GameTables& before, const GameTables& after,
                                    const DiffStyle& style = {});

struct ImportResult {
  std::vector<std::string> problems;  // "FILE:LINE: COLUMN: message"
  std::vector<std::string> notes;     // what was read otherwise than named: "FILE:LINE: ..."
  GameTables after;                   // the tables with the CSV applied
  int players = 0, teams = 0, team_names = 0, abbreviations = 0;  // changed
};
// Checks every row of `csv` against `before` and applies it to a copy;
// `file` names the input in the problems. Nothing is written here.
ImportResult ImportCsv(std::string_view csv, const std::string& file, const GameTables& before);
// A sheet's row of cells as text in UTF-8, with the line (or row) of the
// file it starts on.
struct SheetRow {
  int line = 0;
  std::vector<std::string> cells;
};
// The header row, then the players' rows, checked and applied by the same
// rules whatever kind of file they were read from (ImportCsv reads a CSV
// into them). Nothing is written here.
ImportResult ImportRows(std::vector<SheetRow> rows, const std::string& file,
                        const GameTables& before);
// "12 players changed in 2 teams; 1 team name changed".
std::string ImportSummary(const ImportResult& r);

// The full-screen editor's own options, which the shell owns: declared on
// the command line's parser, so that they are parsed with the rest (before
// a command too) and refused as any option is, and their words in the help.
struct EditorOptions {
  std::function<void(CLI::App&)> declare;
  std::string usage;  // the first usage line's end, after "[--game PATH] "
  std::string help;   // lines of the help's options, after --game's
};
// The program's command line. Returns the exit status of a command, or -1
// when the full-screen editor is to run (after --game has taken effect).
int RunCommandLine(int argc, char** argv, const EditorOptions& editor);
