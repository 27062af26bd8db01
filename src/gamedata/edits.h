// The rules of every edit of a player or a team's titles, each in one
// place: the player editor's dialogs, the sheets' import, team file loading
// and the randomiser all go through these (and through records.h's
// conversions of single bytes, such as AverageStore, for the rest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gamedata/records.h"

// --- skills -------------------------------------------------------------------

enum class SkillKind { Bat, Bowl, Field, Run };

// A typed skill is a whole part 1..14 and a tenth 0..TopTenth: the running
// skill has no tenth of 9 (its byte holds ninths).
int TopTenth(SkillKind kind);
bool SkillAllowed(SkillKind kind, int whole, int tenth);
// The byte that holds the skill, and the skill it shows.
int16_t& SkillByte(PlayerRecord& p, SkillKind kind);
Skill ShownSkill(SkillKind kind, int byte);
// A skill that SkillAllowed takes, stored by its kind's entry rule. The
// running speed follows the running skill (a third of its whole part).
void SetSkill(PlayerRecord& p, SkillKind kind, int whole, int tenth);
// The randomiser's skill: the byte of whole.0 less `steps`, which may be
// more steps than a tenth has (the running speed follows as above).
void SetSkillStepsBelow(PlayerRecord& p, SkillKind kind, int whole, int steps);

// --- averages -----------------------------------------------------------------

// An average as the browser and the player editor show it, formed as the
// game's own screens form it (in double, high * 25.6 + low / 10), which for
// large high bytes is not quite AverageTenths / 10.
double ShownAverage(int low, int high);

// --- names and abbreviations -----------------------------------------------------

// The characters the game keeps of a player's name and of an abbreviation.
constexpr int kMaxName = 20;
constexpr int kAbbrSize = 3;

// Names and abbreviations as code page 437 bytes, stored as the player
// editor stores what is typed: cut to what the game keeps, and every byte
// after the end zeroed, so a shorter text leaves no trace of a longer one
// in the game file. An abbreviation always has three characters: a shorter
// one is filled out with blanks.
void SetPlayerName(PlayerRecord& p, std::string_view bytes);
void SetTeamNameBytes(TeamTitle& t, std::string_view bytes);
void SetAbbrBytes(TeamTitle& t, std::string_view bytes);

// --- team names ---------------------------------------------------------------

// The characters the eight names have together (entries 1..8).
size_t TeamNamesLength(const TeamTitles& teams);
// The characters slot t's name may have: what the other seven leave of
// kMaxTeamNames; none when they already fill it.
int TeamNameRoom(const TeamTitles& teams, int t);
// The first other team whose name and abbreviation are both team t's
// (compared as stored, the abbreviation without its filling blanks); 0 for
// none. Two such teams cannot be told apart by their titles.
int TeamWithSameTitles(const TeamTitles& teams, int t);

// --- bowler types -------------------------------------------------------------

// Where a bowler type (bits 0-1 of bowler_type) is shown. Types 0-2 are
// spin, medium and fast everywhere. Type 3 has no name, and the game's own
// screens read it three ways, which ours keep as they are: the browser
// shows "Slow ", the player editor "?Unknown type of bowler", and the team
// file, which tests the fast bit first, "Fast ". The CSV writes its number.
enum class BowlerTypeText { Browser, Editor, TeamFile, Csv };
// The text for `type` (0..3) there; nullptr for type 3 in the CSV.
const char* BowlerTypeName(int type, BowlerTypeText where);
