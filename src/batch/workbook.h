// The players as a typed workbook (.xlsx): numbers stored as numbers and
// names as text, so no locale, separator or encoding question arises. The
// build chooses the files behind this: the workbook itself, or a stand-in
// that says the build has none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"

// Whether a file's name ends in `end` (".xlsx"), in any case.
inline bool NamedWith(std::string_view file, std::string_view end) {
  if (file.size() <= end.size()) return false;
  std::string_view tail = file.substr(file.size() - end.size());
  for (size_t i = 0; i < end.size(); ++i)
    if ((tail[i] >= 'A' && tail[i] <= 'Z' ? tail[i] + ('a' - 'A') : tail[i]) != end[i]) return false;
  return true;
}
// A workbook, which export writes and import reads: ".xlsx" in any case.
inline bool IsWorkbookName(std::string_view file) { return NamedWith(file, ".xlsx"); }
// A LibreOffice spreadsheet, which import reads as it reads a workbook.
inline bool IsOdsName(std::string_view file) { return NamedWith(file, ".ods"); }

// The 128 players as the bytes of a workbook: one sheet, a header row, then
// a row per player; the id and read-only columns locked, every other column
// checked by the spreadsheet as it is typed. False with why not.
bool ExportWorkbook(const GameTables& g, std::string& bytes, std::string& why);

// The first sheet of a workbook (or of an .ods spreadsheet) as the rows
// ImportRows takes: text as it is, numbers in their shortest form, rows
// without a value left out, each row as wide as the header.
// False with why the bytes are not a workbook that can be read.
bool ReadWorkbook(std::string_view bytes, std::vector<SheetRow>& rows, std::string& why);
