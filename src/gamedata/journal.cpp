// The rollback journal of the game file. A change writes the old bytes of
// every range it is about to overwrite into the journal under a temporary
// name, syncs it and only then gives it its name, before the game file is
// touched; then the game file is written and synced; then the journal is
// removed. A run that ends anywhere in between leaves either a journal under
// its temporary name (the game file was not touched yet), which is removed,
// or a complete one under its name, whose old bytes the next run puts back.
// So a run on another file whose journal has the same name (the safety copy
// beside the game) never sees the game's journal half written. Only the
// editors before this one wrote the journal in place, and a power cut could
// leave one of theirs incomplete under its name.
//
// The journal, all numbers little-endian:
//   "OVSJNL2\n"                       8 bytes, the mark
//   the game file's device, inode      8 + 8 bytes
//   size of the game file              8 bytes
//   checksum of every byte of the game outside the titles and the table
//                                      8 bytes
//   offset of the player table         8 bytes
//   number of ranges                   4 bytes
//   per range: offset 8, length 4, then the old bytes, then the new ones
//   number of guarded spans            4 bytes
//   per span: offset 8, length 4
//   checksum of the spans before the change   8 bytes
//   checksum of all the bytes above    8 bytes
// Every checksum is XXH3 (64 bits, Checksum below).
//
// The editor before this one wrote "OVSJNL1\n": the size, the ranges, the
// spans and their checksum as above but no identity, table offset or
// outside digest, and 64-bit FNV-1a checksums. It only ever changed the
// game file and kept its journal beside it, so one left by its crash is
// still put back there, into a game file named *.exe, under the same
// checks; beside any other file it is left alone, said to be that game's
// (or nobody's here, when there is no such game). A journal of a later
// version (the same six bytes, another digit) is left alone: whether it is
// whole cannot be told.
//
// A journal is put back only into the file it names, of its size, whose
// table lies where it did and whose bytes outside the editor's are as they
// were; its ranges and spans must lie in the titles and the table. The
// guarded spans are the bytes around the change that it leaves alone (the
// rest of the titles and the player table): a file that no longer has them
// as they were is not the file the journal was written for, nor is one
// whose ranges hold a byte that is neither old nor new.
#include "gamedata/journal.h"
#include "gamedata/history_hooks.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "gamedata/gamefile.h"
#include "gamedata/locator.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

using Hash = uint64_t (*)(const void* data, size_t n, uint64_t h);

uint64_t Fnv1a(const void* data, size_t n, uint64_t h) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  return h;
}

// The journals this editor reads, the one it writes first. Every version
// begins with the same six bytes.
struct Format {
  const char* magic;
  Hash hash;
  uint64_t seed;
  bool bound;  // names its file (identity, table, outside digest)
};
constexpr Format kFormats[] = {{"OVSJNL2\n", Checksum, 0, true},
                               {"OVSJNL1\n", Fnv1a, 14695981039346656037ULL, false}};
constexpr const Format& kWritten = kFormats[0];
constexpr size_t kMagicSize = 8;
constexpr size_t kFamilySize = 6;
// No change of the editor's comes near these: the titles and the player
// table are under 6 KB.
constexpr uint32_t kMaxRanges = 64;
constexpr int64_t kMaxJournal = 1 << 20;
// A recovery reads the whole game to find its table; no edition of the
// game comes near this.
constexpr int64_t kMaxGame = int64_t(1) << 28;
constexpr size_t kChunk = 64 * 1024;

// What a journal says of the file it was written for.
struct Header {
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  uint64_t outside = 0;
  int64_t base = 0;
};

struct Entry {
  const Format* fmt = &kWritten;
  Header head;
  std::vector<Range> old, fresh;
  std::vector<Span> guard;
  uint64_t guard_sum = 0;
};

bool Within(int64_t at, int64_t n, const Span& s) { return n >= 0 && at >= s.at && at + n <= s.at + s.n; }

