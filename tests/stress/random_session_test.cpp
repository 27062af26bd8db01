// Thousands of random keys through the whole program on a fixture game:
// whatever is typed, the game file keeps everything the editor does not
// own, its names stay well formed and no player loses the game's own bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "gamedata/diskerror.h"
#include "session_fixture.h"
#include "shell/shell.h"
#include "support/gamedir.h"

namespace {

void ExpectSound(const GameDir& game, const std::set<int>& loaded) {
  std::vector<uint8_t> now = game.bytes();
  EXPECT_EQ(ChangesOutsideOwned(game.original(), now, game.table()), "");
  EXPECT_EQ(CheckTitles(now, game.table()), "");
  EXPECT_EQ(CheckGameBytes(game.original(), now, game.table(), loaded), "");
  std::vector<uint8_t> copy = ReadFileBytes(game.dir() + "/ovalstr.bak");
  if (!copy.empty()) {
    EXPECT_TRUE(copy == game.original()) << "the safety copy changed";
  }
}

struct Variant {
  uint32_t seed;
  bool full_names;  // the eight names fill the 78-byte block to its end
  bool small;       // another edition: the table near the file's start
};

void PrintTo(const Variant& v, std::ostream* os) { *os << "seed " << v.seed; }

GameSpec SpecFor(const Variant& v) {
  GameSpec spec;
  spec.seed = v.seed;
  if (v.small) {
    spec.table = 1000;
    spec.size = 7000;
  }
  if (v.full_names)
    spec.names = {"Ashwood X", "Brackenby", "Coldharbr", "Dunsmouth",
                  "Eastfield", "Fairhaven", "Glenmore",  "H\x94lmsted"};
  return spec;
}

class RandomSession : public testing::TestWithParam<Variant> {};

TEST_P(RandomSession, GameFileStaysSound) {
  GameDir game(SpecFor(GetParam()));
  WatchedScript script;
  Outcome out = RunSession(script, RandomKeys(GetParam().seed, 10000),
                           [&] { ExpectSound(game, script.loaded()); });
  EXPECT_FALSE(out.error.has_value()) << "a disk error ended the session";
  ExpectSound(game, script.loaded());
  RecordProperty("runs", out.runs);
  RecordProperty("loaded_slots", int(script.loaded().size()));
  EXPECT_GT(out.runs, 0) << "the program never reached its end";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSession,
                         testing::Values(Variant{1, false, false}, Variant{2, false, false},
                                         Variant{3, false, false}, Variant{4, false, false},
                                         Variant{5, true, false}, Variant{6, true, true},
                                         Variant{7, false, true}),
                         [](const testing::TestParamInfo<Variant>& info) {
                           const Variant& v = info.param;
                           return "Seed" + std::to_string(v.seed) + (v.full_names ? "FullNames" : "") +
                                  (v.small ? "SmallEdition" : "");
                         });

}  // namespace
