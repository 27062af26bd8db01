// Finding the game file and the player table inside it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

// An open C stream that closes itself.
using FileCloser = plat::FileCloser;
using File = plat::File;

constexpr int64_t kEditionOffset = 441237;

// The text the game stores just ahead of the player table. Its first place
// in the game file (letters compared as they are, from offset 1 on) fixes
// where the table is taken to lie.
inline constexpr char kAnchorText[] = "Very fast";
inline constexpr size_t kAnchorSize = sizeof kAnchorText - 1;

// The offset of the first stored player record. The first call searches
// the game file for the anchor text; later calls return the cached offset. Raises the read-phase DiskError when
// no game file opens, no anchor is found, or the table would not lie inside
// the file. Before anything of the file is read, a change a run left
// unfinished is undone from its journal, under the file's lock.
int64_t PlayerTableOffset();
// Whether the table has been found in this run (PlayerTableOffset then
// returns at once).
bool TableFound();

// The game file the search path finds first (the current directory first,
// the file name matched without regard to case); empty when none exists.
std::string GamePath();

// Replaces the search path for this run with one game file, or with the
// game file (matched without regard to case) in a folder.
void UseGamePath(const std::string& path);

// Finds the game file and locks it against a second ovsedit for the rest of
// the process. False, with one line for the user in `message`, when another
// ovsedit holds it. True when no game file exists (PlayerTableOffset
// reports that).
// The message names the file as it is; whoever shows it escapes it.
// Once locked, a change a run left unfinished is undone from its journal
// (one line about it goes to the notice); false with the line when that
// cannot be done.
bool LockGame(std::string& message);

// Where the lines about undone changes go: the program shows them on
// standard error, escaped as every name is; none are shown until this is
// set. The line names the files as they are.
void SetNotice(std::function<void(const std::string&)> notice);

// True when a file name (in any folder) has the extension of the game's
// journal, "jnl", in any letter case: a run of the game beside it would take
// it for a journal, so no command writes its output under such a name.
bool IsJournalName(const std::string& name);

// The safety copy beside the game file at `game` (links followed): the
// game as it was before this editor first changed it.
std::string SafetyCopyPath(const std::string& game);