// Whether `at`..`at+n` lies wholly in one of the spans the editor owns.
bool InOwned(int64_t at, int64_t n, const std::vector<Span>& owned) {
  for (const Span& s : owned)
    if (Within(at, n, s)) return true;
  return false;
}

bool AllOwned(const Entry& e, const std::vector<Span>& owned) {
  for (const Range& r : e.old)
    if (!InOwned(r.at, int64_t(r.bytes.size()), owned)) return false;
  for (const Span& s : e.guard)
    if (!InOwned(s.at, s.n, owned)) return false;
  return true;
}

// The checksum of every byte of the file outside the owned spans, read in
// chunks; none when the file cannot be read to `size`.
std::optional<uint64_t> OutsideSum(const plat::RawFile& f, int64_t size, const std::vector<Span>& owned) {
  std::vector<uint8_t> buf(kChunk);
  uint64_t h = Checksum(nullptr, 0);
  for (int64_t at = 0; at < size;) {
    size_t want = size_t(std::min<int64_t>(int64_t(kChunk), size - at));
    if (f.ReadAt(at, buf.data(), want) != int64_t(want)) return std::nullopt;
    // The runs of this chunk that no owned span covers.
    for (size_t i = 0; i < want;) {
      int64_t pos = at + int64_t(i);
      const Span* in = nullptr;
      for (const Span& s : owned)
        if (pos >= s.at && pos < s.at + s.n) in = &s;
      if (in) {
        i = size_t(std::min<int64_t>(in->at + in->n - at, int64_t(want)));
        continue;
      }
      size_t end = want;
      for (const Span& s : owned)
        if (s.at > pos && s.at - at < int64_t(end)) end = size_t(s.at - at);
      h = Checksum(buf.data() + i, end - i, h);
      i = end;
    }
    at += int64_t(want);
  }
  return h;
}

// The checksum of the spans as the file has them, with the old bytes of
// the ranges in place of whatever the file has there now; none when the
// file cannot be read.
std::optional<uint64_t> GuardSum(const plat::RawFile& f, const std::vector<Span>& spans,
                                 const std::vector<Range>& old, const Format& fmt) {
  uint64_t h = fmt.seed;
  for (const Span& s : spans) {
    std::vector<uint8_t> b(size_t(s.n));
    if (f.ReadAt(s.at, b.data(), b.size()) != int64_t(b.size())) return std::nullopt;
    for (const Range& r : old)
      for (size_t i = 0; i < r.bytes.size(); ++i) {
        int64_t at = r.at + int64_t(i);
        if (at >= s.at && at < s.at + s.n) b[size_t(at - s.at)] = r.bytes[i];
      }
    h = fmt.hash(b.data(), b.size(), h);
  }
  return h;
}

std::vector<uint8_t> Encode(const Entry& e) {
  std::vector<uint8_t> out(kWritten.magic, kWritten.magic + kMagicSize);
  Put(out, e.head.device, 8);
  Put(out, e.head.inode, 8);
  Put(out, uint64_t(e.head.size), 8);
  Put(out, e.head.outside, 8);
  Put(out, uint64_t(e.head.base), 8);
  Put(out, e.old.size(), 4);
  for (size_t i = 0; i < e.old.size(); ++i) {
    Put(out, uint64_t(e.old[i].at), 8);
    Put(out, e.old[i].bytes.size(), 4);
    out.insert(out.end(), e.old[i].bytes.begin(), e.old[i].bytes.end());
    out.insert(out.end(), e.fresh[i].bytes.begin(), e.fresh[i].bytes.end());
  }
  Put(out, e.guard.size(), 4);
  for (const Span& s : e.guard) {
    Put(out, uint64_t(s.at), 8);
    Put(out, uint64_t(s.n), 4);
  }
  Put(out, e.guard_sum, 8);
  Put(out, Checksum(out.data(), out.size()), 8);
  return out;
}

