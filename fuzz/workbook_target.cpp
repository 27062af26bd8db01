// Any bytes as a workbook given to `ovsedit import`, applied to a fixture
// game. The first byte picks what the rest is: the whole archive, the rows
// of its sheet, its shared strings, or the rows of an .ods spreadsheet's
// table, so that mutations reach the XML readers and not only the
// archive's checksums.
#include <string_view>

#include "fixture.h"
#include "targets.h"
#include "batch/batch.h"
#include "batch/workbook.h"
#include "gamedata/locator.h"
#include "support/seams.h"
#include "support/zip_parts.h"

namespace {

// Rows that name the players and some fields, with shared strings 0..3.
const char kRows[] =
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
    "<c r=\"C1\" t=\"s\"><v>2</v></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\" t=\"s\"><v>3</v></c><c r=\"C2\"><v>9.5</v></c></row>";

std::string Workbook(uint8_t mode, std::string_view rest) {
  switch (mode % 4) {
    case 0: return std::string(rest);
    case 3: return ZipOf(SpreadsheetAround(std::string(rest)), false);
    case 1:
      return ZipOf(WorkbookAround(std::string(rest),
                                  "<si><t>player</t></si><si><t>name</t></si><si><t>batting_skill</t></si>"
                                  "<si><t>A. Name</t></si>"),
                   false);
    default: return ZipOf(WorkbookAround(kRows, std::string(rest)), false);
  }
}

}  // namespace

std::string CheckWorkbookImport(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  FreshGame fresh;
  const GameDir& game = fresh.game();
  const std::string book =
      Workbook(data[0], std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  std::vector<SheetRow> rows;
  std::string why;
  if (!ReadWorkbook(book, rows, why)) {
    if (why.empty()) return "refused without a reason";
    if (!rows.empty()) return "refused but rows were given";
    return {};
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i && rows[i].line <= rows[i - 1].line) return "rows out of order";
    if (rows[i].cells.size() < rows[0].cells.size()) return "a row narrower than the header";
    bool any = false;
    for (const std::string& cell : rows[i].cells) any = any || !cell.empty();
    if (!any) return "a row without a value";
  }
  GameTables before = ReadGameTables();
  ImportResult r = ImportRows(std::move(rows), "f.xlsx", before);
  if (!r.problems.empty()) {
    for (const std::string& p : r.problems)
      if (p.rfind("f.xlsx:", 0) != 0) return "problem without its place: " + p;
    if (game.bytes() != game.original()) return "refused workbook but the game file changed";
    return {};
  }
  WriteGameTables(before, r.after);
  // What the game file now holds exports and imports back unchanged (as
  // CSV: the workbook's writer works through files on the disk, which the
  // targets keep clear of).
  ResetLocator();
  GameTables stored = ReadGameTables();
  ImportResult again = ImportCsv(ExportCsv(stored), "again.csv", stored);
  if (!again.problems.empty()) return "export of the result refused: " + again.problems[0];
  if (again.players + again.team_names + again.abbreviations != 0)
    return "export then import changed the tables";
  return {};
}
