// The copy of the game file kept beside it as ovalstr.bak. The editor
// rewrites the only copy of the game's data in place, so the file as it was
// before this editor first changed it is kept once and never overwritten.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gamedata/gamefile.h"
#include "gamedata/locator.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// Game files seen to have their copy in this run.
std::set<std::string> copied;

// OVALSTR.EXE gives OVALSTR.BAK: the stem as it is, each letter of "bak"
// in the case of the extension's letter at the same place.
std::string CopyName(const std::string& game) {
  size_t dot = game.rfind('.');
  std::string stem = dot == std::string::npos ? game : game.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : game.substr(dot + 1);
  std::string bak = "bak";
  for (size_t i = 0; i < bak.size() && i < ext.size(); ++i) {
    if (std::isupper(static_cast<unsigned char>(ext[i]))) {
      bak[i] = char(std::toupper(static_cast<unsigned char>(bak[i])));
    }
  }
  return stem + "." + bak;
}

// A directory of that name is no copy; it also keeps one from being made.
bool CopyStands(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (strcasecmp(it->path().filename().string().c_str(), name.c_str()) == 0 &&
        !it->is_directory(kind)) {
      return true;
    }
  }
  return false;
}

bool CopyBytes(std::FILE* in, std::FILE* out) {
  std::vector<char> buf(64 * 1024);
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) {
    if (std::fwrite(buf.data(), 1, n, out) != n) return false;
  }
  return !std::ferror(in);
}

// Writes the copy beside its name and puts it there only when whole, so a
// copy cut short never stands as the safety copy.
bool CopyFile(const fs::path& from, const fs::path& to) {
  File in{std::fopen(from.string().c_str(), "rb")};
  if (!in) return false;
  int perms = plat::PermissionBits(from.string());
  plat::AtomicFile out(to.string(), perms < 0 ? -1 : perms & 0777);
  return out.is_open() && CopyBytes(in.get(), out.stream()) && out.Commit();
}

}  // namespace

bool EnsureSafetyCopy(const std::string& path) {
  std::error_code ec;
  fs::path game = fs::absolute(path, ec).lexically_normal();
  if (ec) return false;
  if (copied.count(game.string())) return true;
  fs::path dir = game.parent_path();
  std::string name = CopyName(game.filename().string());
  if (!CopyStands(dir, name) && !CopyFile(game, dir / name)) return false;
  copied.insert(game.string());
  return true;
}

void ForgetSafetyCopies() { copied.clear(); }
