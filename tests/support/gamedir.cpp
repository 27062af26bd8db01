// Temporary game directories for tests: never a real user's files.
#include "support/gamedir.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "gamedata/locator.h"

namespace fs = std::filesystem;

namespace {

std::string MakeTempDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/ovsedit-test-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed: " + tmpl);
  // A relative TMPDIR would stop naming the directory once it is entered.
  return fs::absolute(tmpl).string();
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
  if (chdir(dir_.c_str()) != 0) throw std::runtime_error("cannot enter " + dir_);
  ResetLocator();
}

GameDir::~GameDir() {
  if (chdir(old_cwd_.c_str()) != 0) (void)!chdir("/");
  std::error_code ec;
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
  ResetLocator();
}

GameSpec SmallSpec() {
  GameSpec s;
  s.table = 1000;
  s.size = 7000;
  return s;
}

std::vector<uint8_t> GameDir::bytes() const { return ReadFileBytes(game()); }

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::vector<uint8_t> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[64 * 1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}
