// The rollback journal of the game file. A change writes the old bytes of
// every range it is about to overwrite into the journal and syncs it before
// the game file is touched; then the game file is written and synced; then
// the journal is removed. A run that ends anywhere in between leaves either
// an incomplete journal (the game file was not touched yet) or a complete
// one, whose old bytes the next run puts back.
//
// The journal, all numbers little-endian:
//   "OVSJNL2\n"                       8 bytes
//   size of the game file              8 bytes
//   number of ranges                   4 bytes
//   per range: offset 8, length 4, then the old bytes, then the new ones
//   number of guarded spans            4 bytes
//   per span: offset 8, length 4
//   checksum of the spans before the change   8 bytes
//   checksum of all the bytes above    8 bytes (XXH3, 64 bits)
// A journal of the editor before (`OVSJNL1`) is the same with 64-bit FNV-1a
// checksums: one left by its crash is still put back. One of a later
// version is left alone: whether it is whole cannot be told.
// The guarded spans are the bytes around the change that it leaves alone
// (the rest of the titles and the player table): a file that no longer has
// them as they were is not the file the journal was written for, and its
// old bytes must not go into it; nor is one whose ranges hold a byte that
// is neither old nor new.
#include "gamedata/journal.h"

#include <cctype>
#include <cstring>
#include <optional>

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
};
constexpr Format kFormats[] = {{"OVSJNL2\n", Checksum, 0}, {"OVSJNL1\n", Fnv1a, 14695981039346656037ULL}};
constexpr Format kWritten = kFormats[0];
constexpr size_t kMagicSize = 8;
constexpr size_t kFamilySize = 6;
// No change of the editor's comes near these: the titles and the player
// table are under 6 KB.
constexpr uint32_t kMaxRanges = 64;
constexpr int64_t kMaxJournal = 1 << 20;

void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint64_t Get(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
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

std::vector<uint8_t> Encode(int64_t size, const std::vector<Range>& old, const std::vector<Range>& fresh,
                            const std::vector<Span>& guard, uint64_t guard_sum) {
  std::vector<uint8_t> out(kWritten.magic, kWritten.magic + kMagicSize);
  Put(out, uint64_t(size), 8);
  Put(out, old.size(), 4);
  for (size_t i = 0; i < old.size(); ++i) {
    Put(out, uint64_t(old[i].at), 8);
    Put(out, old[i].bytes.size(), 4);
    out.insert(out.end(), old[i].bytes.begin(), old[i].bytes.end());
    out.insert(out.end(), fresh[i].bytes.begin(), fresh[i].bytes.end());
  }
  Put(out, guard.size(), 4);
  for (const Span& s : guard) {
    Put(out, uint64_t(s.at), 8);
    Put(out, uint64_t(s.n), 4);
  }
  Put(out, guard_sum, 8);
  Put(out, kWritten.hash(out.data(), out.size(), kWritten.seed), 8);
  return out;
}

// True for a journal of a later version of the editor; false for one of
// ours, or one cut short before its version.
bool LaterVersion(const std::vector<uint8_t>& in) {
  if (in.size() < kMagicSize || std::memcmp(in.data(), kWritten.magic, kFamilySize) != 0) return false;
  for (const Format& f : kFormats)
    if (std::memcmp(in.data(), f.magic, kMagicSize) == 0) return false;
  return true;
}

// The ranges of a whole journal and the format it was written in; false
// when it is not one (cut short by the end of a run, or never one of ours).
bool Decode(const std::vector<uint8_t>& in, int64_t& size, std::vector<Range>& old, std::vector<Range>& fresh,
            std::vector<Span>& guard, uint64_t& guard_sum, const Format*& fmt) {
  if (in.size() < kMagicSize + 8 + 4 + 4 + 8 + 8) return false;
  fmt = nullptr;
  for (const Format& f : kFormats)
    if (std::memcmp(in.data(), f.magic, kMagicSize) == 0) fmt = &f;
  if (!fmt) return false;
  const size_t body = in.size() - 8;
  if (Get(in.data() + body, 8) != fmt->hash(in.data(), body, fmt->seed)) return false;
  size_t at = kMagicSize;
  size = int64_t(Get(in.data() + at, 8));
  uint64_t n = Get(in.data() + at + 8, 4);
  at += 12;
  if (n > kMaxRanges) return false;
  old.clear();
  fresh.clear();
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
    old.push_back(std::move(r));
    fresh.push_back(std::move(f));
  }
  if (body - at < 4) return false;
  uint64_t spans = Get(in.data() + at, 4);
  at += 4;
  if (spans > kMaxRanges || body - at != spans * 12 + 8) return false;
  guard.clear();
  for (uint64_t i = 0; i < spans; ++i, at += 12)
    guard.push_back({int64_t(Get(in.data() + at, 8)), int64_t(Get(in.data() + at + 8, 4))});
  guard_sum = Get(in.data() + at, 8);
  return true;
}

bool WriteRanges(plat::RawFile& f, const std::vector<Range>& ranges) {
  for (const Range& r : ranges)
    if (!f.WriteAt(r.at, r.bytes.data(), r.bytes.size())) return false;
  return f.Sync();
}

std::string FileName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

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
  size_t slash = real_path.find_last_of("/\\");
  std::string dir = slash == std::string::npos ? "" : real_path.substr(0, slash + 1);
  return dir + SiblingName(FileName(real_path), "jnl");
}

