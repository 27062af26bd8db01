// Temporary game directories for tests: never a real user's files.
#include "support/gamedir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "gamedata/locator.h"
#include "platform/platform.h"
#include "support/seams.h"

namespace fs = std::filesystem;

namespace {

// A new directory of a random name in the system's temporary directory
// (TMPDIR on Unix), made here and by no one else.
std::string MakeTempDir() {
  static std::mt19937_64 gen{std::random_device{}()};
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = ".";
  for (int tries = 0; tries < 100; ++tries) {
    char name[32];
    std::snprintf(name, sizeof name, "ovsedit-test-%012llx", (unsigned long long)(gen() & 0xFFFFFFFFFFFFULL));
    fs::path dir = tmp / name;
    if (fs::create_directory(dir, ec)) {
      // A relative TMPDIR would stop naming the directory once it is entered.
      return fs::absolute(dir).string();
    }
  }
  throw std::runtime_error("cannot make a temporary directory in " + tmp.string());
}

std::string CurrentDir() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? std::string("/") : p.string();
}

}  // namespace

GameDir::GameDir(const GameSpec& spec, const std::string& file)
    : dir_(MakeTempDir()), file_(file), old_cwd_(CurrentDir()), spec_(spec) {
  original_ = MakeGame(spec_);
  if (!WriteGame(game(), spec_)) throw std::runtime_error("cannot write " + game());
  std::error_code ec;
  fs::current_path(dir_, ec);
  if (ec) throw std::runtime_error("cannot enter " + dir_);
  ResetLocator();
}

GameDir::~GameDir() {
  std::error_code ec;
  EndOfRun(dir_);
  fs::current_path(old_cwd_, ec);
  if (ec) fs::current_path(fs::path(old_cwd_).root_path(), ec);
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
  ResetLocator();
}

// The editor keeps its lock of a game for the rest of the process, and a
// test process makes hundreds of games and runs. Under wine, each handle of
// a file closed while the file is locked stays open in the wine server until
// the lock goes (to keep POSIX locks, which any close would end), and one
// server holds the files of every test running at once in its prefix: kept,
// they would run it out of file descriptors.
void EndOfRun(const std::string& dir) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) plat::ReleaseProcessLock(it->path().string());
}

GameSpec SmallSpec(uint32_t seed) {
  GameSpec s;
  s.table = 1000;
  s.size = 7000;
  s.seed = seed;
  return s;
}

std::vector<uint8_t> GameDir::bytes() const { return ReadFileBytes(game()); }

std::vector<uint8_t> ReadFileBytes(const std::string& path) { return plat::ReadWholeFile(path); }

plat::File OpenGame(const char* mode) {
  const std::string path = GamePath();
  return path.empty() ? nullptr : plat::OpenRegular(path, mode);
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
