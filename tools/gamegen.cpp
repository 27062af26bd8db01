// Synthetic game files: filler around the anchor text, the team-name block,
// the abbreviation table and a table of 128 invented players. Pieces that
// would lie outside the file are left out, so fixtures with a misplaced
// table can be made too.
#include "gamegen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gamedata/records.h"

namespace {

// A small generator of our own, so a seed gives the same file everywhere.
struct Lcg {
  uint32_t state;
  explicit Lcg(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  unsigned next() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  }
  int range(int lo, int hi) { return lo + int(next() % unsigned(hi - lo + 1)); }
  bool chance(int percent) { return range(1, 100) <= percent; }
};

const char* const kNames[8] = {"Wombat Downs", "Amberland", "Fenmark",   "Quoll Bay",
                               "Tarnvale",     "Lowmoor",   "Saltreach", "Korrin"};
const char* const kAbbrs[8] = {"WDN", "AMB", "FEN", "QBY", "TRN", "LOW", "SAL", "KOR"};

const char* const kSurnames[] = {
    "Ashcombe", "Brindle",  "Carrow",    "Dunmore",  "Elsworth", "Fairley",
    "Gorrick",  "Hallam",   "Ivers",     "Jessop",   "Kilbride", "Lawless",
    "Marlowe",  "Nettle",   "Ormsby",    "Pellow",   "Quarrie",  "Rudd",
    "Sallis",   "Thorne",   "Upcott",    "Vesey",    "Wragg",    "Yelland",
    "Abberley", "Blakiston", "Crabtree", "Dalloway", "Eskdale",  "Fothergill",
    "Grimshaw", "Hepplewhite"};
constexpr int kSurnameCount = sizeof kSurnames / sizeof kSurnames[0];

// Names of exactly 20 characters, stored without a NUL, and one with a
// code page 437 letter (0x81 is u-umlaut).
struct FixedName {
  int n;
  const char* name;
};
const FixedName kFixedNames[] = {
    {5, "Bartholomew Quintrel"}, {100, "Ferdinand Wolstenham"}, {12, "H. M\x81ller"}};

void Put(std::vector<uint8_t>& file, long long at, const void* src, size_t n) {
  const auto* p = static_cast<const uint8_t*>(src);
  for (size_t i = 0; i < n; ++i) {
    long long o = at + (long long)i;
    if (o >= 0 && o < (long long)file.size()) file[size_t(o)] = p[i];
  }
}

// Never 'V', so the filler can never hold the anchor text.
void Fill(std::vector<uint8_t>& file, uint32_t seed) {
  Lcg rng(seed ^ 0x5A5A5A5Au);
  for (auto& b : file) {
    b = uint8_t(rng.next() & 0xFF);
    if (b == 'V') b = 'v';
  }
}

std::string Title(const std::vector<std::string>& given, const char* const* fallback, int t) {
  return t < int(given.size()) ? given[size_t(t)] : std::string(fallback[t]);
}

// The names packed with their NULs over filler; the tail keeps the filler.
void PutTitles(std::vector<uint8_t>& file, const GameSpec& spec) {
  long long o = spec.table - kNameBlockBack;
  for (int t = 0; t < 8; ++t) {
    std::string name = Title(spec.names, kNames, t);
    Put(file, o, name.c_str(), name.size() + 1);
    o += (long long)name.size() + 1;
  }
  for (int t = 0; t < 8; ++t) {
    std::string abbr = Title(spec.abbrs, kAbbrs, t);
    char entry[4] = {};
    std::memcpy(entry, abbr.data(), abbr.size() < 3 ? abbr.size() : 3);
    Put(file, spec.table - kAbbrBlockBack + t * 4, entry, 4);
  }
}

void Name(PlayerRecord& p, int n, Lcg& rng) {
  std::memset(p.name, 0, sizeof p.name);
  for (const FixedName& f : kFixedNames) {
    if (f.n == n) {
      std::memcpy(p.name, f.name, std::min<size_t>(std::strlen(f.name), 20));  // name stays NUL-padded
      return;
    }
  }
  std::snprintf(p.name, sizeof p.name, "%c. %s", 'A' + rng.range(0, 25),
                kSurnames[rng.range(0, kSurnameCount - 1)]);
}

// Team positions 1-6 batsmen, 7 the keeper, 8-10 all-rounders, the rest
// bowlers; some left-handers, and game bits above bit 3 set now and then.
int Roles(int pos, Lcg& rng) {
  int flags = pos <= 7 ? 4 : pos == 8 ? 6 : pos <= 10 ? 2 : 0;
  if (pos == 7) flags |= 1;
  if (pos == 2 || rng.chance(20)) flags |= 8;
  if (rng.chance(30)) flags |= rng.range(1, 15) << 4;
  return flags;
}

void Skills(PlayerRecord& p, int flags, Lcg& rng) {
  bool batter = flags & 4, allround = flags & 2;
  int bat = batter ? rng.range(8, 14) : allround ? rng.range(5, 11) : rng.range(1, 6);
  int bowl = !batter || allround ? rng.range(7, 14) : rng.range(1, 5);
  int bat_tenth = rng.range(0, 9), bowl_tenth = rng.range(0, 9);
  p.bat_skill = int16_t(BatStored(bat, bat_tenth));
  p.bowl_skill = int16_t(BowlStored(bowl, bowl_tenth));
  p.field_skill = int16_t(FieldStored(rng.range(2, 14), rng.range(0, 9)));
  int run = rng.range(1, 14);
  p.run_skill = int16_t(RunStored(run, rng.range(0, 8)));
  p.run_speed = int16_t(run / 3);
  unsigned bat_avg = unsigned((bat * 10 + bat_tenth) * 35 / 10 + rng.range(-40, 40));
  int bowl_avg = 1000 - (bowl * 10 + bowl_tenth) * 7 + rng.range(-40, 40);
  AverageStore(bat_avg, p.bat_average_low, p.bat_average_high);
  AverageStore(unsigned(bowl_avg < 120 ? 120 : bowl_avg), p.bowl_average_low, p.bowl_average_high);
}

PlayerRecord Invent(int n, Lcg& rng) {
  PlayerRecord p{};
  int pos = (n - 1) % 16 + 1;
  Name(p, n, rng);
  for (int a : {1, 2, 4, 8, 12, 14, 16, 18, 20}) Attr(p, a) = int16_t(rng.range(0, 255));
  p.flags = int16_t(Roles(pos, rng));
  Skills(p, p.flags, rng);
  p.field_position = int16_t(pos == 7 ? 0 : rng.range(1, 12));
  p.photo_number = int16_t(rng.range(1, 71));
  p.bowler_type = int16_t(rng.range(0, 2) | (rng.chance(50) ? rng.range(1, 63) << 2 : 0));
  return p;
}

}  // namespace

std::vector<uint8_t> MakeGame(const GameSpec& spec) {
  std::vector<uint8_t> file(spec.size);
  Fill(file, spec.seed);
  Put(file, spec.table - 10, "Very fast", 10);
  PutTitles(file, spec);
  Lcg rng(spec.seed);
  for (int n = 1; n <= 128; ++n) {
    uint8_t rec[kRecordSize];
    PackRecord(Invent(n, rng), rec);
    Put(file, spec.table + (long long)(n - 1) * kRecordSize, rec, sizeof rec);
  }
  return file;
}

bool WriteGame(const std::string& path, const GameSpec& spec) {
  std::vector<uint8_t> bytes = MakeGame(spec);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}
