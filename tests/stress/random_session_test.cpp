// Thousands of random keys through the whole program on a fixture game:
// whatever is typed, the game file keeps everything the editor does not
// own, its names stay well formed and no player loses the game's own bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "gamedata/diskerror.h"
#include "gamedata/records.h"
#include "session_fixture.h"
#include "support/gamedir.h"

namespace {

void ExpectSound(const GameDir& game, const std::vector<uint8_t>& start,
                 const std::set<int>& loaded) {
  std::vector<uint8_t> now = game.bytes();
  EXPECT_EQ(ChangesOutsideOwned(start, now, game.table()), "");
  EXPECT_EQ(CheckTitles(now, game.table()), "");
  EXPECT_EQ(CheckGameBytes(start, now, game.table(), loaded), "");
  std::vector<uint8_t> copy = ReadFileBytes(game.dir() + "/ovalstr.bak");
  if (!copy.empty()) {
    EXPECT_TRUE(copy == start) << "the safety copy changed";
  }
}

// Every byte of the player table at random: skills off every scale,
// positions, speeds and bowler types without a name, names of 20 bytes
// without a NUL.
std::vector<uint8_t> ScrambleTable(const GameDir& game, uint32_t seed) {
  std::vector<uint8_t> bytes = game.bytes();
  std::mt19937 rng(seed);
  for (size_t i = 0; i < 128 * kRecordSize; ++i) bytes[size_t(game.table()) + i] = uint8_t(rng());
  std::FILE* f = std::fopen(game.game().c_str(), "wb");
  EXPECT_TRUE(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
  if (f) std::fclose(f);
  return bytes;
}

struct Variant {
  uint32_t seed;
  bool full_names;  // the eight names fill the 78-byte block to its end
  bool small;       // another edition: the table near the file's start
  bool scrambled = false;  // the player table's bytes at random
};

// Keys per session; OVS_STRESS_KEYS asks for a longer soak.
size_t SessionKeys() {
  const char* env = std::getenv("OVS_STRESS_KEYS");
  long n = env ? std::atol(env) : 0;
  return n > 0 ? size_t(n) : 10000;
}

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
  std::vector<uint8_t> start =
      GetParam().scrambled ? ScrambleTable(game, GetParam().seed) : game.original();
  WatchedScript script(game);
  Outcome out = RunSession(script, RandomKeys(GetParam().seed, SessionKeys()),
                           [&] { ExpectSound(game, start, script.loaded()); });
  EXPECT_FALSE(out.error.has_value()) << "a disk error ended the session";
  ExpectSound(game, start, script.loaded());
  RecordProperty("runs", out.runs);
  RecordProperty("loaded_slots", int(script.loaded().size()));
  EXPECT_GT(out.runs, 0) << "the program never reached its end";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSession,
                         testing::Values(Variant{1, false, false}, Variant{2, false, false},
                                         Variant{3, false, false}, Variant{4, false, false},
                                         Variant{5, true, false}, Variant{6, true, true},
                                         Variant{7, false, true}, Variant{8, false, false, true},
                                         Variant{9, true, true, true}),
                         [](const testing::TestParamInfo<Variant>& info) {
                           const Variant& v = info.param;
                           return "Seed" + std::to_string(v.seed) + (v.full_names ? "FullNames" : "") +
                                  (v.small ? "SmallEdition" : "") + (v.scrambled ? "Scrambled" : "");
                         });

}  // namespace
