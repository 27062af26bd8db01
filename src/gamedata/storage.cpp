// Players, team names, abbreviations and team blocks in the game file. Every
// operation opens the file, works at offsets from the player table and closes
// it; the only bytes ever written are the name block, the abbreviation table
// and the player table, each change as one transaction (journal.h).
#include "gamedata/storage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/diskerror.h"
#include "gamedata/gamefile.h"
#include "gamedata/history_hooks.h"
#include "gamedata/journal.h"
#include "gamedata/locator.h"
#include "gamedata/run_state.h"

namespace {

constexpr int64_t kNameBlock = kTitlesOffset;  // from the player table
constexpr int kAbbrTableSize = kTeams * 4;
// The name block and the abbreviation table lie one after the other, so
// both are written as one range.
static_assert(kTitlesSize == kNameBlockSize + kAbbrTableSize);
static_assert(kTitlesBytes == kTitlesSize);
constexpr int kTableSize = kPlayers * kRecordSize;
static_assert(kTableBytes == kTableSize);

struct OpenFile {
  plat::RawFile file;
  std::string path;
};

// The first game file of the search path that opens; a failure is the
// given report.
OpenFile Open(bool write, DiskPhase fail) {
  for (const std::string& path : GameCandidates()) {
    plat::RawFile f = plat::RawFile::Open(path, write);
    if (f.is_open()) return {std::move(f), path};
  }
  DiskFail(fail);
}

// The first access of a run may open one copy for writing while the search
// reads another (a read-only copy earlier on the path): the table found
// belongs to the searched copy only.
int64_t BaseFor(const OpenFile& g, DiskPhase fail) {
  int64_t base = PlayerTableOffset();
  if (g.path != LocatedGame()) DiskFail(fail);
  return base;
}

// A file cut short after the table was found is not grown back: writing
// past its end would leave a hole of zero bytes that later reads take for
// players.
void RequireTable(const plat::RawFile& f, int64_t base, DiskPhase fail) {
  std::optional<plat::FileId> id = f.Id();
  if (!id || id->size < base + int64_t(kTableSize)) DiskFail(fail);
}

// A table cut short is read as far as it goes: the players before the cut
// can still be shown. One read takes everything from the bytes before the
// titles to the table's end.
OwnedSnapshot ReadOwned(const plat::RawFile& f, int64_t base, DiskPhase phase) {
  OwnedSnapshot now;
  // A name block at the very start of the file has fewer bytes before it.
  int64_t first = std::max<int64_t>(0, base + kNameBlock - kTitlesMargin);
  size_t lead = size_t(base + kNameBlock - first);
  const size_t to_table = size_t(base - first);
  std::vector<uint8_t> buf(to_table + now.table.size());
  int64_t n = f.ReadAt(first, buf.data(), buf.size());
  if (n < int64_t(to_table)) DiskFail(phase);
  const uint8_t* titles = buf.data() + lead;
  std::copy(buf.cbegin(), buf.cbegin() + long(lead), now.before.begin() + long(kTitlesMargin - lead));
  std::copy(titles, titles + kTitlesSize, now.titles.data());
  std::copy(titles + kTitlesSize, titles + kTitlesSize + kTitlesMargin, now.after.data());
  now.table_read = size_t(n) - to_table;
  std::copy(buf.data() + to_table, buf.data() + n, now.table.data());
  return now;
}

// Every read takes all the owned bytes, so a write is refused only when
// something changed since the editor last looked, not for a change it has
// already shown. The `need` first bytes of the table must be there.
const OwnedSnapshot& Look(const plat::RawFile& f, int64_t base, size_t need) {
  Game().owned = ReadOwned(f, base, DiskPhase::Read);
  if (Game().owned->table_read < need) DiskFail(DiskPhase::Read);
  return *Game().owned;
}

// A name that runs to the end of the block ends there; one too long for
// the name field is cut, and the next name still starts after its NUL.
void UnpackTitles(const OwnedSnapshot& o, TeamTitles& teams) {
  const uint8_t* block = o.titles.data();
  size_t at = 0;
  for (int t = 1; t <= kTeams; ++t) {
    size_t len = 0;
    while (at + len < size_t(kNameBlockSize) && block[at + len] != 0) ++len;
    size_t keep = std::min(len, sizeof teams[t].name - 1);
    std::memset(teams[t].name, 0, sizeof teams[t].name);
    std::memcpy(teams[t].name, block + at, keep);
    at = std::min(at + len + 1, size_t(kNameBlockSize));
  }
  const uint8_t* abbrs = block + kNameBlockSize;
  for (int t = 1; t <= kTeams; ++t) {
    std::memset(teams[t].abbr, 0, sizeof teams[t].abbr);
    std::memcpy(teams[t].abbr, abbrs + (t - 1) * 4, 4);
  }
}

// The names packed one after another with their NULs over the old block,
// whose bytes after the last NUL stay as they were. Names that would not
// fit are cut so that each still ends with a NUL inside the block; names
// after a full block are left out. Then the abbreviations.
void PackTitles(const TeamTitles& teams, uint8_t* titles) {
  size_t o = 0;
  for (int t = 1; t <= kTeams && o < size_t(kNameBlockSize); ++t) {
    size_t len = strnlen(teams[t].name, sizeof teams[t].name);
    len = std::min(len, size_t(kNameBlockSize) - o - 1);
    std::memcpy(titles + o, teams[t].name, len);
    titles[o + len] = 0;
    o += len + 1;
  }
  for (int t = 1; t <= kTeams; ++t) std::memcpy(titles + kNameBlockSize + (t - 1) * 4, teams[t].abbr, 4);
}

TitlesWindow WindowOf(const OwnedSnapshot& o) {
  TitlesWindow w;
  auto at = std::copy(o.before.begin(), o.before.end(), w.begin());
  at = std::copy(o.titles.begin(), o.titles.end(), at);
  std::copy(o.after.begin(), o.after.end(), at);
  return w;
}

constexpr char kReplacedWhileWritten[] =
    " was replaced by another file while it was written: the change went into the replaced file, not into the"
    " file now under its name, and was not made. Look at what the game file holds now and make the change"
    " again.";

// The journals' own folder, only the user's.
bool MakeJournalDir() {
  const std::string dir = plat::JournalDir();
  if (dir.empty()) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::create_directories(dir, ec);
  if (ec) return false;
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  return plat::SyncDirOf(dir);
}

// A part of the player table to write: `n` bytes at `at` from its start.
struct TablePart {
  int64_t at;
  const uint8_t* bytes;
  size_t n;
};

// One change of the game file, whole or not at all: the titles of `teams`
// (none: left as they are) and the parts of the table. Writing is refused
// unless the file is still the one the table was found in and its owned
// bytes are as this editor last saw them: a backup copied over it, another
// file moved onto its name or a rewrite by another program would otherwise
// be overwritten at offsets that may no longer mean anything. Since writing
// changes the only copy of the game's data, a copy of the file must stand
// first; the check comes after it, and the write at once after the check.
void Change(const TeamTitles* teams, const std::vector<TablePart>& parts, DiskPhase open_fail) {
  OpenFile g = Open(true, open_fail);
  int64_t base = BaseFor(g, open_fail);
  RequireTable(g.file, base, open_fail);
  std::optional<plat::FileId> id = g.file.Id();
  const std::optional<plat::FileId>& first = LocatedId();
  if (!id || !first || !id->SameFile(*first)) DiskFail(DiskPhase::Write, kChangedElsewhere);
  // The journal is only safe from a second writer's recovery under the
  // lock; a second editor of the file is told so.
  const std::string real = plat::ResolveLinks(g.path);
  long holder = 0;
  if (plat::LockForProcess(real, holder) == plat::LockResult::Busy)
    DiskFail(DiskPhase::Write, "Another ovsedit has the game file open; nothing was written.");
  std::string why;
  if (!EnsureSafetyCopy(g.path, base, why)) DiskFail(DiskPhase::Write, why);
  // Readers of the file wait from here until the change is whole.
  if (!g.file.HoldForChange(true)) DiskFail(DiskPhase::Write);

  OwnedSnapshot now = ReadOwned(g.file, base, DiskPhase::Write);
  if (Game().owned && !(now == *Game().owned)) DiskFail(DiskPhase::Write, kChangedElsewhere);
  Game().owned = now;
  OwnedSnapshot next = now;
  std::vector<Range> changes;
  if (teams) {
    if (TitlesHideTable(*teams, WindowOf(now))) DiskFail(DiskPhase::Write, kTitlesHideTable);
    PackTitles(*teams, next.titles.data());
    changes.push_back({base + kNameBlock, {next.titles.begin(), next.titles.end()}});
  }
  for (const TablePart& p : parts) {
    // A part before the table is of the titles (a recorded change taken back).
    uint8_t* to = p.at < 0 ? next.titles.data() + (p.at - kNameBlock) : next.table.data() + p.at;
    std::copy(p.bytes, p.bytes + p.n, to);
    changes.push_back({base + p.at, {p.bytes, p.bytes + p.n}});
  }
  // Everything the editor owns guards the journal: a file put back from a
  // backup meanwhile differs there.
  const std::string no_journal_dir =
      FileName(real) + " has more than one name (hard links) and no folder for its journal could be made; nothing was written.";
  if (id->links > 1 && !MakeJournalDir()) DiskFail(DiskPhase::Write, no_journal_dir);
  Transaction t{&g.file, *id, base, JournalFor(real, *id), std::move(changes), OwnedSpans(base), {}, {}};
  if (t.journal.empty()) DiskFail(DiskPhase::Write, no_journal_dir);
  const std::string journal_name = t.journal == JournalPath(real) ? FileName(t.journal) : t.journal;
  // The check once more right before the write: the journal's syncs take
  // long enough for another program's write to fall between.
  t.still_as_read = [&] {
    try {
      std::optional<plat::FileId> named = plat::IdOfPath(g.path);
      return named && named->SameFile(*id) && ReadOwned(g.file, base, DiskPhase::Write) == now;
    } catch (const DiskError&) {
      return false;
    }
  };
  std::string not_recorded;
  t.record = {[&](const std::vector<Range>& old, const std::vector<Range>& fresh) {
                return AppendHistoryRecord(real, base, old, fresh, not_recorded);
              },
              [&](const std::vector<Range>& old, const std::vector<Range>& fresh) {
                return DropRolledBackRecord(real, old, fresh);
              }};
  Outcome o = Transact(t);
  if (o == Outcome::ChangedMeanwhile) DiskFail(DiskPhase::Write, kChangedElsewhere);
  if (o == Outcome::Done) {
    // A file renamed over the name while it was written took the bytes
    // with it out of the game's name.
    std::optional<plat::FileId> named = plat::IdOfPath(g.path);
    if (!named || !named->SameFile(*id)) {
      Game().owned.reset();
      DiskFail(DiskPhase::Write, FileName(g.path) + kReplacedWhileWritten);
    }
    Game().owned = next;
    return;
  }
  if (o != Outcome::NotStarted && o != Outcome::PutBack && o != Outcome::NotRecorded) Game().owned.reset();
  DiskFail(DiskPhase::Write, o == Outcome::NotRecorded ? not_recorded : OutcomeLine(o, journal_name));
}

int64_t PlayerOffset(int n) { return int64_t(n - 1) * kRecordSize; }
int64_t TeamOffset(int t) { return int64_t(t - 1) * kTeamBlockSize; }

}  // namespace

