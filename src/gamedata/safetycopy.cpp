// The copy of the game file kept beside it as ovalstr.bak. The editor
// rewrites the only copy of the game's data in place, so the file as it was
// before this editor first changed it is kept once and never overwritten.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "gamedata/gamefile.h"
#include "gamedata/journal.h"
#include "gamedata/locator.h"
#include "gamedata/run_state.h"

namespace fs = std::filesystem;

namespace {

// Two such blocks fit the processor's second-level cache: larger ones read
// no faster, and the comparison then runs from slower memory.
constexpr size_t kChunk = 256 * 1024;
// Files from this size on are compared in two halves at once.
constexpr int64_t kSplitFrom = 16 << 20;

bool Owned(int64_t at, const std::vector<Span>& spans) {
  for (const Span& s : spans)
    if (at >= s.at && at < s.at + s.n) return true;
  return false;
}

// True when both files have the same bytes in [from, to) outside the owned
// spans, or from `from` to the end of both when `to` is negative; none
// when either cannot be read.
std::optional<bool> SameRange(const std::string& a, const std::string& b, int64_t from, int64_t to,
               const std::vector<Span>& spans, size_t block) {
  plat::RawFile fa = plat::RawFile::Open(a, false), fb = plat::RawFile::Open(b, false);
  if (!fa.is_open() || !fb.is_open()) return std::nullopt;
  std::vector<uint8_t> ba(block), bb(block);
  for (int64_t at = from;; at += int64_t(block)) {
    const int64_t want = to < 0 ? int64_t(block) : std::min(int64_t(block), to - at);
    if (want <= 0) return true;
    int64_t na = fa.ReadAt(at, ba.data(), size_t(want)), nb = fb.ReadAt(at, bb.data(), size_t(want));
    if (na < 0 || nb < 0) return std::nullopt;
    if (na != nb) return false;
    // Whole blocks at memory speed; byte by byte only where they differ,
    // which is inside the owned spans of a copy that fits.
    if (std::memcmp(ba.data(), bb.data(), size_t(na)) != 0)
      for (int64_t i = 0; i < na; ++i)
        if (ba[size_t(i)] != bb[size_t(i)] && !Owned(at + i, spans)) return false;
    if (na < want) return true;
  }
}

// True when both files have the same bytes everywhere outside the owned
// spans, to the end of both; none when either cannot be read (unless a
// difference was found). A big file's first half is compared by a
// second thread meanwhile: one thread alone copies the bytes out of the
// system's cache at no more than the speed of one read, and both files
// must be read. Where no thread can be started it is done here, in turn.
std::optional<bool> SameOutside(const std::string& a, const std::string& b, int64_t base, int64_t size) {
  const std::vector<Span> spans = OwnedSpans(base);
  // A small file in one block that sees its end.
  const size_t block = size_t(std::clamp(size + 1, int64_t(1), int64_t(kChunk)));
  const int64_t half = size < kSplitFrom ? 0 : size / 2 / int64_t(kChunk) * int64_t(kChunk);
  if (half == 0) return SameRange(a, b, 0, -1, spans, block);
  std::optional<bool> low;
  auto first = [&] {
    try {
      low = SameRange(a, b, 0, half, spans, block);
    } catch (const std::exception&) {
      low.reset();
    }
  };
  // Joined however this thread leaves, a throw included.
  struct Helper {
    std::optional<std::thread> t;
    ~Helper() {
      if (t) t->join();
    }
  } helper;
  try {
    helper.t.emplace(first);
  } catch (const std::system_error&) {
    first();
  }
  const std::optional<bool> high = SameRange(a, b, half, -1, spans, block);
  if (helper.t) {
    helper.t->join();
    helper.t.reset();
  }
  if ((low && !*low) || (high && !*high)) return false;
  if (!low || !high) return std::nullopt;
  return true;
}

// A checksum of the whole file; none when it cannot be read.
std::optional<uint64_t> FileChecksum(const std::string& path, int64_t& size) {
  plat::RawFile f = plat::RawFile::Open(path, false);
  if (!f.is_open()) return std::nullopt;
  std::vector<uint8_t> buf(kChunk);
  uint64_t h = Checksum(nullptr, 0);
  size = 0;
  for (;;) {
    int64_t n = f.ReadAt(size, buf.data(), kChunk);
    if (n < 0) return std::nullopt;
    h = Checksum(buf.data(), size_t(n), h);
    size += n;
    if (n < int64_t(kChunk)) return h;
  }
}

std::string Line(const std::string& name, const char* why) {
  return "Safety copy " + name + " not trusted (" + why + "): move it away.";
}

// A read that failed tells nothing of either file.
std::string UnreadableLine(const std::string& name) {
  return "The game file or its safety copy " + name + " could not be read to check the copy; nothing was written.";
}

// Why the entry at `copy` is no copy of `game` to rely on; empty when it
// is one: a regular file (links followed), not the game file itself under
// another name, of the game file's size and with the game file's bytes
// everywhere but in the ranges the editor owns. That rules out another
// game, another edition and a copy cut short.
std::string Distrust(const std::string& copy, const std::string& name, const std::string& game,
                     const plat::FileId& id, int64_t base) {
  switch (plat::KindOf(copy)) {
    case plat::Kind::Regular: break;
    case plat::Kind::Missing: return Line(name, "a link to nothing");
    case plat::Kind::Directory: return Line(name, "a directory");
    case plat::Kind::Other: return Line(name, "not an ordinary file");
  }
  std::optional<plat::FileId> cid = plat::IdOfPath(copy);
  if (!cid) return Line(name, "cannot be examined");
  if (cid->SameFile(id)) return Line(name, "the game file itself");
  if (cid->size != id.size) return Line(name, "size differs");
  std::optional<bool> same = SameOutside(copy, game, base, id.size);
  if (!same) return UnreadableLine(name);
  if (!*same) return Line(name, "not a copy of this game");
  return {};
}

enum class Made { Yes, Failed, Changed, Unreadable };

// Writes the copy beside the game so that it stands under its name only
// when whole and, read again, the game is still byte for byte what was
// copied; an entry of that name that turned up meanwhile is kept.
Made CopyFile(const std::string& from, const std::string& to, const plat::FileId& game, int64_t base) {
  File in = plat::OpenRegular(from, "rb");
  std::optional<plat::FileId> id = plat::IdOfFile(in.get());
  if (!in || !id || !id->SameFile(game)) return Made::Failed;
  const int bits = plat::PermissionBits(from);
  plat::AtomicFile out(to, bits < 0 ? -1 : bits & 0777);
  if (!out.is_open()) return Made::Failed;
  std::vector<char> buf(kChunk);
  uint64_t h = Checksum(nullptr, 0);
  int64_t size = 0;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), in.get())) > 0) {
    h = Checksum(buf.data(), n, h);
    size += int64_t(n);
    if (std::fwrite(buf.data(), 1, n, out.stream()) != n) return Made::Failed;
  }
  if (std::ferror(in.get())) return Made::Failed;
  // Another program rewriting or cutting the game meanwhile would leave a
  // copy of no state the game was ever in: the game must still read as
  // copied, before the copy gets its name and once it has it.
  bool unreadable = false;
  auto unchanged = [&](const std::string& path) {
    int64_t now_size = 0;
    std::optional<uint64_t> now = FileChecksum(path, now_size);
    unreadable = !now;
    return now && *now == h && now_size == size;
  };
  if (size < base + kTableBytes) return Made::Changed;
  if (!unchanged(from)) return unreadable ? Made::Unreadable : Made::Changed;
  if (!out.Commit(false)) return Made::Failed;
  if (unchanged(from)) return Made::Yes;
  const Made why = unreadable ? Made::Unreadable : Made::Changed;
  // Only the copy just made goes, never a file that took its name.
  if (unchanged(to) && plat::RemoveFile(to)) plat::SyncDirOf(to);
  return why;
}

