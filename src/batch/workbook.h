// The players as a typed workbook (.xlsx): numbers stored as numbers and
// names as text, so no locale, separator or encoding question arises. The
// build chooses the files behind this: the workbook itself, or a stand-in
// that says the build has none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "batch/batch.h"

// Whether a file is named as a workbook: it ends in ".xlsx", in any case.
inline bool IsWorkbookName(std::string_view file) {
  constexpr std::string_view kEnd = ".xlsx";
  if (file.size() <= kEnd.size()) return false;
  std::string_view end = file.substr(file.size() - kEnd.size());
  for (size_t i = 0; i < kEnd.size(); ++i)
    if ((end[i] >= 'A' && end[i] <= 'Z' ? end[i] + ('a' - 'A') : end[i]) != kEnd[i]) return false;
  return true;
}

// The 128 players as the bytes of a workbook: one sheet, a header row, then
// a row per player; the id and read-only columns locked, every other column
// checked by the spreadsheet as it is typed. False with why not.
bool ExportWorkbook(const GameTables& g, std::string& bytes, std::string& why);

// The first sheet of a workbook as rows of cells, each as the CSV import
// reads a cell (text as SheetText writes it, numbers in their shortest
// form), rows without a value left out, each row as wide as the header.
// False with why the bytes are not a workbook that can be read.
bool ReadWorkbook(std::string_view bytes, std::vector<SheetRow>& rows, std::string& why);
