// The history file beside the game. All numbers little-endian:
//   header: "OVSHST1\n", the game file's size 8, the table's offset 8, a
//   checksum of the game's bytes outside the ones the editor owns 8, how
//   many records were dropped 8, a checksum of the header before it 8
//   per record: "OVSR", its length 4, sequence 8, time 8, kind 1, target 8,
//   length of what made it 2 and its text, number of parts 2, per part its
//   offset from the table 8 (signed), length 4, the old bytes, the new
//   bytes; then a checksum 8 of the record before it, started from the
//   header's game checksum, so a record of another game's history fails.
// A record is appended and synced after the journal of its change and
// before the game file is touched; a change that the journal rolls back
// has its record dropped before the journal goes. Records are only ever
// appended, except that the whole file is rewritten (put in place only
// when whole) to drop the oldest ones, a record rolled back or a tail cut
// short.
#include "gamedata/history.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>

#include "gamedata/diskerror.h"
#include "gamedata/gamefile.h"
#include "gamedata/history_hooks.h"
#include "gamedata/locator.h"
#include "gamedata/run_state.h"
#include "gamedata/storage.h"
#include "platform/platform.h"

namespace {

constexpr char kMagic[] = "OVSHST1\n";
constexpr size_t kMagicSize = sizeof kMagic - 1;
constexpr size_t kHeaderSize = kMagicSize + 5 * 8;
constexpr char kRecordMagic[] = "OVSR";
constexpr size_t kRecordHead = 4 + 4 + 8 + 8 + 1 + 8 + 2;
// A change of the editor's owns under 6 KB twice over: a record is never
// near this, and a length past it is damage.
constexpr uint32_t kMostRecord = 64 * 1024;
constexpr uint16_t kMostParts = 64;
// The file grows by this much at a time, in zeros that the next records
// are written over: a record then changes no size and allocates nothing,
// and syncing it costs what syncing the game file costs.
constexpr int64_t kGrowth = 256 * 1024;
// A file larger than the bound and a last record is not one of ours: it is
// not read at all, so memory stays bounded whatever lies on the disk.
constexpr int64_t kMostFile = kHistoryMostBytes + kMostRecord + int64_t(kHeaderSize) + kGrowth;

bool Owned(int64_t at, int64_t n) {
  if (n <= 0) return false;
  if (at >= kTitlesOffset && at + n <= kTitlesOffset + kTitlesBytes) return true;
  return at >= 0 && at + n <= kTableBytes;
}

// The game's bytes outside the owned ones, which no change of the editor's
// touches: the same in every state of the same game. Once per run.
std::optional<HistoryIdentity> GameIdentity(const std::string& real, int64_t base) {
  if (Game().identity_path == real && Game().identity.base == base) return Game().identity;
  plat::RawFile f = plat::RawFile::Open(real, false);
  std::optional<plat::FileId> id = f.Id();
  if (!f.is_open() || !id) return std::nullopt;
  HistoryIdentity out{id->size, base, Checksum(nullptr, 0)};
  std::vector<uint8_t> buf(size_t(64) * 1024);
  const int64_t skip[2][2] = {{base + kTitlesOffset, base + kTitlesOffset + kTitlesBytes},
                              {base, base + kTableBytes}};
  for (int64_t at = 0; at < id->size;) {
    int64_t n = f.ReadAt(at, buf.data(), buf.size());
    if (n <= 0) return std::nullopt;
    for (int64_t i = 0; i < n; ++i) {
      int64_t p = at + i;
      if ((p >= skip[0][0] && p < skip[0][1]) || (p >= skip[1][0] && p < skip[1][1])) buf[size_t(i)] = 0;
    }
    out.sum = Checksum(buf.data(), size_t(n), out.sum);
    at += n;
  }
  Game().identity_path = real;
  Game().identity = out;
  return out;
}

std::vector<uint8_t> EncodeHeader(const HistoryIdentity& id, uint64_t dropped) {
  std::vector<uint8_t> out(kMagic, kMagic + kMagicSize);
  Put(out, uint64_t(id.size), 8);
  Put(out, uint64_t(id.base), 8);
  Put(out, id.sum, 8);
  Put(out, dropped, 8);
  Put(out, Checksum(out.data(), out.size()), 8);
  return out;
}

std::vector<uint8_t> EncodeRecord(const HistoryRecord& r, uint64_t seed) {
  std::vector<uint8_t> out(kRecordMagic, kRecordMagic + 4);
  Put(out, 0, 4);  // the length, once known
  Put(out, r.seq, 8);
  Put(out, uint64_t(r.time), 8);
  Put(out, uint8_t(r.kind), 1);
  Put(out, r.target, 8);
  std::string what = r.what.substr(0, 200);
  Put(out, what.size(), 2);
  out.insert(out.end(), what.begin(), what.end());
  Put(out, r.parts.size(), 2);
  for (const HistoryPart& p : r.parts) {
    Put(out, uint64_t(p.at), 8);
    Put(out, p.before.size(), 4);
    out.insert(out.end(), p.before.begin(), p.before.end());
    out.insert(out.end(), p.after.begin(), p.after.end());
  }
  const size_t total = out.size() + 8;
  for (int i = 0; i < 4; ++i) out[4 + size_t(i)] = uint8_t(total >> (8 * i));
  Put(out, Checksum(out.data(), out.size(), seed), 8);
  return out;
}

// One record from `in` (its length already checked against what is left);
// false when its checksum or its fields are wrong.
bool DecodeRecord(const uint8_t* in, size_t len, uint64_t seed, HistoryRecord& r, std::string& why) {
  if (len < kRecordHead + 2 + 8 || Get(in + len - 8, 8) != Checksum(in, len - 8, seed)) {
    why = "its checksum is wrong";
    return false;
  }
  size_t at = 8;
  r.seq = Get(in + at, 8);
  r.time = int64_t(Get(in + at + 8, 8));
  uint8_t kind = in[at + 16];
  r.target = Get(in + at + 17, 8);
  size_t what = Get(in + at + 25, 2);
  at = kRecordHead;
  const size_t body = len - 8;
  why = "it is not a record of this editor's";
  if (kind > 2 || body - at < what + 2) return false;
  r.kind = HistoryKind(kind);
  r.what.assign(reinterpret_cast<const char*>(in + at), what);
  at += what;
  size_t parts = Get(in + at, 2);
  at += 2;
  if (parts == 0 || parts > kMostParts) return false;
  r.parts.clear();
  for (size_t i = 0; i < parts; ++i) {
    if (body - at < 12) return false;
    HistoryPart p;
    p.at = int64_t(Get(in + at, 8));
    size_t n = Get(in + at + 8, 4);
    at += 12;
    if (n > (body - at) / 2) return false;
    if (!Owned(p.at, int64_t(n))) {
      why = "it names bytes the editor does not own";
      return false;
    }
    p.before.assign(in + at, in + at + n);
    p.after.assign(in + at + n, in + at + 2 * n);
    at += 2 * n;
    r.parts.push_back(std::move(p));
  }
  if (at != body) return false;
  return true;
}

// A history file as read: its header and every readable record with where
// it lies.
struct Parsed {
  bool exists = false;
  std::string unusable;  // empty when usable
  HistoryIdentity id;
  uint64_t dropped = 0;
  std::vector<HistoryRecord> records;
  std::vector<std::pair<size_t, size_t>> spans;  // each record's bytes in `raw`
  std::vector<std::string> problems;
  size_t good_end = 0;  // where the last readable record ends
  bool clean = true;    // nothing skipped, nothing after the last record
  std::vector<uint8_t> raw;
};

Parsed Parse(const std::string& path) {
  Parsed p;
  const std::string name = FileName(path);
  plat::Kind kind = plat::KindOf(path);
  if (kind == plat::Kind::Missing && !plat::IsLink(path)) return p;
  p.exists = true;
  plat::RawFile f = kind == plat::Kind::Regular ? plat::RawFile::Open(path, false) : plat::RawFile{};
  std::optional<plat::FileId> fid = f.Id();
  if (!f.is_open() || !fid) {
    p.unusable = name + " is not a history file that can be read: move it away.";
    return p;
  }
  if (fid->size > kMostFile) {
    p.unusable = name + " is larger than any history of the editor's: move it away.";
    return p;
  }
  p.raw.resize(size_t(fid->size));
  if (f.ReadAt(0, p.raw.data(), p.raw.size()) != int64_t(p.raw.size())) {
    p.unusable = name + " could not be read.";
    return p;
  }
  const uint8_t* in = p.raw.data();
  if (p.raw.size() < kHeaderSize || std::memcmp(in, kMagic, kMagicSize) != 0 ||
      Get(in + kHeaderSize - 8, 8) != Checksum(in, kHeaderSize - 8)) {
    p.unusable = name + " is not a history of the editor's: move it away.";
    return p;
  }
  p.id = {int64_t(Get(in + kMagicSize, 8)), int64_t(Get(in + kMagicSize + 8, 8)), Get(in + kMagicSize + 16, 8)};
  p.dropped = Get(in + kMagicSize + 24, 8);
  size_t at = kHeaderSize;
  p.good_end = at;
  int index = 0;
  // Zeros to the end are room for the next records.
  auto room_from = [&](size_t from) {
    return std::all_of(in + std::min(from, p.raw.size()), in + p.raw.size(), [](uint8_t b) { return b == 0; });
  };
  const std::string cut = ": the end, from record ";
  while (at < p.raw.size() && !room_from(at)) {
    ++index;
    size_t left = p.raw.size() - at;
    size_t len = left >= 8 ? Get(in + at + 4, 4) : 0;
    if (left < 8 || std::memcmp(in + at, kRecordMagic, 4) != 0 || len < kRecordHead || len > kMostRecord ||
        len > left) {
      p.problems.push_back(name + cut + std::to_string(index) + " on, is cut short or damaged and was skipped.");
      p.clean = false;
      break;
    }
    HistoryRecord r;
    std::string why;
    if (DecodeRecord(in + at, len, p.id.sum, r, why)) {
      p.records.push_back(std::move(r));
      p.spans.push_back({at, len});
      p.good_end = at + len;
    } else if (room_from(at + len)) {
      // The last record, written only in part.
      p.problems.push_back(name + cut + std::to_string(index) + " on, is cut short or damaged and was skipped.");
      p.clean = false;
    } else {
      p.problems.push_back(name + ": record " + std::to_string(index) + " was skipped: " + why + ".");
      p.clean = false;
    }
    at += len;
  }
  return p;
}

// The file rewritten with the header and the records `keep` (indexes into
// p's), put in place only when whole.
bool Rewrite(const std::string& path, const Parsed& p, const std::vector<size_t>& keep, uint64_t dropped) {
  plat::AtomicFile out(path);
  if (!out.is_open()) return false;
  std::vector<uint8_t> head = EncodeHeader(p.id, dropped);
  bool ok = std::fwrite(head.data(), 1, head.size(), out.stream()) == head.size();
  for (size_t i : keep) {
    const auto& [at, len] = p.spans[i];
    ok = ok && std::fwrite(p.raw.data() + at, 1, len, out.stream()) == len;
  }
  return ok && out.Commit() && plat::SyncDirOf(path);
}

// The undo and redo stacks that the records leave.
void Replay(History& h) {
  for (const HistoryRecord& r : h.records) {
    switch (r.kind) {
      case HistoryKind::Change:
        h.done.push_back(r.seq);
        h.undone.clear();
        break;
      case HistoryKind::Undo:
        if (!h.done.empty() && h.done.back() == r.target) {
          h.done.pop_back();
          h.undone.push_back(r.target);
        }
        break;
      case HistoryKind::Redo:
        if (!h.undone.empty() && h.undone.back() == r.target) {
          h.undone.pop_back();
          h.done.push_back(r.target);
        }
        break;
    }
  }
  // A change whose record was dropped by the bound cannot be acted on.
  auto gone = [&](uint64_t s) { return !h.Find(s); };
  h.done.erase(h.done.begin(), std::find_if_not(h.done.begin(), h.done.end(), gone));
  h.undone.erase(h.undone.begin(), std::find_if_not(h.undone.begin(), h.undone.end(), gone));
}

std::string NotWritten(const std::string& path) {
  return "The history " + FileName(path) + " could not be written; nothing was written.";
}

}  // namespace