bool TitlesHideTable(const TeamTitles& teams, const TitlesWindow& now) {
  TitlesWindow w = now;
  PackTitles(teams, w.data() + kTitlesMargin);
  return std::search(w.begin(), w.end(), kAnchorText, kAnchorText + kAnchorSize) != w.end();
}

bool TitlesWouldHideTable(const TeamTitles& teams) {
  return Game().owned && TitlesHideTable(teams, WindowOf(*Game().owned));
}

namespace {

// How often a reader goes back to a change cut short that it finds under
// the shared lock (another run may die in the middle of one each time).
constexpr int kReadTries = 4;

// One read of the owned bytes, far enough to hold `need` bytes of the
// table, under the shared change lock: never a change half made. A journal
// that stands while the lock is held is one whose run ended in the middle;
// its old bytes go back first.
// `also`, if any, runs while the shared lock is still held, so that what
// it reads agrees with the bytes read.
const OwnedSnapshot& ReadOwnedFor(size_t need, const std::function<void()>& also = {}) {
  // Once this run holds the game's lock after looking at its journal, no
  // other run can start a change, and a journal that stays is one whose old
  // bytes are back already.
  bool settled = false;
  for (int tries = 1;; ++tries) {
    OpenFile g = Open(false, DiskPhase::Read);
    int64_t base = BaseFor(g, DiskPhase::Read);
    std::optional<plat::FileId> id = g.file.Id();
    if (!id || !g.file.HoldForChange(false)) DiskFail(DiskPhase::Read);
    if (settled || !JournalPending(plat::ResolveLinks(g.path), *id)) {
      const OwnedSnapshot& o = Look(g.file, base, need);
      if (also) also();
      return o;
    }
    if (tries == kReadTries) DiskFail(DiskPhase::Read, "Another ovsedit is changing the game file; try again.");
    const std::string path = g.path;
    g = {};  // the lock goes with the file
    settled = UndoUnfinished(path);
  }
}

PlayerRecord PlayerFrom(const OwnedSnapshot& o, int n) {
  PlayerRecord p;
  UnpackRecord(o.table.data() + (n - 1) * kRecordSize, p);
  return p;
}

TeamBlock TeamFrom(const OwnedSnapshot& o, int t) {
  TeamBlock block;
  auto from = o.table.begin() + (t - 1) * kTeamBlockSize;
  std::copy(from, from + kTeamBlockSize, block.begin());
  return block;
}

}  // namespace

