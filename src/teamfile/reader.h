// Reading a team file by the loading rules, shared by File/Open and by the
// check a save makes before it puts its file in place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "gamedata/records.h"

// No valid team file comes near these; anything larger is refused before
// it is read.
constexpr size_t kMaxTeamFile = 64 * 1024;
// The longest line the editor writes is under 100 characters; a label and
// a value, each as long as the reader's word buffer, stay well below this.
constexpr size_t kMaxTeamFileLine = 255;

// What a team file holds: the header's team name and abbreviation as they
// stand (not yet cut to what the game keeps), and the sixteen players of
// the raw section, each name cut to the game's 20 characters.
struct TeamFileData {
  std::string name, abbr;
  PlayerRecord players[kSlots];
};

// The text of a team file read by the loading rules; nothing when it is
// not a valid team file.
std::optional<TeamFileData> ParseTeamFile(std::string_view text);
// The team file at `path`; nothing when it cannot be opened, is not a
// regular file, is too large or is not a valid team file.
std::optional<TeamFileData> ReadTeamFile(const std::string& path);

// The parts of a load that File/Open shows step by step. `titles` takes the
// other slots' titles from the game file and the file's in slot t; titles
// that would hide the player table make the file unusable: false, with
// `titles` as the game file holds them.
bool TakeTeamTitles(int t, const TeamFileData& tf, TeamTitles& titles);
// After TakeTeamTitles: the sixteen records written over slot t at once,
// with those titles.
void WriteLoadedTeam(int t, const TeamFileData& tf, const TeamTitles& titles);
