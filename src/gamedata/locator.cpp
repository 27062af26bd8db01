// Finding the game file on the search path and the player table inside it.
#include "gamedata/locator.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <strings.h>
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
// The game file or folder named for this run instead of the search path.
std::string chosen;

constexpr char kAnchor[] = "Very fast";
constexpr size_t kAnchorSize = 9;
constexpr size_t kChunk = 64 * 1024;
constexpr char kGameName[] = "ovalstr.exe";

// The game file in one directory, matched without regard to case; empty
// when there is none.
std::string FindInDir(const char* dir) {
  std::error_code ec;
  std::vector<std::string> matches;
  fs::path where = *dir ? fs::path(dir) : fs::path(".");
  for (fs::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::error_code kind;
    if (strcasecmp(name.c_str(), kGameName) != 0 || it->is_directory(kind)) continue;
    matches.push_back(name);
  }
  if (matches.empty()) return {};
  std::sort(matches.begin(), matches.end());
  auto exact = std::find(matches.begin(), matches.end(), kGameName);
  return std::string(dir) + (exact != matches.end() ? *exact : matches.front());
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
      const void* p = plat::FindBytes(buf.data() + from, have - from, kAnchor, kAnchorSize);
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

std::vector<std::string> GameCandidates() {
  if (!located.empty()) return {located};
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
    if (File f{std::fopen(path.c_str(), mode)}) return f;
  }
  return nullptr;
}

std::string GamePath() {
  std::vector<std::string> found = GameCandidates();
  return found.empty() ? std::string() : found.front();
}

int32_t LocateTable(const uint8_t* data, size_t size) {
  if (size <= kAnchorSize) return -1;
  const void* p = plat::FindBytes(data + 1, size - 1, kAnchor, kAnchorSize);
  if (!p) return -1;
  return TableFor(static_cast<const uint8_t*>(p) - data, (long long)size);
}

int32_t FindEXE() {
  if (base > 0) return base;
  ShowBanner();
  std::string path;
  File f;
  for (const std::string& candidate : GameCandidates()) {
    f.reset(std::fopen(candidate.c_str(), "rb"));
    if (f) {
      path = candidate;
      break;
    }
  }
  if (!f) DiskFail(DiskPhase::Read);
  struct stat st {};
  if (fstat(fileno(f.get()), &st) != 0) DiskFail(DiskPhase::Read);
  long long k = SearchStream(f.get());
  int32_t table = k < 0 ? -1 : TableFor(k, st.st_size);
  if (table < 0) DiskFail(DiskPhase::Read);
  base = table;
  located = path;
  return base;
}

const std::string& LocatedGame() { return located; }

void UseGamePath(const std::string& path) {
  chosen = path;
  ResetLocator();
}

bool LockGame(std::string& message) {
  message.clear();
  return true;
}

void ResetLocator() {
  base = 0;
  located.clear();
  ForgetSafetyCopies();
}
