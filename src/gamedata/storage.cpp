// Players, team names, abbreviations and team blocks in the game file. Every
// operation opens the file, works at offsets from the player table and closes
// it; the only bytes ever written are the name block, the abbreviation table
// and the player table.
#include "gamedata/storage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "gamedata/diskerror.h"
#include "gamedata/gamefile.h"
#include "gamedata/locator.h"

namespace {

constexpr long kNameBlock = -406;  // from the player table
constexpr long kAbbrTable = -328;
constexpr int kAbbrTableSize = 8 * 4;

struct OpenFile {
  File file;
  std::string path;
};

// The first game file of the search path that opens in `mode`; a failure
// is the given report.
OpenFile Open(const char* mode, DiskPhase fail) {
  for (const std::string& path : GameCandidates()) {
    if (File f{std::fopen(path.c_str(), mode)}) return {std::move(f), path};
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

void ReadAt(std::FILE* f, long offset, void* buf, size_t n) {
  Seek(f, offset, DiskPhase::Read);
  if (std::fread(buf, 1, n, f) != n) DiskFail(DiskPhase::Read);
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
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || st.st_size < base + 128LL * kRecordSize) DiskFail(fail);
}

// Writing changes the only copy of the game's data, so a copy of the file
// is made first.
void GuardWrite(const std::string& path) {
  if (!EnsureSafetyCopy(path)) DiskFail(DiskPhase::Write);
}

// A name that runs to the end of the block ends there; one too long for
// the name field is cut, and the next name still starts after its NUL.
void ReadTitles(std::FILE* f, int32_t base) {
  uint8_t block[kNameBlockSize];
  ReadAt(f, base + kNameBlock, block, sizeof block);
  size_t o = 0;
  for (int t = 1; t <= 8; ++t) {
    size_t len = 0;
    while (o + len < sizeof block && block[o + len] != 0) ++len;
    size_t keep = std::min(len, sizeof Team[t].name - 1);
    std::memset(Team[t].name, 0, sizeof Team[t].name);
    std::memcpy(Team[t].name, block + o, keep);
    o = std::min(o + len + 1, sizeof block);
  }
  uint8_t abbrs[kAbbrTableSize];
  ReadAt(f, base + kAbbrTable, abbrs, sizeof abbrs);
  for (int t = 1; t <= 8; ++t) {
    std::memset(Team[t].abbr, 0, sizeof Team[t].abbr);
    std::memcpy(Team[t].abbr, abbrs + (t - 1) * 4, 4);
  }
}

// The names packed one after another with their NULs over the old block,
// whose bytes after the last NUL stay as they were. Names that would not
// fit are cut so that each still ends with a NUL inside the block; names
// after a full block are left out.
void PackNames(uint8_t* block) {
  size_t o = 0;
  for (int t = 1; t <= 8 && o < size_t(kNameBlockSize); ++t) {
    size_t len = strnlen(Team[t].name, sizeof Team[t].name);
    len = std::min(len, size_t(kNameBlockSize) - o - 1);
    std::memcpy(block + o, Team[t].name, len);
    block[o + len] = 0;
    o += len + 1;
  }
}

void WriteTitles(std::FILE* f, int32_t base) {
  uint8_t block[kNameBlockSize];
  ReadAt(f, base + kNameBlock, block, sizeof block);
  PackNames(block);
  uint8_t abbrs[kAbbrTableSize];
  for (int t = 1; t <= 8; ++t) std::memcpy(abbrs + (t - 1) * 4, Team[t].abbr, 4);
  WriteAt(f, base + kNameBlock, block, sizeof block);
  WriteAt(f, base + kAbbrTable, abbrs, sizeof abbrs);
}

long PlayerOffset(int32_t base, int n) { return base + long(n - 1) * kRecordSize; }
long TeamOffset(int32_t base, int t) { return base + long(t - 1) * kTeamBlockSize; }

}  // namespace

void GetPlayer(int n) {
  OpenFile g = Open("rb", DiskPhase::Read);
  int32_t base = BaseFor(g, DiskPhase::Read);
  ReadTitles(g.file.get(), base);
  uint8_t rec[kRecordSize];
  ReadAt(g.file.get(), PlayerOffset(base, n), rec, sizeof rec);
  UnpackRecord(rec, Player);
}

void PutPlayer(int n) {
  OpenFile g = Open("r+b", DiskPhase::Write);
  int32_t base = BaseFor(g, DiskPhase::Write);
  RequireTable(g.file.get(), base, DiskPhase::Write);
  GuardWrite(g.path);
  WriteTitles(g.file.get(), base);
  uint8_t rec[kRecordSize];
  PackRecord(Player, rec);
  WriteAt(g.file.get(), PlayerOffset(base, n), rec, sizeof rec);
  CloseWritten(std::move(g.file));
}

std::unique_ptr<TeamBlock> GetTeam(int t) {
  auto block = std::make_unique<TeamBlock>();
  OpenFile g = Open("rb", DiskPhase::Read);
  int32_t base = BaseFor(g, DiskPhase::Read);
  ReadTitles(g.file.get(), base);
  ReadAt(g.file.get(), TeamOffset(base, t), block->data(), block->size());
  return block;
}

void PutTeam(int t, const TeamBlock& block) {
  OpenFile g = Open("r+b", DiskPhase::Read);
  int32_t base = BaseFor(g, DiskPhase::Read);
  RequireTable(g.file.get(), base, DiskPhase::Read);
  GuardWrite(g.path);
  WriteAt(g.file.get(), TeamOffset(base, t), block.data(), block.size());
  CloseWritten(std::move(g.file));
}

void PutWholeTeam(int t, const TeamBlock& block) {
  OpenFile g = Open("r+b", DiskPhase::Write);
  int32_t base = BaseFor(g, DiskPhase::Write);
  RequireTable(g.file.get(), base, DiskPhase::Write);
  GuardWrite(g.path);
  WriteTitles(g.file.get(), base);
  WriteAt(g.file.get(), TeamOffset(base, t), block.data(), block.size());
  CloseWritten(std::move(g.file));
}

void MemGetPlayer(int n, const TeamBlock& block) {
  UnpackRecord(block.data() + ((n - 1) % 16) * kRecordSize, Player);
}

void MemSwapPlayers(int p1, int p2, TeamBlock& block) {
  if (p1 == p2) return;
  auto a = block.begin() + (p1 - 1) * kRecordSize;
  std::swap_ranges(a, a + kRecordSize, block.begin() + (p2 - 1) * kRecordSize);
}