PlayerRecord ReadPlayer(int n) { return PlayerFrom(ReadOwnedFor(size_t(n) * kRecordSize), n); }

TeamBlock ReadTeam(int t) { return TeamFrom(ReadOwnedFor(size_t(t) * kTeamBlockSize), t); }

TeamTitles ReadTitles() {
  TeamTitles titles{};
  UnpackTitles(ReadOwnedFor(0), titles);
  return titles;
}

PlayerAndTitles ReadPlayerAndTitles(int n) {
  const OwnedSnapshot& o = ReadOwnedFor(size_t(n) * kRecordSize);
  PlayerAndTitles read{PlayerFrom(o, n), {}};
  UnpackTitles(o, read.titles);
  return read;
}

TeamAndTitles ReadTeamAndTitles(int t) {
  const OwnedSnapshot& o = ReadOwnedFor(size_t(t) * kTeamBlockSize);
  TeamAndTitles read{TeamFrom(o, t), {}};
  UnpackTitles(o, read.titles);
  return read;
}

AllTeams ReadAllTeams() {
  const OwnedSnapshot& o = ReadOwnedFor(kTableSize);
  AllTeams all;
  for (int t = 1; t <= kTeams; ++t) all.blocks[t] = TeamFrom(o, t);
  UnpackTitles(o, all.titles);
  return all;
}