// The game file itself, links followed, and its copy's name beside it. A
// path that is no link stays as it was given, so messages show it so.
struct Place {
  fs::path game;
  std::string name;
};
Place PlaceOf(const std::string& path) {
  fs::path real = plat::IsLink(path) ? fs::path(plat::ResolveLinks(path)) : fs::path(path);
  return {real, SiblingName(real.filename().string(), "bak")};
}

}  // namespace

std::vector<Span> OwnedSpans(int64_t base) {
  return {{base + kTitlesOffset, kTitlesBytes}, {base, kTableBytes}};
}

bool EnsureSafetyCopy(const std::string& path, int64_t base, std::string& why) {
  why.clear();
  const Place p = PlaceOf(path);
  const std::string game = p.game.string();
  if (Game().copied.count(game)) return true;
  std::optional<plat::FileId> id = plat::IdOfPath(game);
  if (!id) return false;
  // A game cut short by another program would give a copy cut short too,
  // and later runs would rightly refuse it.
  if (id->size < base + kTableBytes) {
    why = "The game file was cut short; nothing was written.";
    return false;
  }
  const std::string copy = (p.game.parent_path() / p.name).string();
  if (plat::KindOf(copy) == plat::Kind::Missing && !plat::IsLink(copy)) {
    switch (CopyFile(game, copy, *id, base)) {
      case Made::Yes: break;
      case Made::Failed:
        why = "The safety copy " + p.name + " could not be made; nothing was written.";
        return false;
      case Made::Changed:
        why = "The game file changed while " + p.name + " was made; nothing was written.";
        return false;
      case Made::Unreadable: why = UnreadableLine(p.name); return false;
    }
  }
  why = Distrust(copy, p.name, game, *id, base);
  if (!why.empty()) return false;
  Game().copied.insert(game);
  return true;
}

std::string SafetyCopyPath(const std::string& game) {
  const Place p = PlaceOf(game);
  return (p.game.parent_path() / p.name).string();
}