// The format whose mark `in` begins with, as far as it goes; none when it
// is no journal's (or a later version's).
const Format* FormatOf(const std::vector<uint8_t>& in) {
  const size_t mark = std::min(in.size(), kMagicSize);
  for (const Format& f : kFormats)
    if (std::memcmp(in.data(), f.magic, mark) == 0) return &f;
  return nullptr;
}

// True for the mark of a journal of a later version of the editor: the
// family's six bytes, then none of the versions this one knows.
bool LaterVersion(const std::vector<uint8_t>& in) {
  return in.size() > kFamilySize && std::memcmp(in.data(), kWritten.magic, kFamilySize) == 0 && !FormatOf(in);
}

// A whole journal; false when it is not one (cut short by the end of a
// run, or torn).
bool Decode(const std::vector<uint8_t>& in, Entry& e) {
  const Format* fmt = in.size() >= kMagicSize ? FormatOf(in) : nullptr;
  if (!fmt) return false;
  const size_t header = kMagicSize + (fmt->bound ? 5 * 8 : 8);
  if (in.size() < header + 4 + 4 + 8 + 8) return false;
  const size_t body = in.size() - 8;
  if (Get(in.data() + body, 8) != fmt->hash(in.data(), body, fmt->seed)) return false;
  e.fmt = fmt;
  const uint8_t* p = in.data() + kMagicSize;
  if (fmt->bound)
    e.head = {Get(p, 8), Get(p + 8, 8), int64_t(Get(p + 16, 8)), Get(p + 24, 8), int64_t(Get(p + 32, 8))};
  else
    e.head = {0, 0, int64_t(Get(p, 8)), 0, 0};
  size_t at = header;
  uint64_t n = Get(in.data() + at, 4);
  at += 4;
  if (n > kMaxRanges) return false;
  e.old.clear();
  e.fresh.clear();
  for (uint64_t i = 0; i < n; ++i) {
    if (body - at < 12) return false;
    Range r;
    r.at = int64_t(Get(in.data() + at, 8));
    uint64_t len = Get(in.data() + at + 8, 4);
    at += 12;
    if (len > (body - at) / 2) return false;
    Range f{r.at, {}};
    r.bytes.assign(in.begin() + long(at), in.begin() + long(at + len));
    f.bytes.assign(in.begin() + long(at + len), in.begin() + long(at + 2 * len));
    at += 2 * len;
    e.old.push_back(std::move(r));
    e.fresh.push_back(std::move(f));
  }
  if (body - at < 4) return false;
  uint64_t spans = Get(in.data() + at, 4);
  at += 4;
  if (spans > kMaxRanges || body - at != spans * 12 + 8) return false;
  e.guard.clear();
  for (uint64_t i = 0; i < spans; ++i, at += 12)
    e.guard.push_back({int64_t(Get(in.data() + at, 8)), int64_t(Get(in.data() + at + 8, 4))});
  e.guard_sum = Get(in.data() + at, 8);
  return true;
}

// The name a change's journal is written under until it is whole and
// synced, beside the journal's own: the journal's name and the game's
// identity. A run on another file whose journal has the same name (the
// safety copy beside the game) never has this one's, so it never takes the
// journal being written for one left behind.
std::string TempJournal(const std::string& journal, const plat::FileId& id) {
  return journal + "." + std::to_string(id.device) + "-" + std::to_string(id.inode);
}

