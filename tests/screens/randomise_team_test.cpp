// The team randomiser: its questions, its box and the exact team it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/screens.h"
#include "gamedata/random.h"
#include "support/write_watch.h"
#include "support/seams.h"

namespace {

// The program's generator and random share, written out again here.
struct Draws {
  uint32_t state;
  int R(int x) {
    state = state * 22695477u + 1u;
    int r = int((state >> 16) & 32767);
    return r * x / 32768;
  }
};

int Clamp(int d) { return std::min(14, std::max(1, d)); }

// One player's new values, each draw taken in the order of the rules.
void Expected(p_type& p, int pos, int L, int s, Draws& g) {
  bool batsman = p.flags & 4, allrounder = p.flags & 2;
  int a = g.R(s), c = g.R(s);
  int bat = L - a + c;
  if (pos > 11) bat -= g.R(s / 2) + 3;
  if (!batsman) bat = allrounder ? bat - s + s / 2 : bat - s;
  bat = Clamp(bat);
  p.bat_skill = int16_t((14 - bat) * 14 + 60 - g.R(pos));
  p.bat_average_high = int16_t(35 * bat / 256);
  p.bat_average_low = int16_t(35 * bat % 256);

  a = g.R(s), c = g.R(s);
  int bowl = L - a + c;
  if (pos > 11) bowl -= g.R(s);
  if (batsman) {
    bowl = g.R(5);
    if (allrounder) {
      a = g.R(s), c = g.R(s);
      bowl = L - a + c - 3;
    }
  }
  bowl = Clamp(bowl);
  p.bowl_skill = int16_t(13 * bowl + 18 - g.R(pos));
  p.bowl_average_high = int16_t((1000 - 70 * bowl) / 256);
  p.bowl_average_low = int16_t((1000 - 70 * bowl) % 256);

  a = g.R(s), c = g.R(s);
  int field = L - a + c;
  if (pos > 11) field -= g.R(s);
  field = Clamp(field);
  p.field_skill = int16_t(2 * field + 71 + g.R(2));

  a = g.R(s), c = g.R(s);
  int run = L - a + c;
  if (pos > 11) run -= g.R(s);
  run = Clamp(run);
  p.run_skill = int16_t(9 * run + 61 + g.R(9));
  p.run_speed = int16_t(run / 3);
}

// The game file after randomising team t from generator state `state`.
std::vector<uint8_t> ExpectedFile(const EditorBench& b, int t, int L, int s, uint32_t state) {
  std::vector<uint8_t> want = b.dir.bytes();
  Draws g{state};
  for (int pos = 1; pos <= 16; ++pos) {
    int n = (t - 1) * 16 + pos;
    p_type p = b.Record(n);
    Expected(p, pos, L, s, g);
    PackRecord(p, want.data() + b.RecordAt(n));
  }
  return want;
}

void ExpectSameBytes(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(int(got[i]), int(want[i])) << "byte " << i;
}

TEST(Randomiser, DrawsTheWholeTeamInTheWrittenOrder) {
  struct Case {
    int player, level, strictness;
    uint32_t state;
  };
  const Case cases[] = {{40, 9, 5, 12345u}, {1, 14, 15, 1u}, {128, 1, 15, 0xDEADBEEFu},
                        {70, 7, 1, 77u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.player);
    EditorBench b;
    std::vector<uint8_t> want =
        ExpectedFile(b, (c.player - 1) / 16 + 1, c.level, c.strictness, c.state);
    SetRandomState(c.state);
    b.Run(c.player, " " + std::to_string(c.level) + "\r" + std::to_string(c.strictness) + "\rq");
    ExpectSameBytes(b.dir.bytes(), want);
    EXPECT_EQ(player, c.player);
  }
}

// A run cut short between sixteen separate writes would leave half a team
// new: the team goes to the file in one change.
TEST(Randomiser, WritesTheWholeTeamInOneChange) {
  EditorBench b;
  std::vector<uint8_t> want = ExpectedFile(b, 2, 8, 6, 99u);
  SetRandomState(99u);
  std::optional<int> closes = WrittenCloses(b.dir.game(), [&] { b.Run(20, " 8\r6\rq"); });
  if (!closes) GTEST_SKIP() << "no watch of a file's changes on this system";
  EXPECT_EQ(*closes, 1);
  ExpectSameBytes(b.dir.bytes(), want);
}

// Strictness 0 leaves only the tenths to chance. The fixture's roles by
// team position: 1-7 batsmen, 8 an all-rounder batsman, 9-10 all-rounder
// bowlers, 11-16 bowlers.
TEST(Randomiser, StrictnessZeroGivesTheLevelByRole) {
  EditorBench b;
  b.Run(20, " 10\r0\rq");
  for (int pos = 1; pos <= 16; ++pos) {
    SCOPED_TRACE(pos);
    p_type p = b.Record(16 + pos);
    int bat = pos <= 11 ? 10 : 7;
    EXPECT_EQ(AverageTenths(p.bat_average_low, p.bat_average_high), unsigned(35 * bat));
    EXPECT_EQ(BatShown(p.bat_skill).whole, bat);
    unsigned bowl_avg = AverageTenths(p.bowl_average_low, p.bowl_average_high);
    if (pos <= 7) {
      EXPECT_GE(bowl_avg, 1000u - 70 * 4);  // R(5) limited to 1..4
      EXPECT_LE(bowl_avg, 1000u - 70 * 1);
    } else {
      EXPECT_EQ(bowl_avg, pos == 8 ? 510u : 300u);
    }
    EXPECT_EQ(p.run_speed, 3);
    EXPECT_EQ(FieldShown(p.field_skill).whole, 10);
    EXPECT_EQ(RunShown(p.run_skill).whole, 10);
    if (pos == 1) {
      EXPECT_EQ(p.bat_skill, 116);  // R(1) = 0: no tenth
    }
  }
}

TEST(Randomiser, AsksAgainUntilValidOrEmpty) {
  // Level: 15, 0, "-" and letters asked again; strictness 16 asked again.
  EditorBench a;
  std::vector<uint8_t> want = ExpectedFile(a, 2, 10, 3, 99u);
  SetRandomState(99u);
  a.Run(20, " 15\r0\r-\rab\r10\r16\r-1\r3\rq");
  EXPECT_EQ(a.script.pending(), 0u);
  ExpectSameBytes(a.dir.bytes(), want);

  for (const std::string keys : {" \rq", " 5\r\rq", " 15\r\rq"}) {
    EditorBench b;
    std::vector<uint8_t> before = b.dir.bytes();
    SetRandomState(5u);
    b.Run(20, keys);
    EXPECT_EQ(b.dir.bytes(), before);
    EXPECT_EQ(RandomState(), 5u);
  }
}

TEST(Randomiser, BoxWithTheNameOfThePlayerBeingDrawn) {
  EditorBench b;
  player = 1;
  team = 1;
  GetPlayer(1);  // finds the table first, as the editor has
  b.script.keys("5\r3\r");
  RandomiseTeam();
  const ScriptConsole& s = b.screen;
  auto rule = [](const char* l, const char* r) {
    return std::string(" ") + l + std::string(37, '\xC4') + r + " ";
  };
  EXPECT_EQ(s.text(2, 2, 42), rule("\xDA", "\xBF"));
  EXPECT_EQ(s.text(3, 2, 42), " \xB3           Team Randomiser           \xB3 ");
  EXPECT_EQ(s.fg(3, 3), 0);
  EXPECT_EQ(s.fg(5, 3), 4);
  EXPECT_EQ(s.fg(39, 3), 4);
  EXPECT_EQ(s.fg(40, 3), 0);
  EXPECT_EQ(s.text(4, 2, 42), rule("\xC3", "\xB4"));
  EXPECT_EQ(s.text(5, 2, 37), " \xB3 General team skill level (1-14): ");
  EXPECT_EQ(s.text(5, 38, 42), "5  \xB3 ");
  EXPECT_EQ(s.bg(38, 5), 0);
  EXPECT_EQ(s.bg(39, 5), 0);
  EXPECT_EQ(s.bg(40, 5), 7);
  EXPECT_EQ(s.text(7, 2, 42), " \xB3 Strictness of randomiser (0-15): 3  \xB3 ");
  EXPECT_EQ(s.text(10, 2, 42), rule("\xC0", "\xD9"));
  // Row 9 ends with team position 16's name, black on light grey.
  char name[32];
  std::snprintf(name, sizeof name, "%-20s", b.Record(16).name);
  EXPECT_EQ(s.text(9, 5, 24), name);
  EXPECT_EQ(s.fg(5, 9), 0);
  EXPECT_EQ(s.bg(24, 9), 7);
  EXPECT_EQ(s.text(9, 2, 4), " \xB3 ");
  EXPECT_EQ(s.text(9, 41, 42), "\xB3 ");
}

}  // namespace