const HistoryRecord* History::Find(uint64_t seq) const {
  auto it = std::lower_bound(records.begin(), records.end(), seq,
                             [](const HistoryRecord& r, uint64_t s) { return r.seq < s; });
  return it != records.end() && it->seq == seq ? &*it : nullptr;
}

std::string HistoryPath(const std::string& real_path) {
  return Folder(real_path) + SiblingName(FileName(real_path), "hst");
}

RecordAs::RecordAs(std::string what, HistoryKind kind, uint64_t target)
    : what_(std::move(what)), kind_(kind), target_(target) {
  State().labels.push_back({what_, kind_, target_});
}

RecordAs::~RecordAs() { State().labels.pop_back(); }

void RecordNoHistory(bool off) { State().no_history = off; }

bool AppendHistoryRecord(const std::string& real, int64_t base, const std::vector<Range>& old,
                         const std::vector<Range>& fresh, std::string& why) {
  if (State().no_history) return true;
  std::optional<KnownHistory>& known = Game().known;
  const std::vector<ChangeLabel>& labels = State().labels;
  const std::string path = HistoryPath(real);
  why = NotWritten(path);
  std::optional<HistoryIdentity> game = GameIdentity(real, base);
  if (!game) return false;
  std::optional<plat::FileId> now = plat::IdOfPath(path);
  // At the bound the file is read again, so that the oldest records go.
  if (known && (known->count >= kHistoryMostRecords || known->end > kHistoryMostBytes - int64_t(kMostRecord)))
    known.reset();
  if (!known || known->path != path || !now || !(*now == known->file)) {
    known.reset();
    Parsed p = Parse(path);
    if (!p.unusable.empty()) {
      why = p.unusable;
      return false;
    }
    if (p.exists && !(p.id == *game)) {
      why = FileName(path) + " is the history of another game file: move it away.";
      return false;
    }
    if (!p.exists) {
      // Named only when whole: a run killed meanwhile leaves no history
      // that is not one.
      plat::AtomicFile f(path);
      std::vector<uint8_t> head = EncodeHeader(*game, 0);
      if (!f.is_open() || std::fwrite(head.data(), 1, head.size(), f.stream()) != head.size() ||
          !f.Commit(false) || !plat::SyncDirOf(path))
        return false;
      p = Parse(path);
      if (!p.unusable.empty()) return false;
    }
    // Past the bound the oldest go; a record skipped or a tail cut short is
    // left out, so that what follows is appended to whole records.
    size_t drop = p.records.size() >= kHistoryMostRecords ? p.records.size() - (kHistoryKeep - 1) : 0;
    if (int64_t(p.good_end) > kHistoryMostBytes - int64_t(kMostRecord)) {
      size_t bytes = kHeaderSize;
      size_t keep = 0;
      for (size_t i = p.records.size(); i-- > 0 && bytes + p.spans[i].second < size_t(kHistoryMostBytes) / 2;)
        bytes += p.spans[i].second, ++keep;
      drop = std::max(drop, p.records.size() - keep);
    }
    if (drop || !p.clean) {
      std::vector<size_t> keep;
      for (size_t i = drop; i < p.records.size(); ++i) keep.push_back(i);
      if (!Rewrite(path, p, keep, p.dropped + drop)) return false;
      p = Parse(path);
      if (!p.unusable.empty()) return false;
    }
    std::optional<plat::FileId> id = plat::IdOfPath(path);
    if (!id) return false;
    known = KnownHistory{path, *id, p.id, p.records.empty() ? 1 : p.records.back().seq + 1, p.records.size(),
                         int64_t(p.good_end)};
  }
  HistoryRecord r;
  r.seq = known->next_seq;
  r.time = int64_t(std::time(nullptr));
  if (labels.empty()) {
    r.what = "change";
  } else {
    r.what = labels.back().what;
    r.kind = labels.back().kind;
    r.target = labels.back().target;
  }
  for (size_t i = 0; i < old.size(); ++i) r.parts.push_back({old[i].at - base, old[i].bytes, fresh[i].bytes});
  std::vector<uint8_t> bytes = EncodeRecord(r, known->id.sum);
  const int64_t at = known->end, size = known->file.size;
  const size_t count = known->count;
  known.reset();  // until the record is whole on the disk
  const int64_t end = at + int64_t(bytes.size());
  if (end > size) bytes.resize(size_t((end + kGrowth - 1) / kGrowth * kGrowth - at), 0);
  plat::RawFile f = plat::RawFile::Open(path, true);
  if (!f.is_open()) return false;
  bool ok = f.WriteAt(at, bytes.data(), bytes.size()) && f.Sync();
  ok = f.Close() && ok;
  if (!ok) return false;
  std::optional<plat::FileId> id = plat::IdOfPath(path);
  if (id && id->size == std::max(size, at + int64_t(bytes.size())))
    known = KnownHistory{path, *id, *game, r.seq + 1, count + 1, end};
  return true;
}

