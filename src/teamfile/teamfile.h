// Team files (.OVS): the six-bit code, the summary and raw lines, saving
// and loading.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gamedata/records.h"

// The edition of the editor this one reproduces: a team file names it in
// its first line, the title screen and the player editor show it.
inline constexpr char kEdition[] = "4.20";

// Six-bit code: value 0..63 -> one of A-Z a-z 0-9 { }, and back.
char SixBitChar(int value);
int SixBitValue(char c);  // -1 for a character outside the code

// The 30-character coded word of a player's 22 attribute bytes.
std::string EncodeWord(const PlayerRecord& p);
// Decodes a coded word into the 22 attributes of p; false (p unchanged) when the
// word is not exactly 30 characters of the code.
bool DecodeWord(const std::string& word, PlayerRecord& p);

// One summary line and one raw line, without the line end.
std::string SummaryLine(const PlayerRecord& p);
std::string RawLine(const PlayerRecord& p);

// Where a file written whole beside `path` is put in its place: over a
// regular file (the one a link leads to, so the link stays) that may be
// written, or under the new name. Nothing when the name is taken by anything
// else (a directory, a FIFO, a device) or by a file that may not be written.
std::optional<std::string> SaveTarget(const std::string& path);

// Team t (1..8) as stored in the game file, written to the team file at
// `path` exactly as named; true when the file is in place and reads back
// to the same team. False, with any old file kept, when the name is taken
// by anything but a regular file that may be written, or when the file
// cannot be written whole or would not read back.
bool SaveTeamFile(int t, const std::string& path);
// The team file at `path` loaded into slot t: all or nothing, the team
// written at once. False when the file is not a regular, valid team file,
// or when its team name would hide the player table (nothing written).
bool LoadTeamFile(int t, const std::string& path);

