// Thousands of random keys through the whole program on a fixture game:
// whatever is typed, the game file keeps everything the editor does not
// own, its names stay well formed and no player loses the game's own bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "gamedata/diskerror.h"
#include "session_fixture.h"
#include "shell/shell.h"
#include "support/gamedir.h"

namespace {

struct Step {
  bool pause;
  long value;  // a key code, or idle polls
};

const int kScans[] = {con::key::Up,   con::key::Down, con::key::Left, con::key::Right,
                      con::key::F1,   con::key::AltF, con::key::AltH, con::key::PgDn,
                      con::key::End,  con::key::Del,  con::key::Home, con::key::PgUp};
const char* const kTexts[] = {"12.5", "1.9", "14", "0.5", "abc", "45.5", "6553.5", "-3",
                              "1e9",  "13.6", "2.5", "99999", "AB", "Smith", "TEAMA"};

// Printable characters without the slash: typed file names must stay in
// the test's own directory.
int Printable(std::mt19937& rng) {
  int c = 32 + int(rng() % 94);
  return c == '/' ? '\\' : c;
}

void Text(std::vector<Step>& out, const std::string& s) {
  for (unsigned char c : s) out.push_back({false, c});
  out.push_back({false, con::key::Enter});
}

// The File menu's Open or Save with one of a few names, so that loads find
// the files that saves wrote.
void FileDialog(std::vector<Step>& out, std::mt19937& rng) {
  static const char* const names[] = {"TEAMA", "teamb", "T"};
  out.push_back({false, 0});
  out.push_back({false, con::key::AltF});
  out.push_back({false, rng() % 2 ? 'O' : 'S'});
  Text(out, names[rng() % std::size(names)]);
  out.push_back({false, ' '});
}

// A mix that reaches every screen: menus and their letters, field letters,
// dialog texts, arrows and function keys, now and then an idle pause long
// enough for the idle effects.
void AddStep(std::vector<Step>& out, std::mt19937& rng) {
  unsigned r = rng() % 100;
  auto key = [&out](int c) { out.push_back({false, c}); };
  if (r < 28) return key(Printable(rng));
  if (r < 40) return key("0123456789.."[rng() % 12]);
  if (r < 48) return key(con::key::Enter);
  if (r < 50) return key(con::key::Esc);
  if (r < 54) return key(' ');
  if (r < 68) {
    key(0);
    return key(kScans[rng() % std::size(kScans)]);
  }
  if (r < 73) return Text(out, kTexts[rng() % std::size(kTexts)]);
  if (r < 82) {
    const char* letters = rng() % 2 ? "OSTAQ" : "ostaq";
    return key(letters[rng() % 5]);
  }
  if (r < 88) return key('a' + int(rng() % 20));
  if (r < 91) return key(128 + int(rng() % 128));
  if (r < 92) return key(con::key::Backspace);
  if (r < 94) return FileDialog(out, rng);
  if (r < 96) return out.push_back({true, long(1 + rng() % 70000)});
  key(1 + int(rng() % 31));
}

std::vector<Step> RandomKeys(uint32_t seed, size_t count) {
  std::mt19937 rng(seed);
  std::vector<Step> out;
  while (out.size() < count) AddStep(out, rng);
  return out;
}

struct Outcome {
  int runs = 0;
  std::set<int> loaded;
};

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

// Runs the program again each time it ends, until the keys run out.
Outcome RunSession(const GameDir& game, const std::vector<Step>& steps) {
  WatchedScript script;
  Attached attached(script);
  for (const Step& s : steps) s.pause ? script.pause(s.value) : script.key(int(s.value));
  Outcome out;
  try {
    for (;;) {
      EXPECT_EQ(RunProgram(), 0);
      ++out.runs;
      ExpectSound(game, script.loaded());
    }
  } catch (const con::ScriptBackend::ScriptEnd&) {
  } catch (const DiskError& e) {
    ADD_FAILURE() << "disk error " << (e.phase == DiskPhase::Read ? "read" : "write");
  }
  out.loaded = script.loaded();
  return out;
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
  Outcome out = RunSession(game, RandomKeys(GetParam().seed, 10000));
  ExpectSound(game, out.loaded);
  RecordProperty("runs", out.runs);
  RecordProperty("loaded_slots", int(out.loaded.size()));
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
