// The player and team records, and the conversions between stored
// attribute bytes and what the user sees or types.
#pragma once

#include <array>
#include <cstdint>

// One player in memory. Each attribute holds its stored byte 0..255 in a
// whole integer so the screens can compute with it; only the low 8 bits are
// ever stored.
struct PlayerRecord {
  char name[24];
  // In their stored order, attributes 1..22. The numbered ones are the
  // game's own data: the editor never shows or changes them, but carries
  // them along.
  int16_t byte1, byte2;
  int16_t bat_skill;                          // BatShown
  int16_t byte4;
  int16_t bat_average_low, bat_average_high;  // AverageTenths
  int16_t bowl_skill;                         // BowlShown
  int16_t byte8;
  int16_t bowl_average_low, bowl_average_high;
  int16_t field_skill;                        // FieldShown
  int16_t byte12;
  int16_t field_position;                     // FieldPositionName
  int16_t byte14;
  int16_t run_skill;                          // RunShown
  int16_t byte16;
  int16_t run_speed;                          // SpeedName
  int16_t byte18;
  int16_t photo_number;                       // the row of the photo table
  int16_t byte20;
  int16_t bowler_type;                        // bits 0-1 kBowlerType, the rest game data
  int16_t flags;                              // bits 0-3 kKeeper..kLeftHanded, the rest game data
};

// The attributes' numbers for Attr(p, n): the place of each in the stored
// record (byte n of the record is attribute n).
namespace attr {
enum Number : int {
  BatSkill = 3, BatAverageLow = 5, BatAverageHigh = 6, BowlSkill = 7, BowlAverageLow = 9,
  BowlAverageHigh = 10, FieldSkill = 11, FieldPosition = 13, RunSkill = 15, RunSpeed = 17,
  PhotoNumber = 19, BowlerType = 21, Flags = 22
};
constexpr int kCount = 22;
}  // namespace attr

// The game's squads: eight teams of sixteen players, numbered 1..128 team
// by team (team 1 holds players 1..16).
constexpr int kTeams = 8;
constexpr int kSlots = 16;  // players in a team
constexpr int kPlayers = kTeams * kSlots;
// A player's place: team 1..8 and slot 1..16.
struct TeamSlot {
  int team, slot;
};
constexpr TeamSlot TeamSlotOf(int n) { return {(n - 1) / kSlots + 1, (n - 1) % kSlots + 1}; }
constexpr int PlayerNumber(int team, int slot) { return (team - 1) * kSlots + slot; }

// One team's titles: the name and the 3-character abbreviation (4 stored bytes).
struct TeamTitle {
  char name[75];
  char abbr[6];
};

// The eight teams' titles, entries 1..8 (0 unused).
using TeamTitles = std::array<TeamTitle, kTeams + 1>;

constexpr int kRecordSize = 42;        // stored player record
constexpr int kTeamBlockSize = kSlots * kRecordSize;
// Where the record of slot 1..16 begins in its team's block.
constexpr int SlotOffset(int slot) { return (slot - 1) * kRecordSize; }
constexpr int kNameBlockSize = 78;     // the eight team names with their NULs
constexpr int kMaxTeamNames = 70;      // characters of the eight names together
// Where the titles lie in the game file, counted back from the player
// table: the name block, then the eight 4-byte abbreviations, which end
// this far before the table.
constexpr int kNameBlockBack = 406;
constexpr int kAbbrBlockBack = kNameBlockBack - kNameBlockSize;  // 328
constexpr int kTitlesEndBack = kAbbrBlockBack - kTeams * 4;      // 296

// Attribute n (1..22) of a player, by number.
int16_t& Attr(PlayerRecord& p, int n);
int16_t Attr(const PlayerRecord& p, int n);

// Unpacks a 42-byte stored record into p (name gets a NUL at index 20).
void UnpackRecord(const uint8_t* rec, PlayerRecord& p);
// Packs p into a 42-byte stored record (low 8 bits of each attribute, then
// the first 20 name bytes).
void PackRecord(const PlayerRecord& p, uint8_t* rec);

// A skill as shown: whole part 1..14 and tenth.
struct Skill {
  int whole, tenth;
  bool operator==(const Skill&) const = default;
};
// Rating value: ten times a shown skill.
inline int Rating(Skill s) { return s.whole * 10 + s.tenth; }

// Display rules (stored byte -> shown skill) and entry rules (typed whole a
// 1..14 and tenth b -> stored byte), one pair per skill, in 16-bit arithmetic.
Skill BatShown(int v);    // bat_skill, lower is better
int BatStored(int a, int b);
Skill BowlShown(int v);   // bowl_skill
int BowlStored(int a, int b);
Skill FieldShown(int v);  // field_skill, halves only
int FieldStored(int a, int b);
Skill RunShown(int v);    // run_skill, ninths
int RunStored(int a, int b);

// Averages in tenths of a run, held in a low and a high byte: at most
// what the two bytes hold.
constexpr unsigned kMaxTenths = 65535;
unsigned AverageTenths(int low, int high);          // high * 256 + low
void AverageStore(unsigned tenths, int16_t& low, int16_t& high);
// A typed average (single precision) to tenths: f * 10 formed exactly,
// truncated toward zero.
long TypedTenths(float f);

// The player flags, bits 0-3 of flags (bits 4-7 are game data).
constexpr int kKeeper = 1;       // wicket-keeper
constexpr int kAllRounder = 2;   // clear: specialist
constexpr int kBatsman = 4;      // clear: bowler
constexpr int kLeftHanded = 8;   // clear: right-handed
// The bowler type, bits 0-1 of bowler_type (bits 2-7 are game data): spin,
// medium or fast; 3 has no name.
constexpr int kBowlerType = 3;
constexpr int kSpin = 0, kMedium = 1, kFast = 2;

// Names of fielding positions (field_position) and running speeds (run_speed); nullptr
// for values without a name.
const char* FieldPositionName(int v);      // player editor: "Wicket-keeper"...
const char* FieldPositionShort(int v);     // team file, 9 columns: "Keeper   "...
const char* SpeedName(int v);              // "Very Slow".."Very Fast"
