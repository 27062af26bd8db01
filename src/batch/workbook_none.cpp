// The workbook in a build without its libraries: export and import of a
// workbook say so, and every other command works as it does elsewhere.
#include "batch/workbook.h"

namespace {

constexpr char kNone[] = "workbooks are not supported in this build; export and import a .csv file";

}  // namespace

bool ExportWorkbook(const GameTables&, std::string&, std::string& why) {
  why = kNone;
  return false;
}

bool ReadWorkbook(std::string_view, std::vector<SheetRow>& rows, std::string& why) {
  rows.clear();
  why = kNone;
  return false;
}
