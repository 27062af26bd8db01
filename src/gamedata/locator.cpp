// Finding the game file on the search path and the player table inside it.
#include "gamedata/locator.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "gamedata/diskerror.h"
#include "gamedata/gamefile.h"
#include "gamedata/journal.h"
#include "gamedata/history_hooks.h"
#include "gamedata/run_state.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr char kGameName[] = "ovalstr.exe";

// The game file in one directory, matched without regard to case; empty
// when there is none.
std::string FindInDir(const char* dir) {
  std::string name = plat::EntryIgnoringCase(*dir ? dir : ".", kGameName, false);
  return name.empty() ? name : std::string(dir) + name;
}

// The table for an anchor starting at offset k, or -1 when the name block
// or the player table would lie outside a file of `size` bytes.
int64_t TableFor(int64_t k, int64_t size) {
  int64_t table = k + int64_t(kAnchorSize) + 1;
  if (table - kNameBlockBack < 0 || table + kTableBytes > size) return -1;
  return table;
}

// The offset of the first anchor that starts at offset 1 or later, or -1.
// Reads in chunks that overlap by the anchor's length less one.
int64_t SearchStream(std::FILE* f) {
  std::vector<uint8_t> buf(kChunk + kAnchorSize);
  size_t have = 0;
  int64_t start = 0;  // file offset of buf[0]
  for (;;) {
    size_t n = std::fread(buf.data() + have, 1, kChunk, f);
    if (std::ferror(f)) DiskFail(DiskPhase::Read);
    have += n;
    size_t from = start == 0 ? 1 : 0;  // the window at offset 0 is never compared
    if (have > from) {
      const void* p = plat::FindBytes(buf.data() + from, have - from, kAnchorText, kAnchorSize);
      if (p) return start + (static_cast<const uint8_t*>(p) - buf.data());
    }
    if (n == 0) return -1;
    size_t keep = std::min(have, kAnchorSize - 1);
    std::memmove(buf.data(), buf.data() + have - keep, keep);
    start += int64_t(have - keep);
    have = keep;
  }
}

void Notice(const std::string& line) {
  if (State().notice) State().notice(line);
}

// How long a reader waits for another ovsedit to finish the change it is
// making: such a change takes a few writes and syncs.
constexpr int kWaitPolls = 100;
constexpr auto kPoll = std::chrono::milliseconds(50);

}  // namespace

// A journal of the game file is a change that has not ended: its own run
// is still making it (it holds the lock), or a run ended in the middle and
// its old bytes go back before anything is read. A journal is found beside
// the file itself, links followed, or by the file's identity when it has
// more than one name; another file's journal beside it is left alone.
bool UndoUnfinished(const std::string& game) {
  const std::string real = plat::ResolveLinks(game);
  if (JournalIsItself(real))
    DiskFail(DiskPhase::Read, FileName(real) + " has the name its own journal would have: rename the game file.");
  if (real == Game().settled) return true;
  std::optional<plat::FileId> id = plat::IdOfPath(real);
  auto pending = [&] { return id && JournalPending(real, *id); };
  if (!pending()) return false;
  {
    // A change being made holds the change lock until its journal is gone,
    // so the shared lock waits for it; a journal that stands while the lock
    // is held is one whose run ended in the middle.
    plat::RawFile f = plat::RawFile::Open(real, false);
    if (f.is_open() && f.HoldForChange(false) && !pending()) return false;
  }
  long holder = 0;
  const bool held = plat::HoldsProcessLock(real);
  for (int i = 0; i < kWaitPolls; ++i) {
    plat::LockResult lock = plat::LockForProcess(real, holder);
    if (lock == plat::LockResult::Busy) {
      std::this_thread::sleep_for(kPoll);
      if (!pending()) return false;
      continue;
    }
    RecoveryReport r = Recover(real);
    // A run that reads only holds the lock no longer than it needs it, or
    // a writer started meanwhile would be told another ovsedit has the file.
    // A journal that stays (its folder cannot be written) keeps it: no
    // change can be made there anyway.
    const bool stays = pending();
    if (!stays && !held && Game().locked.empty()) plat::ReleaseProcessLock(real);
    if (stays && RecoveryLetsRead(r.r)) Game().settled = real;
    if (r.r != Recovery::None && RecoveryLetsRead(r.r)) Notice(FileName(game) + ": " + RecoveryLine(r));
    if (RecoveryLetsRead(r.r)) return stays;
    DiskFail(DiskPhase::Read, RecoveryLine(r));
  }
  DiskFail(DiskPhase::Read, "Another ovsedit is changing the game file; try again.");
}