bool DropRolledBackRecord(const std::string& real, const std::vector<Range>& old, const std::vector<Range>& fresh) {
  if (State().no_history) return true;
  const std::string path = HistoryPath(real);
  Game().known.reset();
  Parsed p = Parse(path);
  if (!p.exists || !p.unusable.empty()) return true;  // nothing of ours to put right
  bool last_is_it = false;
  if (!p.records.empty() && p.spans.back().first + p.spans.back().second == p.good_end) {
    const HistoryRecord& r = p.records.back();
    last_is_it = r.parts.size() == old.size();
    for (size_t i = 0; last_is_it && i < old.size(); ++i)
      last_is_it = r.parts[i].at + p.id.base == old[i].at && r.parts[i].before == old[i].bytes &&
                   r.parts[i].after == fresh[i].bytes;
  }
  const bool cut = !p.clean;
  if (!last_is_it && !cut) return true;
  std::vector<size_t> keep;
  for (size_t i = 0; i + (last_is_it ? 1 : 0) < p.records.size(); ++i) keep.push_back(i);
  return Rewrite(path, p, keep, p.dropped);
}

namespace {

// The history as it is, read while the game's shared change lock is held:
// a change under way has its record appended before its bytes are in.
History ReadHistoryHeld() {
  History h;
  const int64_t base = PlayerTableOffset();
  const std::string real = plat::ResolveLinks(LocatedGame());
  const std::string path = HistoryPath(real);
  h.name = FileName(path);
  Parsed p = Parse(path);
  h.unusable = p.unusable;
  if (!p.exists || !h.unusable.empty()) return h;
  std::optional<HistoryIdentity> game = GameIdentity(real, base);
  if (!game) DiskFail(DiskPhase::Read);
  if (!(p.id == *game)) {
    h.unusable = h.name + " is the history of another game file: move it away.";
    return h;
  }
  h.dropped = p.dropped;
  h.problems = std::move(p.problems);
  h.records = std::move(p.records);
  // Sequences out of order are no history of ours: only the rising run
  // from the start is kept.
  for (size_t i = 1; i < h.records.size(); ++i)
    if (h.records[i].seq <= h.records[i - 1].seq) {
      h.problems.push_back(h.name + ": records from " + std::to_string(i + 1) + " on are out of order and were skipped.");
      h.records.resize(i);
      break;
    }
  Replay(h);
  return h;
}

}  // namespace

