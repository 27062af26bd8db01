#include "session_fixture.h"

#include <algorithm>
#include <array>
#include <set>

#include "console/console.h"
#include "gamedata/records.h"

int WatchedScript::read_key() {
  // The load dialog's closing message; the slot is still the current team.
  const con::Screen& s = con::screen();
  static const char kDone[] = "Success. Press a key";
  bool shown = true;
  for (int i = 0; kDone[i] && shown; ++i) shown = s.at(5 + i, 20).ch == uint8_t(kDone[i]);
  if (shown) loaded_.insert(team);
  return ScriptBackend::read_key();
}

Attached::Attached(con::Backend& b) {
  con::screen() = con::Screen{};
  con::attach(&b);
}

Attached::~Attached() { con::attach(nullptr); }

std::string ChangesOutsideOwned(const std::vector<uint8_t>& before,
                                const std::vector<uint8_t>& after, int32_t base) {
  if (before.size() != after.size()) return "the game file's size changed";
  const size_t titles = size_t(base - 406), titles_end = size_t(base - 296);
  const size_t table = size_t(base), table_end = table + 128 * kRecordSize;
  std::string out;
  for (size_t i = 0; i < before.size(); ++i) {
    bool owned = (i >= titles && i < titles_end) || (i >= table && i < table_end);
    if (!owned && before[i] != after[i]) out += " " + std::to_string(i);
  }
  return out.empty() ? out : "changed outside the owned ranges at" + out;
}

std::string CheckTitles(const std::vector<uint8_t>& game, int32_t base) {
  size_t o = size_t(base - 406);
  const size_t end = o + kNameBlockSize;
  for (int t = 1; t <= 8; ++t, ++o) {
    while (o < end && game[o] != 0) ++o;
    if (o == end) return "team name " + std::to_string(t) + " has no NUL inside the block";
  }
  for (int t = 1; t <= 8; ++t)
    if (game[size_t(base - 328 + (t - 1) * 4 + 3)] != 0)
      return "abbreviation " + std::to_string(t) + " has no NUL";
  return {};
}

namespace {

using GameBytes = std::array<uint8_t, 11>;

std::vector<GameBytes> TeamGameBytes(const std::vector<uint8_t>& game, int32_t base, int t) {
  static const int kOffsets[9] = {0, 1, 3, 7, 11, 13, 15, 17, 19};  // byte1, 2, 4 ... 20
  std::vector<GameBytes> out;
  for (int p = 0; p < 16; ++p) {
    const uint8_t* rec = game.data() + base + ((t - 1) * 16 + p) * kRecordSize;
    GameBytes g{};
    for (int i = 0; i < 9; ++i) g[size_t(i)] = rec[kOffsets[i]];
    g[9] = rec[20] & 0xFC;
    g[10] = rec[21] & 0xF0;
    out.push_back(g);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::string CheckGameBytes(const std::vector<uint8_t>& before,
                           const std::vector<uint8_t>& after, int32_t base,
                           const std::set<int>& loaded) {
  std::set<GameBytes> any;
  for (int t = 1; t <= 8; ++t)
    for (const GameBytes& g : TeamGameBytes(before, base, t)) any.insert(g);
  for (int t = 1; t <= 8; ++t) {
    std::vector<GameBytes> now = TeamGameBytes(after, base, t);
    if (!loaded.count(t)) {
      if (TeamGameBytes(before, base, t) != now)
        return "team " + std::to_string(t) + " lost or changed uninterpreted game bytes";
      continue;
    }
    // Team files are saved from this game only, so a loaded player's game
    // bytes are those of some player the game had.
    for (const GameBytes& g : now)
      if (!any.count(g)) return "loaded team " + std::to_string(t) + " has game bytes no player had";
  }
  return {};
}