namespace {

// Everything found on the game file, as a new run would start (the lock
// itself stays with the process).
void Forget() { Game() = {}; }

}  // namespace

std::vector<std::string> GameCandidates() {
  const GameFileState& g = Game();
  if (!g.located.empty()) return {g.located};
  if (!g.locked.empty()) return {g.locked};
  std::vector<std::string> found;
  if (const std::string& chosen = State().chosen; !chosen.empty()) {
    std::error_code ec;
    if (!fs::is_directory(chosen, ec)) {
      if (fs::exists(chosen, ec)) found.push_back(chosen);
      return found;
    }
    std::string dir = chosen.back() == '/' ? chosen : chosen + "/";
    std::string path = FindInDir(dir.c_str());
    if (!path.empty()) found.push_back(path);
    return found;
  }
  for (const std::string& dir : plat::GameDirs()) {
    std::string path = FindInDir(dir.c_str());
    if (!path.empty()) found.push_back(path);
  }
  return found;
}

std::string GamePath() {
  std::vector<std::string> found = GameCandidates();
  return found.empty() ? std::string() : found.front();
}

int64_t LocateTable(const uint8_t* data, size_t size) {
  if (size <= kAnchorSize) return -1;
  const void* p = plat::FindBytes(data + 1, size - 1, kAnchorText, kAnchorSize);
  if (!p) return -1;
  return TableFor(static_cast<const uint8_t*>(p) - data, int64_t(size));
}

int64_t PlayerTableOffset() {
  GameFileState& g = Game();
  if (g.base > 0) return g.base;
  std::string path;
  File f;
  // A FIFO or a device is passed over at once: waiting for its writer, or
  // reading a device without end, would hang the editor.
  for (const std::string& candidate : GameCandidates()) {
    f = plat::OpenRegular(candidate, "rb");
    if (f) {
      path = candidate;
      break;
    }
  }
  if (!f) DiskFail(DiskPhase::Read);
  UndoUnfinished(path);
  std::optional<plat::FileId> id = plat::IdOfFile(f.get());
  if (!id) DiskFail(DiskPhase::Read);
  // Another file put in the locked one's place is not guarded by the lock.
  if (g.locked_id && !g.locked_id->SameFile(*id)) DiskFail(DiskPhase::Read, kChangedElsewhere);
  int64_t k = SearchStream(f.get());
  int64_t table = k < 0 ? -1 : TableFor(k, id->size);
  if (table < 0) DiskFail(DiskPhase::Read);
  g.base = table;
  g.located = path;
  g.located_id = id;
  return g.base;
}

bool TableFound() { return Game().base > 0; }

const std::string& LocatedGame() { return Game().located; }

const std::string& ChosenGamePath() { return State().chosen; }

const std::optional<plat::FileId>& LocatedId() { return Game().located_id; }

void SetNotice(std::function<void(const std::string&)> n) { State().notice = std::move(n); }

void UseGamePath(const std::string& path) {
  State().chosen = path;
  Forget();
}

bool LockGame(std::string& message) {
  message.clear();
  if (!Game().locked.empty()) return true;
  for (const std::string& candidate : GameCandidates()) {
    // Only a file the search could read is locked; the search reports the
    // rest. Nothing else is even opened.
    if (plat::KindOf(candidate) != plat::Kind::Regular) continue;
    long holder = 0;
    switch (plat::LockForProcess(candidate, holder)) {
      case plat::LockResult::Locked:
        Game().locked = candidate;
        Game().locked_id = plat::IdOfPath(candidate);
        try {
          UndoUnfinished(candidate);
        } catch (const DiskError& e) {
          message = "ovsedit: " + candidate + ": " + e.reason;
          return false;
        }
        return true;
      case plat::LockResult::Busy:
        message = "ovsedit: " + candidate + " is open in another ovsedit";
        if (holder > 0) message += " (process " + std::to_string(holder) + ")";
        message += ".";
        return false;
      case plat::LockResult::Failed:
        break;
    }
  }
  return true;
}

// The seam the tests use between game files.
void ResetLocator() { Forget(); }