Outcome Transact(plat::RawFile& game, int64_t size, const std::string& journal,
                 const std::vector<Range>& changes, const std::vector<Span>& guard) {
  std::vector<Range> old, fresh;
  for (const Range& c : changes) {
    Range r{c.at, std::vector<uint8_t>(c.bytes.size())};
    if (game.ReadAt(c.at, r.bytes.data(), r.bytes.size()) != int64_t(r.bytes.size())) return Outcome::NotStarted;
    if (r.bytes == c.bytes) continue;  // nothing to change there
    old.push_back(std::move(r));
    fresh.push_back(c);
  }
  if (fresh.empty()) return Outcome::Done;

  std::optional<uint64_t> guard_sum = GuardSum(game, guard, old, kWritten);
  if (!guard_sum) return Outcome::NotStarted;
  const std::vector<uint8_t> entry = Encode(size, old, fresh, guard, *guard_sum);
  {
    plat::RawFile j = plat::RawFile::CreateNew(journal);
    if (!j.is_open()) return Outcome::NotStarted;
    bool ok = j.WriteAt(0, entry.data(), entry.size()) && j.Sync();
    ok = j.Close() && ok;
    ok = ok && plat::SyncDirOf(journal);
    if (!ok) {
      // Still incomplete, or complete over an untouched game: putting its
      // bytes back would change nothing. Either way it may go.
      plat::RemoveFile(journal);
      return Outcome::NotStarted;
    }
  }
  if (!WriteRanges(game, fresh)) {
    if (!WriteRanges(game, old)) return Outcome::LeftToRecover;
    plat::RemoveFile(journal);
    plat::SyncDirOf(journal);
    return Outcome::PutBack;
  }
  if (!plat::RemoveFile(journal)) return Outcome::JournalStays;
  // Should the removal itself not last a power cut, the journal puts the
  // old bytes back: the change is then absent, still whole.
  plat::SyncDirOf(journal);
  return Outcome::Done;
}

std::string OutcomeLine(Outcome o, const std::string& journal_name) {
  switch (o) {
    case Outcome::Done: return {};
    case Outcome::NotStarted:
      return "The journal " + journal_name + " could not be written; nothing was written.";
    case Outcome::PutBack:
      return "Writing failed; the old bytes were put back, so nothing was changed.";
    case Outcome::LeftToRecover:
      return "Writing failed halfway; the next start puts the old bytes back from " + journal_name + ".";
    case Outcome::JournalStays:
      return "Written, but " + journal_name + " could not be removed: the next start undoes the change.";
  }
  return {};
}

Recovery Recover(const std::string& real_path) {
  const std::string journal = JournalPath(real_path);
  switch (plat::KindOf(journal)) {
    case plat::Kind::Missing:
      if (!plat::IsLink(journal)) return Recovery::None;
      return Recovery::Foreign;
    case plat::Kind::Regular: break;
    default: return Recovery::Foreign;
  }
  std::vector<uint8_t> in;
  {
    plat::RawFile j = plat::RawFile::Open(journal, false);
    std::optional<plat::FileId> id = j.Id();
    if (!j.is_open() || !id) return Recovery::Failed;
    if (id->size > kMaxJournal) return Recovery::Foreign;
    in.resize(size_t(id->size));
    if (j.ReadAt(0, in.data(), in.size()) != int64_t(in.size())) return Recovery::Failed;
  }
  int64_t size = 0;
  std::vector<Range> old, fresh;
  std::vector<Span> guard;
  uint64_t guard_sum = 0;
  const Format* fmt = nullptr;
  if (LaterVersion(in)) return Recovery::Foreign;
  if (!Decode(in, size, old, fresh, guard, guard_sum, fmt)) {
    // Never complete, so the game file was never touched.
    if (!plat::RemoveFile(journal)) return Recovery::Failed;
    plat::SyncDirOf(journal);
    return Recovery::Discarded;
  }
  plat::RawFile game = plat::RawFile::Open(real_path, true);
  std::optional<plat::FileId> id = game.Id();
  if (!game.is_open() || !id) return Recovery::Failed;
  if (id->size != size) return Recovery::Foreign;
  for (const Range& r : old)
    if (r.at < 0 || r.at + int64_t(r.bytes.size()) > size) return Recovery::Foreign;
  for (const Span& s : guard)
    if (s.at < 0 || s.n < 0 || s.at + s.n > size) return Recovery::Foreign;
  std::optional<uint64_t> now = GuardSum(game, guard, old, *fmt);
  if (!now) return Recovery::Failed;
  if (*now != guard_sum) return Recovery::Foreign;
  // A write cut short leaves each byte old or new.
  for (size_t i = 0; i < old.size(); ++i) {
    std::vector<uint8_t> cur(old[i].bytes.size());
    if (game.ReadAt(old[i].at, cur.data(), cur.size()) != int64_t(cur.size())) return Recovery::Failed;
    for (size_t k = 0; k < cur.size(); ++k)
      if (cur[k] != old[i].bytes[k] && cur[k] != fresh[i].bytes[k]) return Recovery::Foreign;
  }
  if (!WriteRanges(game, old) || !game.Close()) return Recovery::Failed;
  if (!plat::RemoveFile(journal)) return Recovery::Failed;
  plat::SyncDirOf(journal);
  return Recovery::RolledBack;
}

std::string RecoveryLine(Recovery r, const std::string& journal_name) {
  switch (r) {
    case Recovery::None: return {};
    case Recovery::RolledBack:
      return "a change cut short was undone from " + journal_name + ".";
    case Recovery::Discarded:
      return "an incomplete " + journal_name + " was removed; nothing had changed.";
    case Recovery::Foreign:
      return journal_name + " does not fit the game file as it is now: move it away.";
    case Recovery::Failed:
      return "The change cut short recorded in " + journal_name + " could not be undone; nothing was read.";
  }
  return {};
}
