// The player and team records, the shared state of the program, and the
// conversions between stored attribute bytes and what the user sees or types.
#pragma once

#include <cstdint>

// One player in memory. Each attribute holds its stored byte 0..255 in a
// whole integer so the screens can compute with it; only the low 8 bits are
// ever stored.
struct p_type {
  char name[24];
  int16_t byte1, byte2, byte3, byte4, byte5, byte6, byte7, byte8, byte9,
      byte10, byte11, byte12, byte13, byte14, byte15, byte16, byte17, byte18,
      byte19, byte20, byte21, byte22;
};

// One team's titles: the name and the 3-character abbreviation (4 stored bytes).
struct t_type {
  char name[75];
  char abbr[6];
};

extern p_type Player;   // the one player record in memory
extern t_type Team[9];  // entries 1..8; 0 unused
extern int team;        // current team 1..8
extern int player;      // current player number 1..128

constexpr int kRecordSize = 42;        // stored player record
constexpr int kTeamBlockSize = 16 * kRecordSize;
constexpr int kNameBlockSize = 78;     // the eight team names with their NULs
constexpr int kMaxTeamNames = 70;      // characters of the eight names together
// Where the titles lie in the game file, counted back from the player
// table: the name block, then the eight 4-byte abbreviations, which end
// this far before the table.
constexpr int kNameBlockBack = 406;
constexpr int kAbbrBlockBack = kNameBlockBack - kNameBlockSize;  // 328
constexpr int kTitlesEndBack = kAbbrBlockBack - 8 * 4;           // 296

// Attribute n (1..22) of a player, by number.
int16_t& Attr(p_type& p, int n);
int16_t Attr(const p_type& p, int n);

// Unpacks a 42-byte stored record into p (name gets a NUL at index 20).
void UnpackRecord(const uint8_t* rec, p_type& p);
// Packs p into a 42-byte stored record (low 8 bits of each attribute, then
// the first 20 name bytes).
void PackRecord(const p_type& p, uint8_t* rec);

// A skill as shown: whole part 1..14 and tenth.
struct Skill {
  int whole, tenth;
  bool operator==(const Skill&) const = default;
};
// Rating value: ten times a shown skill.
inline int Rating(Skill s) { return s.whole * 10 + s.tenth; }

// Display rules (stored byte -> shown skill) and entry rules (typed whole a
// 1..14 and tenth b -> stored byte), one pair per skill, in 16-bit arithmetic.
Skill BatShown(int v);    // byte3, lower is better
int BatStored(int a, int b);
Skill BowlShown(int v);   // byte7
int BowlStored(int a, int b);
Skill FieldShown(int v);  // byte11, halves only
int FieldStored(int a, int b);
Skill RunShown(int v);    // byte15, ninths
int RunStored(int a, int b);

// Averages in tenths of a run, held in a low and a high byte: at most
// what the two bytes hold.
constexpr unsigned kMaxTenths = 65535;
unsigned AverageTenths(int low, int high);          // high * 256 + low
void AverageStore(unsigned tenths, int16_t& low, int16_t& high);
// A typed average (single precision) to tenths: f * 10 formed exactly,
// truncated toward zero.
long TypedTenths(float f);

// The player flags, bits 0-3 of byte22 (bits 4-7 are game data).
constexpr int kKeeper = 1;       // wicket-keeper
constexpr int kAllRounder = 2;   // clear: specialist
constexpr int kBatsman = 4;      // clear: bowler
constexpr int kLeftHanded = 8;   // clear: right-handed
// The bowler type, bits 0-1 of byte21 (bits 2-7 are game data): spin,
// medium or fast; 3 has no name.
constexpr int kBowlerType = 3;
constexpr int kSpin = 0, kMedium = 1, kFast = 2;

// Names of fielding positions (byte13) and running speeds (byte17); nullptr
// for values without a name.
const char* FieldPositionName(int v);      // player editor: "Wicket-keeper"...
const char* FieldPositionShort(int v);     // team file, 9 columns: "Keeper   "...
const char* SpeedName(int v);              // "Very Slow".."Very Fast"
