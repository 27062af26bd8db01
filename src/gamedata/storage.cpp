// Players, team names, abbreviations and team blocks in the game file. Every
// operation opens the file, works at offsets from the player table and closes
// it; the only bytes ever written are the name block, the abbreviation table
// and the player table.
#include "gamedata/storage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "gamedata/diskerror.h"
#include "gamedata/gamefile.h"
#include "gamedata/locator.h"

namespace {

constexpr long kNameBlock = -406;  // from the player table
constexpr long kAbbrTable = -328;
constexpr int kAbbrTableSize = 8 * 4;
// The name block and the abbreviation table lie one after the other, so
// both are written as one range.
static_assert(kNameBlock + kNameBlockSize == kAbbrTable);
static_assert(kTitlesSize == kNameBlockSize + kAbbrTableSize);
constexpr int kTableSize = 128 * kRecordSize;

// The bytes this editor owns in the game file: the titles and the player
// table, as it last read or wrote them.
struct Owned {
  std::array<uint8_t, kTitlesMargin> before{};  // the file's bytes around the titles
  std::array<uint8_t, kTitlesSize> titles{};
  std::array<uint8_t, kTitlesMargin> after{};
  std::array<uint8_t, kTableSize> table{};
  size_t table_read = 0;  // less than the table when the file was cut short
  bool operator==(const Owned&) const = default;
};
std::optional<Owned> owned;

struct OpenFile {
  File file;
  std::string path;
};

// The first game file of the search path that opens in `mode`; a failure
// is the given report.
OpenFile Open(const char* mode, DiskPhase fail) {
  for (const std::string& path : GameCandidates()) {
    if (File f = plat::OpenRegular(path, mode)) return {std::move(f), path};
  }
  DiskFail(fail);
}

// The first access of a run may open one copy for writing while the search
// reads another (a read-only copy earlier on the path): the table found
// belongs to the searched copy only.
int32_t BaseFor(const OpenFile& g, DiskPhase fail) {
  int32_t base = FindEXE();
  if (g.path != LocatedGame()) DiskFail(fail);
  return base;
}

void Seek(std::FILE* f, long offset, DiskPhase phase) {
  if (std::fseek(f, offset, SEEK_SET) != 0) DiskFail(phase);
}

void ReadAt(std::FILE* f, long offset, void* buf, size_t n, DiskPhase phase) {
  Seek(f, offset, phase);
  if (std::fread(buf, 1, n, f) != n) DiskFail(phase);
}

// One whole fwrite per record or table, so nothing is left half written
// by a failure between single bytes.
void WriteAt(std::FILE* f, long offset, const void* buf, size_t n) {
  Seek(f, offset, DiskPhase::Write);
  if (std::fwrite(buf, 1, n, f) != n) DiskFail(DiskPhase::Write);
}

// Closing flushes the writes; a failure there is a failed write.
void CloseWritten(File f) {
  if (std::fclose(f.release()) != 0) DiskFail(DiskPhase::Write);
}

// A file cut short after the table was found is not grown back: writing
// past its end would leave a hole of zero bytes that later reads take for
// players.
void RequireTable(std::FILE* f, int32_t base, DiskPhase fail) {
  std::optional<plat::FileId> id = plat::IdOfFile(f);
  if (!id || id->size < base + int64_t(kTableSize)) DiskFail(fail);
}

// A table cut short is read as far as it goes: the players before the cut
// can still be shown.
Owned ReadOwned(std::FILE* f, int32_t base, DiskPhase phase) {
  Owned now;
  // A name block at the very start of the file has fewer bytes before it.
  long first = std::max(0L, base + kNameBlock - kTitlesMargin);
  size_t lead = size_t(base + kNameBlock - first);
  ReadAt(f, first, now.before.data() + kTitlesMargin - lead, lead, phase);
  ReadAt(f, base + kNameBlock, now.titles.data(), now.titles.size(), phase);
  ReadAt(f, base + kNameBlock + kTitlesSize, now.after.data(), now.after.size(), phase);
  Seek(f, base, phase);
  now.table_read = std::fread(now.table.data(), 1, now.table.size(), f);
  if (std::ferror(f)) DiskFail(phase);
  return now;
}

// Every read takes all the owned bytes, so a write is refused only when
// something changed since the editor last looked, not for a change it has
// already shown. The `need` first bytes of the table must be there.
const Owned& Look(std::FILE* f, int32_t base, size_t need) {
  owned = ReadOwned(f, base, DiskPhase::Read);
  if (owned->table_read < need) DiskFail(DiskPhase::Read);
  return *owned;
}

// Writing is refused unless the file is still the one the table was found
// in and its owned bytes are as this editor last saw them: a backup copied
// over it, another file moved onto its name or a rewrite by another program
// would otherwise be overwritten at offsets that may no longer mean
// anything. Then, since writing changes the only copy of the game's data, a
// copy of the file must stand first.
Owned& GuardWrite(const OpenFile& g, int32_t base) {
  std::optional<plat::FileId> id = plat::IdOfFile(g.file.get());
  const std::optional<plat::FileId>& first = LocatedId();
  if (!id || !first || !id->SameFile(*first)) DiskFail(DiskPhase::Write, kChangedElsewhere);
  Owned now = ReadOwned(g.file.get(), base, DiskPhase::Write);
  if (owned && !(now == *owned)) DiskFail(DiskPhase::Write, kChangedElsewhere);
  std::string why;
  if (!EnsureSafetyCopy(g.path, why)) DiskFail(DiskPhase::Write, why);
  owned = now;
  return *owned;
}

// A name that runs to the end of the block ends there; one too long for
// the name field is cut, and the next name still starts after its NUL.
void UnpackTitles(const Owned& o) {
  const uint8_t* block = o.titles.data();
  size_t at = 0;
  for (int t = 1; t <= 8; ++t) {
    size_t len = 0;
    while (at + len < size_t(kNameBlockSize) && block[at + len] != 0) ++len;
    size_t keep = std::min(len, sizeof Team[t].name - 1);
    std::memset(Team[t].name, 0, sizeof Team[t].name);
    std::memcpy(Team[t].name, block + at, keep);
    at = std::min(at + len + 1, size_t(kNameBlockSize));
  }
  const uint8_t* abbrs = block + kNameBlockSize;
  for (int t = 1; t <= 8; ++t) {
    std::memset(Team[t].abbr, 0, sizeof Team[t].abbr);
    std::memcpy(Team[t].abbr, abbrs + (t - 1) * 4, 4);
  }
}

// The names packed one after another with their NULs over the old block,
// whose bytes after the last NUL stay as they were. Names that would not
// fit are cut so that each still ends with a NUL inside the block; names
// after a full block are left out. Then the abbreviations.
void PackTitles(const t_type* teams, uint8_t* titles) {
  size_t o = 0;
  for (int t = 1; t <= 8 && o < size_t(kNameBlockSize); ++t) {
    size_t len = strnlen(teams[t].name, sizeof teams[t].name);
    len = std::min(len, size_t(kNameBlockSize) - o - 1);
    std::memcpy(titles + o, teams[t].name, len);
    titles[o + len] = 0;
    o += len + 1;
  }
  for (int t = 1; t <= 8; ++t) std::memcpy(titles + kNameBlockSize + (t - 1) * 4, teams[t].abbr, 4);
}

TitlesWindow WindowOf(const Owned& o) {
  TitlesWindow w;
  auto at = std::copy(o.before.begin(), o.before.end(), w.begin());
  at = std::copy(o.titles.begin(), o.titles.end(), at);
  std::copy(o.after.begin(), o.after.end(), at);
  return w;
}

// The titles from Team, written as one range over the old ones; titles
// that would hide the table are refused before anything is written.
void WriteTitles(std::FILE* f, int32_t base, Owned& o) {
  if (TitlesHideTable(Team, WindowOf(o))) DiskFail(DiskPhase::Write, kTitlesHideTable);
  PackTitles(Team, o.titles.data());
  WriteAt(f, base + kNameBlock, o.titles.data(), o.titles.size());
}

long PlayerOffset(int32_t base, int n) { return base + long(n - 1) * kRecordSize; }
long TeamOffset(int32_t base, int t) { return base + long(t - 1) * kTeamBlockSize; }

// All eight titles from Team, then `n` bytes at `at` from the table's
// start: the writes of a player and of a whole team.
void PutTitlesAnd(long at, const uint8_t* bytes, size_t n) {
  OpenFile g = Open("r+b", DiskPhase::Write);
  int32_t base = BaseFor(g, DiskPhase::Write);
  RequireTable(g.file.get(), base, DiskPhase::Write);
  Owned& o = GuardWrite(g, base);
  WriteTitles(g.file.get(), base, o);
  std::copy(bytes, bytes + n, o.table.begin() + at);
  WriteAt(g.file.get(), base + at, bytes, n);
  CloseWritten(std::move(g.file));
}

}  // namespace