// A journal under its temporary name is one a run left when it ended
// before the journal had its own name, so the game was never touched: it is
// never applied. Ours only when its bytes can be a part of a journal of the
// file `id` as this editor writes one: nothing yet, the mark as far as it
// goes, or zeros where its first sector did not arrive, and when whole, a
// journal of that file; anything else there is left alone.
enum class Temp { None, Ours, NotOurs };
Temp TempJournalState(const std::string& temp, const plat::FileId& id) {
  if (plat::KindOf(temp) == plat::Kind::Missing && !plat::IsLink(temp)) return Temp::None;
  if (plat::KindOf(temp) != plat::Kind::Regular) return Temp::NotOurs;
  plat::RawFile f = plat::RawFile::Open(temp, false);
  std::optional<plat::FileId> at = f.Id();
  if (!at || at->size > kMaxJournal) return Temp::NotOurs;
  std::vector<uint8_t> in(size_t(at->size));
  if (f.ReadAt(0, in.data(), in.size()) != int64_t(in.size())) return Temp::NotOurs;
  const size_t mark = std::min(in.size(), kMagicSize);
  if (std::all_of(in.begin(), in.begin() + long(mark), [](uint8_t b) { return b == 0; })) return Temp::Ours;
  if (std::memcmp(in.data(), kWritten.magic, mark) != 0) return Temp::NotOurs;
  Entry e;
  if (!Decode(in, e)) return Temp::Ours;
  return e.head.device == id.device && e.head.inode == id.inode ? Temp::Ours : Temp::NotOurs;
}

// Removes the file `id`'s journal left under its temporary name, by a run
// that holds the file's lock (no change of it is being made); true when
// none stands there now.
bool ClearTempJournal(const std::string& journal, const plat::FileId& id) {
  const std::string temp = TempJournal(journal, id);
  switch (TempJournalState(temp, id)) {
    case Temp::None: return true;
    case Temp::NotOurs: return false;
    case Temp::Ours: break;
  }
  if (!plat::RemoveFile(temp)) return false;
  plat::SyncDirOf(temp);
  return true;
}

// The journal's bytes on the disk under its own name, whole: written and
// synced under the temporary name, then given its own (never in place of a
// file there) and the folder synced. Nothing is left when it fails.
bool PlaceJournal(const std::string& journal, const plat::FileId& id, const std::vector<uint8_t>& entry) {
  if (!ClearTempJournal(journal, id)) return false;
  const std::string temp = TempJournal(journal, id);
  plat::RawFile j = plat::RawFile::CreateNew(temp);
  if (!j.is_open()) return false;
  bool ok = j.WriteAt(0, entry.data(), entry.size()) && j.Sync();
  ok = j.Close() && ok;
  if (!ok || !plat::RenameNew(temp, journal)) {
    plat::RemoveFile(temp);
    return false;
  }
  if (!plat::SyncDirOf(journal)) {
    // Complete over an untouched game: putting its bytes back would change
    // nothing, so it may go.
    plat::RemoveFile(journal);
    return false;
  }
  return true;
}

// The two places a journal of the file `id` at `real_path` may have: beside
// it and by its identity (none where there is no journals' folder).
std::vector<std::string> JournalPlaces(const std::string& real_path, const plat::FileId& id) {
  std::vector<std::string> places = {JournalPath(real_path)};
  if (std::string by_id = JournalByIdentity(id); !by_id.empty()) places.push_back(by_id);
  return places;
}

bool WriteRanges(plat::RawFile& f, const std::vector<Range>& ranges) {
  for (const Range& r : ranges)
    if (!f.WriteAt(r.at, r.bytes.data(), r.bytes.size())) return false;
  return f.Sync();
}

bool HasExtension(const std::string& path, const char* ext) {
  const std::string base = FileName(path);
  const size_t n = std::strlen(ext);
  return base.size() >= n && plat::SameNameIgnoringCase(base.substr(base.size() - n), ext);
}

// The game executable, the only file the editor before ever changed.
bool IsExeName(const std::string& path) { return HasExtension(path, ".exe"); }

}  // namespace