void PutPlayer(int n, const PlayerRecord& p, const TeamTitles& titles) {
  uint8_t rec[kRecordSize];
  PackRecord(p, rec);
  Change(&titles, {{PlayerOffset(n), rec, sizeof rec}}, DiskPhase::Write);
}

void PutTeam(int t, const TeamBlock& block) {
  Change(nullptr, {{TeamOffset(t), block.data(), block.size()}}, DiskPhase::Read);
}

void PutWholeTeam(int t, const TeamBlock& block, const TeamTitles& titles) {
  Change(&titles, {{TeamOffset(t), block.data(), block.size()}}, DiskPhase::Write);
}

void PutAllTeams(const TeamBlock* blocks, const bool* changed, const TeamTitles& titles) {
  std::vector<TablePart> parts;
  for (int t = 1; t <= kTeams; ++t)
    if (changed[t]) parts.push_back({TeamOffset(t), blocks[t].data(), blocks[t].size()});
  Change(&titles, parts, DiskPhase::Write);
}

OwnedImage ReadOwnedImage(const std::function<void()>& also) {
  const OwnedSnapshot& o = ReadOwnedFor(kTableSize, also);
  return {{o.titles.begin(), o.titles.end()}, {o.table.begin(), o.table.end()}};
}

void PutOwnedBytes(const std::vector<OwnedBytes>& parts) {
  std::vector<TablePart> table_parts;
  for (const OwnedBytes& p : parts) {
    const int64_t n = int64_t(p.bytes.size());
    bool titles = p.at >= kNameBlock && p.at + n <= kNameBlock + kTitlesSize;
    if (n == 0 || (!titles && (p.at < 0 || p.at + n > kTableSize))) DiskFail(DiskPhase::Write);
    table_parts.push_back({p.at, p.bytes.data(), p.bytes.size()});
  }
  Change(nullptr, table_parts, DiskPhase::Write);
}

TeamTitles TitlesFromBytes(const uint8_t* titles) {
  OwnedSnapshot o;
  std::copy(titles, titles + kTitlesSize, o.titles.begin());
  TeamTitles out{};
  UnpackTitles(o, out);
  return out;
}


PlayerRecord PlayerInBlock(int n, const TeamBlock& block) {
  PlayerRecord p;
  UnpackRecord(block.data() + SlotOffset(TeamSlotOf(n).slot), p);
  return p;
}

void SwapPlayersInBlock(int p1, int p2, TeamBlock& block) {
  if (p1 == p2) return;
  auto a = block.begin() + SlotOffset(p1);
  std::swap_ranges(a, a + kRecordSize, block.begin() + SlotOffset(p2));
}
