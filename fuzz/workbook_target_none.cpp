// The workbook target in a build without workbooks: any bytes are refused
// with the one line that says so.
#include <string_view>

#include "targets.h"
#include "batch/workbook.h"

std::string CheckWorkbookImport(const uint8_t* data, size_t size) {
  std::vector<SheetRow> rows;
  std::string why;
  if (ReadWorkbook(std::string_view(reinterpret_cast<const char*>(data), size), rows, why))
    return "a build without workbooks read one";
  if (why.find("not supported in this build") == std::string::npos) return "refused with: " + why;
  return {};
}