void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint64_t Get(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Folder(const std::string& path) { return path.substr(0, path.size() - FileName(path).size()); }

// An empty piece leaves the sum as it is, as FNV-1a's did: a file read to
// its end in blocks ends with one.
uint64_t Checksum(const void* data, size_t n, uint64_t h) { return n == 0 ? h : XXH3_64bits_withSeed(data, n, h); }

std::string SiblingName(const std::string& game, const std::string& ext) {
  size_t dot = game.rfind('.');
  std::string stem = dot == std::string::npos ? game : game.substr(0, dot);
  std::string own = dot == std::string::npos ? "" : game.substr(dot + 1);
  std::string out = ext;
  for (size_t i = 0; i < out.size() && i < own.size(); ++i) {
    if (std::isupper(static_cast<unsigned char>(own[i]))) {
      out[i] = char(std::toupper(static_cast<unsigned char>(out[i])));
    }
  }
  return stem + "." + out;
}

std::string JournalPath(const std::string& real_path) {
  return Folder(real_path) + SiblingName(FileName(real_path), "jnl");
}

std::string JournalByIdentity(const plat::FileId& id) {
  const std::string dir = plat::JournalDir();
  // A folder this user cannot look into holds no journal of this user's.
  if (dir.empty() || plat::KindOf(dir) != plat::Kind::Directory) return {};
  return dir + "/" + std::to_string(id.device) + "-" + std::to_string(id.inode) + ".jnl";
}

std::string JournalFor(const std::string& real_path, const plat::FileId& id) {
  return id.links > 1 ? JournalByIdentity(id) : JournalPath(real_path);
}

bool JournalIsItself(const std::string& real_path) {
  return plat::SameNameIgnoringCase(FileName(real_path), FileName(JournalPath(real_path)));
}

bool IsJournalName(const std::string& name) { return HasExtension(name, ".jnl"); }

Outcome Transact(const Transaction& t) {
  plat::RawFile& game = *t.game;
  const std::vector<Span> owned = OwnedSpans(t.base);
  Entry e;
  for (const Range& c : t.changes) {
    Range r{c.at, std::vector<uint8_t>(c.bytes.size())};
    if (!InOwned(c.at, int64_t(c.bytes.size()), owned)) return Outcome::NotStarted;
    if (game.ReadAt(c.at, r.bytes.data(), r.bytes.size()) != int64_t(r.bytes.size())) return Outcome::NotStarted;
    if (r.bytes == c.bytes) continue;  // nothing to change there
    e.old.push_back(std::move(r));
    e.fresh.push_back(c);
  }
  if (e.fresh.empty()) return Outcome::Done;
  e.guard = t.guard;
  if (!AllOwned(e, owned) || t.journal.empty()) return Outcome::NotStarted;

  // 1. The journal, bound to this file, on the disk.
  std::optional<uint64_t> outside = OutsideSum(game, t.id.size, owned);
  std::optional<uint64_t> guard_sum = GuardSum(game, e.guard, e.old, kWritten);
  if (!outside || !guard_sum) return Outcome::NotStarted;
  e.head = {t.id.device, t.id.inode, t.id.size, *outside, t.base};
  e.guard_sum = *guard_sum;
  if (!PlaceJournal(t.journal, t.id, Encode(e))) return Outcome::NotStarted;
  // 2. The game still as read: another program's write in the time the
  // syncs took would otherwise be overwritten.
  if (t.still_as_read && !t.still_as_read()) {
    plat::RemoveFile(t.journal);
    plat::SyncDirOf(t.journal);
    return Outcome::ChangedMeanwhile;
  }
  // 3. The change's record in the history. It may have reached the disk
  // whole, or in part: it goes before the journal does, or the next
  // start's recovery takes it out.
  if (t.record.append && !t.record.append(e.old, e.fresh)) {
    if (t.record.drop && !t.record.drop(e.old, e.fresh)) return Outcome::LeftToRecover;
    plat::RemoveFile(t.journal);
    plat::SyncDirOf(t.journal);
    return Outcome::NotRecorded;
  }
  // 4. The new bytes.
  if (!WriteRanges(game, e.fresh)) {
    if (!WriteRanges(game, e.old)) return Outcome::LeftToRecover;
    if (t.record.drop && !t.record.drop(e.old, e.fresh)) return Outcome::LeftToRecover;
    plat::RemoveFile(t.journal);
    plat::SyncDirOf(t.journal);
    return Outcome::PutBack;
  }
  // 5. The journal gone. Should the removal itself not last a power cut,
  // the journal puts the old bytes back: the change is then absent, still
  // whole.
  if (!plat::RemoveFile(t.journal)) return Outcome::JournalStays;
  plat::SyncDirOf(t.journal);
  return Outcome::Done;
}

std::string OutcomeLine(Outcome o, const std::string& journal_name) {
  switch (o) {
    case Outcome::Done:
    case Outcome::ChangedMeanwhile: return {};
    case Outcome::NotStarted:
      return "The journal " + journal_name + " could not be written; nothing was written.";
    case Outcome::PutBack:
      return "Writing failed; the old bytes were put back, so nothing was changed.";
    case Outcome::LeftToRecover:
      return "Writing failed halfway; the next start puts the old bytes back from " + journal_name + ".";
    case Outcome::JournalStays:
      return "Written, but " + journal_name + " could not be removed: the next start undoes the change.";
    case Outcome::NotRecorded: return "The history could not be written; nothing was written.";
  }
  return {};
}

namespace {

// Whether the entry at `path` is there at all (a link to nothing is).
bool Present(const std::string& path) {
  return !path.empty() && (plat::KindOf(path) != plat::Kind::Missing || plat::IsLink(path));
}

// The journal at `path`, read whole when it is a regular file that begins
// with the mark. `r` says what it is when it is none to apply.
enum class Read { Journal, Incomplete, Not };
Read ReadJournal(const std::string& path, Entry& e, RecoveryReport& rep) {
  switch (plat::KindOf(path)) {
    case plat::Kind::Regular: break;
    case plat::Kind::Missing: rep.r = Recovery::NotAFile, rep.detail = "a link to nothing"; return Read::Not;
    case plat::Kind::Directory: rep.r = Recovery::NotAFile, rep.detail = "a directory"; return Read::Not;
    case plat::Kind::Other:
      rep.r = Recovery::NotAFile, rep.detail = "not an ordinary file (a FIFO or a device)";
      return Read::Not;
  }
  plat::RawFile j = plat::RawFile::Open(path, false);
  std::optional<plat::FileId> id = j.Id();
  if (!j.is_open() || !id) {
    rep.r = Recovery::CannotRead;
    return Read::Not;
  }
  std::vector<uint8_t> in(size_t(std::min<int64_t>(id->size, kMaxJournal)));
  if (j.ReadAt(0, in.data(), in.size()) != int64_t(in.size())) {
    rep.r = Recovery::CannotRead;
    return Read::Not;
  }
  // A journal cut short at its creation (by an editor before this one,
  // which wrote it in place) holds a part of the mark, or nothing yet, or
  // (its data lost in a power cut) zeros only; anything else without the
  // whole mark is no journal, and is never removed.
  const size_t family = std::min(in.size(), kFamilySize);
  const bool zeros = std::all_of(in.begin(), in.end(), [](uint8_t b) { return b == 0; });
  if (!zeros && std::memcmp(in.data(), kWritten.magic, family) != 0) {
    rep.r = Recovery::NotAJournal;
    return Read::Not;
  }
  if (!zeros && LaterVersion(in)) {
    rep.r = Recovery::LaterVersion;
    return Read::Not;
  }
  if (id->size > kMaxJournal) {
    rep.r = Recovery::Foreign;
    return Read::Not;
  }
  return Decode(in, e) ? Read::Journal : Read::Incomplete;
}

// The file in `folder` with the identity, by name; empty when none is.
std::string NameOfIdentity(const std::string& folder, uint64_t device, uint64_t inode) {
  for (const std::string& name : plat::ListDir(folder.empty() ? "." : folder)) {
    std::optional<plat::FileId> id = plat::IdOfPath(folder + name);
    if (id && id->device == device && id->inode == inode) return name;
  }
  return {};
}

// The journal at `path` for the game at `real_path`, applied when it is one
// of this file's that fits it.
RecoveryReport RecoverFrom(const std::string& real_path, const std::string& path, bool beside) {
  RecoveryReport rep;
  rep.journal = beside ? FileName(path) : path;
  if (!Present(path)) return rep;
  // Readers wait while the old bytes go back, as they wait for a change.
  plat::RawFile game = plat::RawFile::Open(real_path, true);
  const bool writable = game.is_open();
  if (!writable) game = plat::RawFile::Open(real_path, false);
  std::optional<plat::FileId> id = game.Id();
  if (!game.is_open() || !id || !game.HoldForChange(writable)) {
    rep.r = Recovery::CannotRead;
    rep.detail = "the game file";
    return rep;
  }
  Entry e;
  switch (ReadJournal(path, e, rep)) {
    case Read::Not: return rep;
    case Read::Incomplete:
      // Never complete, so the game file was never touched.
      rep.r = Recovery::Discarded;
      rep.kept = !plat::RemoveFile(path);
      if (!rep.kept) plat::SyncDirOf(path);
      return rep;
    case Read::Journal: break;
  }
  if (!e.fmt->bound) {
    // The editor before named no file in its journal, but only ever wrote
    // one beside the game executable it changed: nowhere else is one of
    // its journals that file's.
    if (!beside) {
      rep.r = Recovery::Foreign;
      return rep;
    }
    if (!IsExeName(FileName(real_path))) {
      const std::string exe = SiblingName(FileName(path), "exe");
      const bool there = plat::KindOf(Folder(path) + exe) != plat::Kind::Missing;
      rep.r = there ? Recovery::OthersJournal : Recovery::GameElsewhere;
      if (there) rep.detail = exe;
      return rep;
    }
  } else if (e.head.device != id->device || e.head.inode != id->inode) {
    // Another file's journal under the name this one's would have (the
    // safety copy read beside its game): never this file's business.
    rep.detail = beside ? NameOfIdentity(Folder(path), e.head.device, e.head.inode) : "";
    rep.r = rep.detail.empty() ? Recovery::GameElsewhere : Recovery::OthersJournal;
    return rep;
  }
  rep.r = Recovery::Foreign;
  if (id->size != e.head.size || id->size > kMaxGame) return rep;
  std::vector<uint8_t> bytes(size_t(id->size));
  if (game.ReadAt(0, bytes.data(), bytes.size()) != int64_t(bytes.size())) {
    rep.r = Recovery::CannotRead;
    rep.detail = "the game file";
    return rep;
  }
  const int64_t base = LocateTable(bytes.data(), bytes.size());
  if (base < 0) return rep;
  const std::vector<Span> owned = OwnedSpans(base);
  if (!AllOwned(e, owned)) {
    rep.r = Recovery::OutsideOwned;
    return rep;
  }
  if (e.fmt->bound && base != e.head.base) return rep;
  std::optional<uint64_t> outside = e.fmt->bound ? OutsideSum(game, id->size, owned) : std::optional<uint64_t>(0);
  std::optional<uint64_t> now = GuardSum(game, e.guard, e.old, *e.fmt);
  if (!outside || !now) {
    rep.r = Recovery::CannotRead;
    rep.detail = "the game file";
    return rep;
  }
  if (*outside != e.head.outside || *now != e.guard_sum) return rep;
  // A write cut short leaves each byte old or new.
  for (size_t i = 0; i < e.old.size(); ++i)
    for (size_t k = 0; k < e.old[i].bytes.size(); ++k) {
      uint8_t cur = bytes[size_t(e.old[i].at) + k];
      if (cur != e.old[i].bytes[k] && cur != e.fresh[i].bytes[k]) return rep;
    }
  if (!writable || !WriteRanges(game, e.old) || !game.Close()) {
    rep.r = Recovery::CannotWrite;
    return rep;
  }
  // The change is gone, so its record goes too, before the journal does.
  if (!DropRolledBackRecord(real_path, e.old, e.fresh)) {
    rep.r = Recovery::HistoryStays;
    return rep;
  }
  rep.r = Recovery::RolledBack;
  rep.kept = !plat::RemoveFile(path);
  if (!rep.kept) plat::SyncDirOf(path);
  return rep;
}

}  // namespace

RecoveryReport Recover(const std::string& real_path) {
  std::optional<plat::FileId> id = plat::IdOfPath(real_path);
  // A journal that never had its name held a change that never began: it
  // goes without a word.
  if (id)
    for (const std::string& place : JournalPlaces(real_path, *id)) ClearTempJournal(place, *id);
  RecoveryReport beside = RecoverFrom(real_path, JournalPath(real_path), true);
  if (beside.r != Recovery::None && beside.r != Recovery::OthersJournal) return beside;
  const std::string by_id = id ? JournalByIdentity(*id) : std::string();
  RecoveryReport own = RecoverFrom(real_path, by_id, false);
  return own.r != Recovery::None ? own : beside;
}

bool RecoveryLetsRead(Recovery r) {
  return r == Recovery::None || r == Recovery::RolledBack || r == Recovery::Discarded ||
         r == Recovery::OthersJournal;
}

std::string RecoveryLine(const RecoveryReport& rep) {
  const std::string& j = rep.journal;
  switch (rep.r) {
    case Recovery::None: return {};
    case Recovery::RolledBack:
      if (rep.kept) return "a change cut short was undone from " + j + ", but " + j + " could not be removed: remove it.";
      return "a change cut short was undone from " + j + ".";
    case Recovery::Discarded:
      if (rep.kept) return "an incomplete " + j + " could not be removed: remove it; nothing had changed.";
      return "an incomplete " + j + " was removed; nothing had changed.";
    case Recovery::OthersJournal:
      return j + " is the journal of " + rep.detail + " beside it and was left alone.";
    case Recovery::Foreign:
      return j + " does not fit the game file as it is now: move it away.";
    case Recovery::LaterVersion:
      return j + " was written by a later version of ovsedit, which this one cannot check: move it away.";
    case Recovery::NotAFile:
      return j + " is " + rep.detail + ", not a journal: move it away.";
    case Recovery::NotAJournal:
      return j + " is not a journal of ovsedit: move it away.";
    case Recovery::OutsideOwned:
      return j + " would write outside the team names and the player table, so none of it was used: move it away.";
    case Recovery::GameElsewhere:
      return j + " is the journal of a file that is not in its folder: move it away.";
    case Recovery::CannotRead:
      if (!rep.detail.empty()) return "The game file could not be read to undo the change in " + j + "; nothing was read.";
      return j + " could not be read; nothing was undone or read.";
    case Recovery::CannotWrite:
      return "The change cut short recorded in " + j +
             " could not be undone: the game file cannot be written; nothing was read.";
    case Recovery::HistoryStays:
      return "a change cut short was undone from " + j +
             ", but its record could not be taken out of the history, so " + j + " stays; nothing was read.";
  }
  return {};
}

bool JournalPending(const std::string& real_path, const plat::FileId& id) {
  for (const std::string& place : JournalPlaces(real_path, id))
    if (TempJournalState(TempJournal(place, id), id) == Temp::Ours) return true;
  if (Present(JournalByIdentity(id))) return true;
  const std::string beside = JournalPath(real_path);
  if (!Present(beside)) return false;
  Entry e;
  RecoveryReport rep;
  if (ReadJournal(beside, e, rep) != Read::Journal) return true;
  // One of the editor before names no file: it is undone here, or said to
  // be the game executable's.
  if (!e.fmt->bound) return true;
  return e.head.device == id.device && e.head.inode == id.inode;
}

// The seam the tests use to make a journal of their own: its last checksum
// made right for what it holds.
void ResealJournal(std::vector<uint8_t>& journal) {
  if (journal.size() < kMagicSize + 8) return;
  const Format* fmt = FormatOf(journal);
  if (!fmt) return;
  journal.resize(journal.size() - 8);
  Put(journal, fmt->hash(journal.data(), journal.size(), fmt->seed), 8);
}
