// The fuzz targets as plain checks, so that the same code runs under
// libFuzzer (fuzz/entry.cpp) and replays saved inputs in the test suite.
// Each takes any bytes and returns an empty string when every property
// held, else what went wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The bytes as a team file loaded through File/Open into a fixture game
// file: refused with the game file untouched, or loaded with every change
// inside the name block, the abbreviations and the current team's players.
std::string CheckTeamFileLoad(const uint8_t* data, size_t size);
// The bytes as the fields of a well-formed team file (team name,
// abbreviation, player names, attribute bytes): it loads, the game file
// holds exactly what the loading rules make of the fields, and saving the
// team and loading that file back changes nothing.
std::string CheckTeamFields(const uint8_t* data, size_t size);
// The bytes as a game file: the table offset found equals a byte-by-byte
// search, in memory and through the file search.
std::string CheckLocator(const uint8_t* data, size_t size);
// The bytes as terminal input: key codes are bytes, every 0 is followed by
// a scan code, at most two codes per byte, and the split into reads does
// not matter.
std::string CheckKeyDecoder(const uint8_t* data, size_t size);
// The bytes as key codes into the line entry: the text equals a model of
// the entry's rules and never exceeds its limit.
std::string CheckLineInput(const uint8_t* data, size_t size);
// The bytes as typed text in the skill and average dialogs: the stored
// bytes stay as they were or take a value that the entry rules give.
std::string CheckValueDialogs(const uint8_t* data, size_t size);
// The bytes as a CSV for `ovsedit import` on a fixture game: refused with
// the game file untouched and problems free of control bytes, or applied with every changed byte inside the
// name block, the abbreviations and the player table, the game file then
// holding what was applied, and its export importing back unchanged.
std::string CheckCsvImport(const uint8_t* data, size_t size);
// The bytes as a workbook for `ovsedit import FILE.xlsx` (the first byte
// picks whether the rest is the archive, its sheet's rows, its shared
// strings or an .ods table's rows): refused with a reason and the game untouched, or read as rows
// in order, each as wide as the header, which import as CSV rows do, and
// whose result exports and imports back unchanged. Without
// workbooks in the build: refused with the line that says so.
std::string CheckWorkbookImport(const uint8_t* data, size_t size);