History ReadHistory() {
  History h;
  ReadOwnedImage([&] { h = ReadHistoryHeld(); });
  return h;
}

namespace {

// The owned bytes now, as one image: the titles, then the table.
struct Image {
  OwnedImage bytes;
  uint8_t* At(int64_t at) {
    return at < 0 ? bytes.titles.data() + (at - kTitlesOffset) : bytes.table.data() + at;
  }
};

// Undo or redo of the changes `seqs` (in order), checked all first on an
// image of the game, then written one by one. Only the bytes a change
// changed are checked and put back: another program's change beside them,
// in the same player or team, stays.
std::vector<HistoryRecord> Act(const History& h, Image image, const std::vector<uint64_t>& seqs, bool undo,
                               HistoryRefusal& refusal) {
  std::vector<HistoryRecord> out;
  std::vector<std::vector<OwnedBytes>> writes;
  for (uint64_t s : seqs) {
    const HistoryRecord* r = h.Find(s);
    if (!r) continue;
    std::vector<OwnedBytes> parts;
    for (const HistoryPart& part : r->parts) {
      const std::vector<uint8_t>& from = undo ? part.after : part.before;
      const std::vector<uint8_t>& to = undo ? part.before : part.after;
      uint8_t* now = image.At(part.at);
      for (size_t k = 0; k < from.size(); ++k) {
        if (from[k] == to[k] || now[k] == from[k]) continue;
        // The player record (or the titles) where it differs, as the
        // change left it against what is there now.
        const size_t first = part.at < 0 ? 0 : k - size_t(part.at + int64_t(k)) % kRecordSize;
        const size_t n = part.at < 0 ? from.size() : std::min<size_t>(kRecordSize, from.size() - first);
        refusal.mismatch = true;
        refusal.at = part.at + int64_t(first);
        refusal.found.assign(now + first, now + first + n);
        refusal.expected = refusal.found;
        for (size_t i = 0; i < n; ++i)
          if (from[first + i] != to[first + i]) refusal.expected[i] = from[first + i];
        refusal.line = "Another program changed " + WhereInGame(part.at + int64_t(k)) +
                       " since it was written; nothing was written.";
        return {};
      }
      for (size_t k = 0; k < from.size(); ++k)
        if (from[k] != to[k]) now[k] = to[k];
      parts.push_back({part.at, std::vector<uint8_t>(now, now + from.size())});
    }
    out.push_back(*r);
    writes.push_back(std::move(parts));
  }
  for (size_t i = 0; i < out.size(); ++i) {
    RecordAs as(undo ? "undo" : "redo", undo ? HistoryKind::Undo : HistoryKind::Redo, out[i].seq);
    PutOwnedBytes(writes[i]);
  }
  return out;
}

std::vector<HistoryRecord> TakeBack(bool undo, int n, uint64_t to_seq, HistoryRefusal& refusal) {
  // The history and the bytes it is checked against from one read.
  History h;
  Image image{ReadOwnedImage([&] { h = ReadHistoryHeld(); })};
  if (!h.unusable.empty()) {
    refusal.line = h.unusable;
    return {};
  }
  const std::vector<uint64_t>& stack = undo ? h.done : h.undone;
  std::vector<uint64_t> seqs;
  for (size_t i = stack.size(); i-- > 0 && (to_seq ? seqs.empty() || seqs.back() != to_seq : int(seqs.size()) < n);)
    seqs.push_back(stack[i]);
  if (seqs.empty() || (to_seq && seqs.back() != to_seq)) {
    refusal.line = undo ? "There is no change to take back." : "There is no change to put back.";
    return {};
  }
  return Act(h, std::move(image), seqs, undo, refusal);
}

}  // namespace

std::vector<HistoryRecord> UndoChanges(int n, HistoryRefusal& refusal) { return TakeBack(true, n, 0, refusal); }
std::vector<HistoryRecord> RedoChanges(int n, HistoryRefusal& refusal) { return TakeBack(false, n, 0, refusal); }
std::vector<HistoryRecord> UndoTo(uint64_t seq, HistoryRefusal& refusal) { return TakeBack(true, 0, seq, refusal); }

std::string WhereInGame(int64_t at) {
  if (at < 0) return "the team names and abbreviations";
  const TeamSlot place = TeamSlotOf(int(at / kRecordSize) + 1);
  return "team " + std::to_string(place.team) + " slot " + std::to_string(place.slot);
}

std::string HistoryTime(int64_t time) {
  std::tm tm = plat::LocalTime(std::time_t(time));
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}
