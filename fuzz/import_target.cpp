// Any bytes as a CSV given to `ovsedit import`, applied to a fixture game.
#include <cstring>
#include <string_view>

#include "fixture.h"
#include "targets.h"
#include "gamedata/locator.h"
#include "batch/batch.h"
#include "support/seams.h"

namespace {

// Every changed byte lies in the name block, the abbreviations or the
// player table.
std::string ImportOwnedChanges(const std::vector<uint8_t>& before,
                               const std::vector<uint8_t>& after, int32_t base) {
  if (before.size() != after.size()) return "game file size changed";
  size_t names = size_t(base - kNameBlockBack), abbrs_end = size_t(base - kTitlesEndBack);
  // Covers the players of all eight teams, since one CSV may change several; CheckOwnedChanges
  // allows a single team's block.
  size_t table = size_t(base), table_end = table + 128 * size_t(kRecordSize);
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    if ((i < names || i >= abbrs_end) && (i < table || i >= table_end))
      return "byte at offset " + std::to_string(i) + " changed outside the owned ranges";
  }
  return {};
}

// Teams are numbered 1 to 8, so entry 0 is not compared. Names compare as C strings, so bytes
// after the NUL do not matter, while all 4 abbreviation bytes do.
bool ImportSameTables(const GameTables& a, const GameTables& b) {
  for (int t = 1; t <= 8; ++t)
    if (a.blocks[t] != b.blocks[t] || std::strncmp(a.teams[t].name, b.teams[t].name, 75) != 0 ||
        std::memcmp(a.teams[t].abbr, b.teams[t].abbr, 4) != 0)
      return false;
  return true;
}

}  // namespace

std::string CheckCsvImport(const uint8_t* data, size_t size) {
  FreshGame fresh;
  const GameDir& game = fresh.game();
  GameTables before = ReadGameTables();
  std::string_view csv(reinterpret_cast<const char*>(data), size);
  ImportResult r = ImportCsv(csv, "f.csv", before);
  // Problems and the lines naming what was left aside: each with its place,
  // and nothing of the file raw.
  for (const std::vector<std::string>* lines : {&r.problems, &r.notes})
    for (const std::string& p : *lines) {
      if (p.rfind("f.csv:", 0) != 0) return "line without its place: " + p;
      for (char c : p)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "control byte in: " + p;
    }
  if (!r.problems.empty()) {
    if (game.bytes() != game.original()) return "refused CSV but the game file changed";
    return {};
  }
  WriteGameTables(before, r.after);
  std::vector<uint8_t> after = game.bytes();
  std::string fault = ImportOwnedChanges(game.original(), after, game.table());
  if (fault.empty()) fault = CheckNameBlock(after, game.table());
  if (!fault.empty()) return fault;
  // What was applied is what the game file now holds, and exporting it and
  // importing that again changes nothing more.
  ResetLocator();
  GameTables stored = ReadGameTables();
  if (!ImportSameTables(stored, r.after)) return "the game file holds other tables than applied";
  ImportResult again = ImportCsv(ExportCsv(stored), "again.csv", stored);
  if (!again.problems.empty()) return "export of the result refused: " + again.problems[0];
  if (!ImportSameTables(again.after, stored)) return "export then import changed the tables";
  return {};
}