bool TitlesHideTable(const t_type* teams, const TitlesWindow& now) {
  TitlesWindow w = now;
  PackTitles(teams, w.data() + kTitlesMargin);
  return std::search(w.begin(), w.end(), kAnchorText, kAnchorText + kAnchorSize) != w.end();
}

bool TitlesWouldHideTable(const t_type* teams) {
  return owned && TitlesHideTable(teams, WindowOf(*owned));
}

void GetPlayer(int n) {
  OpenFile g = Open("rb", DiskPhase::Read);
  int32_t base = BaseFor(g, DiskPhase::Read);
  const Owned& o = Look(g.file.get(), base, size_t(n) * kRecordSize);
  UnpackTitles(o);
  UnpackRecord(o.table.data() + (n - 1) * kRecordSize, Player);
}

void PutPlayer(int n) {
  uint8_t rec[kRecordSize];
  PackRecord(Player, rec);
  PutTitlesAnd(PlayerOffset(0, n), rec, sizeof rec);
}

std::unique_ptr<TeamBlock> GetTeam(int t) {
  auto block = std::make_unique<TeamBlock>();
  OpenFile g = Open("rb", DiskPhase::Read);
  int32_t base = BaseFor(g, DiskPhase::Read);
  const Owned& o = Look(g.file.get(), base, size_t(t) * kTeamBlockSize);
  UnpackTitles(o);
  auto from = o.table.begin() + (t - 1) * kTeamBlockSize;
  std::copy(from, from + kTeamBlockSize, block->begin());
  return block;
}

void PutTeam(int t, const TeamBlock& block) {
  OpenFile g = Open("r+b", DiskPhase::Read);
  int32_t base = BaseFor(g, DiskPhase::Read);
  RequireTable(g.file.get(), base, DiskPhase::Read);
  Owned& o = GuardWrite(g, base);
  std::copy(block.begin(), block.end(), o.table.begin() + (t - 1) * kTeamBlockSize);
  WriteAt(g.file.get(), TeamOffset(base, t), block.data(), block.size());
  CloseWritten(std::move(g.file));
}

void PutWholeTeam(int t, const TeamBlock& block) {
  PutTitlesAnd(TeamOffset(0, t), block.data(), block.size());
}

void ForgetOwnedBytes() { owned.reset(); }

void MemGetPlayer(int n, const TeamBlock& block) {
  UnpackRecord(block.data() + ((n - 1) % 16) * kRecordSize, Player);
}

void MemSwapPlayers(int p1, int p2, TeamBlock& block) {
  if (p1 == p2) return;
  auto a = block.begin() + (p1 - 1) * kRecordSize;
  std::swap_ranges(a, a + kRecordSize, block.begin() + (p2 - 1) * kRecordSize);
}
