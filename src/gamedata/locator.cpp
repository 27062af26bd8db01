// Finding the game file on the search path and the player table inside it.
#include "gamedata/locator.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include "console/console.h"
#include "gamedata/diskerror.h"
#include "gamedata/gamefile.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

int32_t base = 0;
// The game file whose table `base` describes; every later open uses it
// alone, so writes never land in another copy on the search path.
std::string located;
std::optional<plat::FileId> located_id;
// The game file locked against a second ovsedit, and its identity: the
// search reads that file alone.
std::string locked;
std::optional<plat::FileId> locked_id;
// The game file or folder named for this run instead of the search path.
std::string chosen;

constexpr size_t kChunk = 64 * 1024;
constexpr char kGameName[] = "ovalstr.exe";

// The game file in one directory, matched without regard to case; empty
// when there is none.
std::string FindInDir(const char* dir) {
  std::string name = EntryIgnoringCase(*dir ? dir : ".", kGameName, false);
  return name.empty() ? name : std::string(dir) + name;
}

// The table for an anchor starting at offset k, or -1 when the name block
// or the player table would lie outside a file of `size` bytes.
int32_t TableFor(long long k, long long size) {
  long long table = k + kAnchorSize + 1;
  if (table - 406 < 0 || table + 128LL * 42 > size || table > INT32_MAX) return -1;
  return int32_t(table);
}

// The offset of the first anchor that starts at offset 1 or later, or -1.
// Reads in chunks that overlap by the anchor's length less one.
long long SearchStream(std::FILE* f) {
  std::vector<uint8_t> buf(kChunk + kAnchorSize);
  size_t have = 0;
  long long start = 0;  // file offset of buf[0]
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
    start += static_cast<long long>(have - keep);
    have = keep;
  }
}

void ShowBanner() {
  con::clrscr();
  con::textcolor(0);
  con::textbackground(15);
  con::setcursor(0);
  con::gotoxy(1, 1);
  con::cputs("PLEASE WAIT [FILE READ]");
}

}  // namespace

std::string EntryIgnoringCase(const std::string& dir, const std::string& name, bool with_dirs) {
  std::error_code ec;
  std::vector<std::string> matches;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    std::error_code kind;
    if (!SameNameIgnoringCase(entry, name) || (!with_dirs && it->is_directory(kind))) continue;
    matches.push_back(entry);
  }
  if (matches.empty()) return {};
  std::sort(matches.begin(), matches.end());
  auto exact = std::find(matches.begin(), matches.end(), name);
  return exact != matches.end() ? *exact : matches.front();
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::vector<std::string> GameCandidates() {
  if (!located.empty()) return {located};
  if (!locked.empty()) return {locked};
  std::vector<std::string> found;
  if (!chosen.empty()) {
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

File OpenGame(const char* mode) {
  for (const std::string& path : GameCandidates()) {
    if (File f = plat::OpenRegular(path, mode)) return f;
  }
  return nullptr;
}

std::string GamePath() {
  std::vector<std::string> found = GameCandidates();
  return found.empty() ? std::string() : found.front();
}

int32_t LocateTable(const uint8_t* data, size_t size) {
  if (size <= kAnchorSize) return -1;
  const void* p = plat::FindBytes(data + 1, size - 1, kAnchorText, kAnchorSize);
  if (!p) return -1;
  return TableFor(static_cast<const uint8_t*>(p) - data, (long long)size);
}

int32_t FindEXE() {
  if (base > 0) return base;
  ShowBanner();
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
  std::optional<plat::FileId> id = plat::IdOfFile(f.get());
  if (!id) DiskFail(DiskPhase::Read);
  // Another file put in the locked one's place is not guarded by the lock.
  if (locked_id && !locked_id->SameFile(*id)) DiskFail(DiskPhase::Read, kChangedElsewhere);
  long long k = SearchStream(f.get());
  int32_t table = k < 0 ? -1 : TableFor(k, id->size);
  if (table < 0) DiskFail(DiskPhase::Read);
  base = table;
  located = path;
  located_id = id;
  return base;
}

const std::string& LocatedGame() { return located; }

const std::optional<plat::FileId>& LocatedId() { return located_id; }

void UseGamePath(const std::string& path) {
  chosen = path;
  ResetLocator();
}

bool LockGame(std::string& message) {
  message.clear();
  if (!locked.empty()) return true;
  for (const std::string& candidate : GameCandidates()) {
    // Only a file the search could read is locked; the search reports the
    // rest. Nothing else is even opened.
    if (plat::KindOf(candidate) != plat::Kind::Regular) continue;
    long holder = 0;
    switch (plat::LockForProcess(candidate, holder)) {
      case plat::LockResult::Locked:
        locked = candidate;
        locked_id = plat::IdOfPath(candidate);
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

void ResetLocator() {
  base = 0;
  located.clear();
  located_id.reset();
  locked.clear();  // the lock itself stays with the process
  locked_id.reset();
  ForgetSafetyCopies();
  ForgetOwnedBytes();
}
