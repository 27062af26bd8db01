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
  // Built on the first call and kept until the process ends, which lets each FreshGame hold a
  // plain reference.
  static GameDir game(SmallSpec(7));
  return game;
}

std::string CurrentDir() {
  std::error_code ec;
  std::string dir = std::filesystem::current_path(ec).string();
  // When the current directory cannot be read, "/" stands in, so the destructor still has
  // somewhere to return to.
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
  // Its safety copy too, the bytes kept from the start of the process: the
  // copy made afresh for each input was most of some targets' time, and
  // what it does is the tests' to show. The copy is still checked against
  // the game before every write.
  const std::string copy = game_.dir() + "/ovalstr.bak";
  if (!WriteBytes(copy, bytes.data(), bytes.size())) std::perror("fixture copy");
  ResetLocator();
}

FreshGame::~FreshGame() {
  plat::UseMemoryFiles(false);
  plat::SkipSyncs(false);
  if (chdir(old_cwd_.c_str()) != 0) std::perror("chdir back");
}

std::string LoadFromScript(int slot, int& result) {
  ScriptConsole console;
  console.script().keys("F\r ");
  Session s;
  s.team = slot;
  try {
    // An exception leaves `result` unset by this call, so read it only after an empty return.
    result = LoadTeam(s);
  } catch (const con::ScriptBackend::ScriptEnd&) {
    return "the dialog waited for more keys than the name, Return and one key";
  } catch (const DiskError& e) {
    return e.phase == DiskPhase::Read ? "disk error (read)" : "disk error (write)";
  }
  return {};
}
