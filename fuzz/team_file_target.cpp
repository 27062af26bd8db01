// Any bytes as a team file, loaded through the File/Open dialog.
#include <cstring>

#include "fixture.h"
#include "targets.h"
#include "gamedata/records.h"

namespace {

// The loaded slot's abbreviation must still end with its NUL.
std::string CheckAbbreviation(const std::vector<uint8_t>& game, int32_t base, int slot) {
  if (game[size_t(base - kAbbrBlockBack + (slot - 1) * 4 + 3)] != 0)
    return "abbreviation of the loaded slot has no NUL";
  return {};
}

}  // namespace

std::string CheckTeamFileLoad(const uint8_t* data, size_t size) {
  FreshGame fresh;
  const GameDir& game = fresh.game();
  if (!WriteBytes("F.OVS", data, size)) return "cannot write the team file";
  // The slot varies with the input so that every slot's room for its name
  // is tried.
  const int slot = 1 + int(size % 8);
  int result = -1;
  if (std::string why = LoadFromScript(slot, result); !why.empty()) return why;
  std::vector<uint8_t> after = game.bytes();
  if (result == 1) {
    if (after != game.original()) return "refused file but the game file changed";
    return {};
  }
  if (result != 0) return "LoadTeam returned " + std::to_string(result);
  std::string fault = CheckOwnedChanges(game.original(), after, game.table(), slot);
  if (fault.empty()) fault = CheckNameBlock(after, game.table());
  if (fault.empty()) fault = CheckAbbreviation(after, game.table(), slot);
  return fault;
}
