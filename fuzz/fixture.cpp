#include "fixture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "console/script_backend.h"
#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "gamedata/records.h"
#include "platform/platform.h"
#include "support/console_fixture.h"
#include "screens/screens.h"
#include "teamfile/teamfile.h"
#include "support/seams.h"

namespace {

const GameDir& Fixture() {
  static GameDir game(SmallSpec(7));
  return game;
}

std::string CurrentDir() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  return ec ? std::string("/") : dir;
}

}  // namespace

bool WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  return plat::WriteWholeFile(path, data, size);
}

// Other tests in the same process may have reset the locator or written
// the game; each input starts from the same place.
FreshGame::FreshGame() : old_cwd_(CurrentDir()), game_(Fixture()) {
  // The fuzz inputs test what is written, not whether it lasts a power cut,
  // and no input writes a file on the disk: each starts with the game alone.
  plat::SkipSyncs(true);
  if (chdir(game_.dir().c_str()) != 0) std::perror("chdir");
  plat::UseMemoryFiles(true);
  const std::vector<uint8_t>& bytes = game_.original();
  if (!WriteBytes(game_.game(), bytes.data(), bytes.size())) std::perror("fixture game");
  ResetLocator();
}

FreshGame::~FreshGame() {
  plat::UseMemoryFiles(false);
  plat::SkipSyncs(false);
  if (chdir(old_cwd_.c_str()) != 0) std::perror("chdir back");
}

std::string CheckNameBlock(const std::vector<uint8_t>& game, int32_t base) {
  size_t o = size_t(base - kNameBlockBack);
  size_t end = o + kNameBlockSize;
  for (int t = 1; t <= 8; ++t) {
    while (o < end && game[o] != 0) ++o;
    if (o == end) return "name block: team " + std::to_string(t) + " has no NUL within 78 bytes";
    ++o;
  }
  return {};
}

std::string CheckOwnedChanges(const std::vector<uint8_t>& before,
                              const std::vector<uint8_t>& after, int32_t base,
                              int team) {
  if (before.size() != after.size())
    return "game file size changed from " + std::to_string(before.size()) + " to " +
           std::to_string(after.size());
  size_t names = size_t(base - kNameBlockBack), abbrs_end = size_t(base - kTitlesEndBack);
  size_t table = size_t(base) + size_t(team - 1) * kTeamBlockSize;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    bool owned = (i >= names && i < abbrs_end) || (i >= table && i < table + kTeamBlockSize);
    if (!owned) return "byte at offset " + std::to_string(i) + " changed outside the owned ranges";
  }
  return {};
}

std::string ModelLineInput(const std::vector<int>& codes, int max, bool& done,
                           size_t& used) {
  std::string text;
  done = false;
  used = codes.size();
  for (size_t i = 0; i < codes.size(); ++i) {
    int c = codes[i];
    if (c == 13 || c == 27) {
      done = true;
      used = i + 1;
      return c == 13 ? text : std::string();
    }
    if (c == 0) {
      if (++i == codes.size()) return text;
      if (codes[i] == 75 && !text.empty()) text.pop_back();
    } else if (c == 8) {
      if (!text.empty()) text.pop_back();
    } else if (c < 32 || c == 127 || c > 255) {
      continue;
    } else if (int(text.size()) < max) {
      text.push_back(char(c));
    }
  }
  return text;
}

std::string LoadFromScript(int slot, int& result) {
  ScriptConsole console;
  console.script().keys("F\r ");
  Session s;
  s.team = slot;
  try {
    result = LoadTeam(s);
  } catch (const con::ScriptBackend::ScriptEnd&) {
    return "the dialog waited for more keys than the name, Return and one key";
  } catch (const DiskError& e) {
    return e.phase == DiskPhase::Read ? "disk error (read)" : "disk error (write)";
  }
  return {};
}
