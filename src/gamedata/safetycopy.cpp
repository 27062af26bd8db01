// The copy of the game file kept beside it as ovalstr.bak. The editor
// rewrites the only copy of the game's data in place, so the file as it was
// before this editor first changed it is kept once and never overwritten.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gamedata/gamefile.h"
#include "gamedata/locator.h"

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

// Why the entry at `copy` is no copy of `game` to rely on; empty when it
// is one: a regular file (links followed), not the game file itself under
// another name, and of the game file's size. The copy is all the user has
// to undo with, so anything less would let the editor change the only
// good data.
std::string Distrust(const std::string& copy, const std::string& name, const plat::FileId& game) {
  // One line of the report, within the screen's 80 columns for the usual
  // names.
  auto line = [&](const char* why) { return "Safety copy " + name + " not trusted (" + why + "): move it away."; };
  switch (plat::KindOf(copy)) {
    case plat::Kind::Regular: break;
    case plat::Kind::Missing: return line("a link to nothing");
    case plat::Kind::Directory: return line("a directory");
    case plat::Kind::Other: return line("not an ordinary file");
  }
  std::optional<plat::FileId> id = plat::IdOfPath(copy);
  if (!id) return line("cannot be examined");
  if (id->SameFile(game)) return line("the game file itself");
  if (id->size != game.size) return line("size differs");
  return {};
}

// Writes the copy beside the game so that it stands under its name only
// when whole; an entry of that name that turned up meanwhile is kept.
bool CopyFile(const std::string& from, const std::string& to, const plat::FileId& game) {
  File in = plat::OpenRegular(from, "rb");
  std::optional<plat::FileId> id = plat::IdOfFile(in.get());
  if (!in || !id || !id->SameFile(game)) return false;
  std::error_code ec;
  const fs::perms perms = fs::status(from, ec).permissions();
  if (ec) return false;
  plat::AtomicFile out(to, int(perms & fs::perms::all));
  if (!out.is_open()) return false;
  std::vector<char> buf(64 * 1024);
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), in.get())) > 0) {
    if (std::fwrite(buf.data(), 1, n, out.stream()) != n) return false;
  }
  return !std::ferror(in.get()) && out.Commit(false);
}

}  // namespace

bool EnsureSafetyCopy(const std::string& path, std::string& why) {
  why.clear();
  std::error_code ec;
  fs::path game = fs::absolute(path, ec).lexically_normal();
  if (ec) return false;
  if (copied.count(game.string())) return true;
  std::optional<plat::FileId> id = plat::IdOfPath(game.string());
  if (!id) return false;
  const std::string dir = game.parent_path().string();
  const std::string name = CopyName(game.filename().string());
  std::string entry = EntryIgnoringCase(dir, name, true);
  if (entry.empty()) {
    if (!CopyFile(game.string(), (game.parent_path() / name).string(), *id)) return false;
    entry = name;
  }
  why = Distrust((game.parent_path() / entry).string(), entry, *id);
  if (!why.empty()) return false;
  copied.insert(game.string());
  return true;
}

std::string SafetyCopyPath(const std::string& game) {
  const fs::path g(game);
  const fs::path dir = g.parent_path();
  const std::string name = CopyName(g.filename().string());
  const std::string entry = EntryIgnoringCase(dir.empty() ? "." : dir.string(), name, true);
  return (dir / (entry.empty() ? name : entry)).string();
}

void ForgetSafetyCopies() { copied.clear(); }
