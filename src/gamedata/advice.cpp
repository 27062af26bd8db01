// Telling the user why the game file cannot be used, from what the system
// says about it now.
#include "gamedata/advice.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "gamedata/gamefile.h"
#include "gamedata/locator.h"
#include "platform/platform.h"

namespace {

std::string Words(int error) { return std::strerror(error ? error : EIO); }

// "the current folder, /games/cricket/ or /cricket/"
std::string Places() {
  const auto& dirs = plat::GameDirs();
  std::string text;
  for (size_t i = 0; i < dirs.size(); ++i) {
    if (i) text += i + 1 == dirs.size() ? " or " : ", ";
    text += dirs[i].empty() ? "the current folder" : dirs[i];
  }
  return text;
}

const char kNameIt[] = "Run ovsedit in the game's folder, or name the file: ovsedit --game PATH.";

// The game file this run works on, found or to be found.
std::string Game() {
  if (!LocatedGame().empty()) return LocatedGame();
  return GamePath();
}

}  // namespace

Advice NotFound() {
  if (!GamePath().empty()) return {};
  const std::string& named = ChosenGamePath();
  if (!named.empty()) {
    std::error_code ec;
    if (!std::filesystem::exists(named, ec))
      return {"--game " + named + ": " + Words(ENOENT) + ".", "Name the game file ovalstr.exe, or the folder that holds it."};
    return {"--game " + named + ": no game file ovalstr.exe in that folder.",
            "Name the game file ovalstr.exe, or the folder that holds it."};
  }
  return {"No game file ovalstr.exe in " + Places() + ".", kNameIt};
}

Advice ReadAdvice() {
  if (Advice a = NotFound(); !a.cause.empty()) return a;
  const std::string game = Game();
  if (plat::KindOf(game) != plat::Kind::Regular)
    return {game + " is not an ordinary file.", "Name the game's own ovalstr.exe with --game PATH."};
  errno = 0;
  if (!plat::OpenRegular(game, "rb"))
    return {"Cannot read the game file " + game + ": " + Words(errno) + ".",
            "Give yourself read permission (chmod u+r), or run as the file's owner."};
  return {game + " holds no player table: it is not the game's own ovalstr.exe.",
          "Name the game's own file with --game PATH, or copy it back from ovalstr.bak."};
}

Advice WriteAdvice() {
  const std::string game = Game();
  if (game.empty()) return NotFound();
  const std::string todo = "Make it writable (chmod u+w " + game + "), or work on a copy of the game.";
  if (int e = plat::WriteRefusal(game))
    return {"Cannot write the game file " + game + ": " + Words(e) + ".", todo};
  // Root may write any file; a file nobody may write is left alone all the same.
  int bits = plat::PermissionBits(game);
  if (bits >= 0 && (bits & 0222) == 0)
    return {"The game file " + game + " is read-only (no write permission).", todo};
  const std::string dir = plat::DirOf(plat::ResolveLinks(game));
  if (int e = plat::WriteRefusal(dir))
    return {"Cannot write in the folder of " + game + ": " + Words(e) + ".",
            "The safety copy and the journal go beside the game: make the folder writable, or copy the game elsewhere."};
  return {};
}

std::vector<std::string> AdviceLines(const DiskError& e) {
  Advice a;
  if (e.phase == DiskPhase::Read) {
    // A reason of the read phase (a journal to move away) is the cause.
    if (!e.reason.empty()) return {};
    a = ReadAdvice();
  } else {
    a = WriteAdvice();
    if (a.cause.empty() && e.reason.empty())
      a = {"Writing the game file " + Game() + " failed.",
           "Check that the disk has room and works; ovalstr.bak keeps the game as it was."};
  }
  if (a.cause.empty()) return {};
  return {a.cause, a.todo};
}
