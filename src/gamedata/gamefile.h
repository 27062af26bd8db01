// Inside game data access only: which game files the search path finds, and
// the safety copy made before a game file is first changed.
#pragma once

#include <string>
#include <vector>

// The existing game files of the search path, in search order, one per
// directory (the exact name "ovalstr.exe" first, else the first name that
// matches it without regard to case); once the table is found, only the
// file it was found in.
std::vector<std::string> GameCandidates();
// The file the table was found in; empty before.
const std::string& LocatedGame();

// Makes sure a copy of the game file at `path` stands beside it as
// ovalstr.bak before the file is first written in this run. An existing copy
// is kept as it is. False when no copy stands and none could be made.
bool EnsureSafetyCopy(const std::string& path);
// Forgets which game files have been seen to have their copy (tests).
void ForgetSafetyCopies();
