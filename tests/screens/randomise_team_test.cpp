// The team randomiser: its questions, its box and the exact team it draws.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/screens.h"
#include "gamedata/random.h"
#include "support/golden_screen.h"
#include "support/write_watch.h"
#include "support/seams.h"

namespace {

// The bytes a run writes for one player, in record order: batting skill,
// its average (low, high), bowling skill, its average (low, high), fielding
// and running skill, running speed.
struct Drawn {
  int bat, bat_low, bat_high, bowl, bowl_low, bowl_high, field, run, speed;
};
using Team16 = std::array<Drawn, 16>;

// The game file with team t's sixteen players drawn as given.
std::vector<uint8_t> ExpectedFile(const EditorBench& b, int t, const Team16& drawn) {
  std::vector<uint8_t> want = b.dir.bytes();
  for (int pos = 1; pos <= kSlots; ++pos) {
    const Drawn& d = drawn[size_t(pos - 1)];
    uint8_t* rec = want.data() + b.RecordAt(PlayerNumber(t, pos));
    const std::pair<int, int> bytes[] = {
        {attr::BatSkill, d.bat},          {attr::BatAverageLow, d.bat_low},
        {attr::BatAverageHigh, d.bat_high}, {attr::BowlSkill, d.bowl},
        {attr::BowlAverageLow, d.bowl_low}, {attr::BowlAverageHigh, d.bowl_high},
        {attr::FieldSkill, d.field},      {attr::RunSkill, d.run},
        {attr::RunSpeed, d.speed}};
    for (auto [n, v] : bytes) rec[n - 1] = uint8_t(v);
  }
  return want;
}

void ExpectSameBytes(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(int(got[i]), int(want[i])) << "byte " << i;
}

// The generator by hand: 1 * 22695477 + 1 = 22695478, whose bits 16..30
// are 346; then 2156045615 (130) and 2867233980 (10982).
TEST(Random, SequenceFromTheFirstState) {
  SetRandomState(1u);
  EXPECT_EQ(Random(), 346);
  EXPECT_EQ(Random(), 130);
  EXPECT_EQ(Random(), 10982);
  EXPECT_EQ(RandomState(), 2867233980u);
}

// Whole teams drawn from known generator states, the draws taken in the
// order of the rules. Worked for the first case's first player (a batsman):
// R(5) gives 2 and 3, so batting is 9 - 2 + 3 = 10, stored as (14 - 10) *
// 14 + 60 - R(1) = 116, with the average 35.0 = 350 tenths = 94 + 1 * 256.
struct DrawCase {
  int player, level, strictness;
  uint32_t state;
  Team16 drawn;
};

const DrawCase kDrawCases[] = {
    {40, 9, 5, 12345u,
     {{
        {116, 94, 1, 31, 162, 3, 94, 142, 3},
        {88, 164, 1, 57, 22, 3, 88, 133, 2},
        {143, 24, 1, 29, 162, 3, 94, 123, 2},
        {128, 59, 1, 28, 162, 3, 90, 147, 3},
        {101, 129, 1, 43, 92, 3, 89, 141, 2},
        {129, 59, 1, 56, 22, 3, 87, 153, 3},
        {144, 24, 1, 67, 208, 2, 90, 155, 3},
        {157, 245, 0, 76, 138, 2, 92, 140, 2},
        {192, 140, 0, 154, 230, 0, 90, 138, 2},
        {207, 105, 0, 117, 184, 1, 85, 175, 4},
        {178, 175, 0, 144, 44, 1, 84, 148, 3},
        {236, 35, 0, 100, 254, 1, 75, 142, 3},
        {230, 35, 0, 92, 68, 2, 86, 108, 1},
        {241, 35, 0, 119, 184, 1, 88, 100, 1},
        {233, 35, 0, 106, 254, 1, 78, 122, 2},
        {208, 105, 0, 101, 254, 1, 87, 101, 1},
     }}},
    {1, 14, 15, 1u,
     {{
        {60, 234, 1, 31, 162, 3, 100, 187, 4},
        {88, 164, 1, 56, 22, 3, 99, 194, 4},
        {73, 199, 1, 43, 92, 3, 81, 191, 4},
        {59, 234, 1, 30, 162, 3, 84, 187, 4},
        {156, 245, 0, 41, 92, 3, 96, 190, 4},
        {60, 234, 1, 29, 162, 3, 99, 109, 1},
        {59, 234, 1, 64, 208, 2, 90, 191, 4},
        {58, 234, 1, 161, 230, 0, 98, 116, 2},
        {139, 24, 1, 200, 20, 0, 78, 193, 4},
        {171, 210, 0, 192, 20, 0, 100, 164, 3},
        {183, 175, 0, 173, 160, 0, 94, 188, 4},
        {235, 35, 0, 89, 68, 2, 96, 195, 4},
        {236, 35, 0, 99, 254, 1, 74, 78, 0},
        {239, 35, 0, 187, 20, 0, 74, 153, 3},
        {231, 35, 0, 142, 44, 1, 76, 152, 3},
        {241, 35, 0, 30, 162, 3, 85, 142, 3},
     }}},
    {128, 1, 15, 0xDEADBEEFu,
     {{
        {130, 59, 1, 31, 162, 3, 84, 87, 0},
        {172, 210, 0, 30, 162, 3, 73, 73, 0},
        {240, 35, 0, 68, 208, 2, 81, 73, 0},
        {212, 105, 0, 56, 22, 3, 75, 71, 0},
        {214, 105, 0, 42, 92, 3, 97, 78, 0},
        {240, 35, 0, 56, 22, 3, 97, 70, 0},
        {214, 105, 0, 57, 22, 3, 87, 80, 0},
        {237, 35, 0, 27, 162, 3, 74, 151, 3},
        {194, 140, 0, 29, 162, 3, 87, 76, 0},
        {237, 35, 0, 42, 92, 3, 74, 90, 1},
        {233, 35, 0, 27, 162, 3, 86, 167, 3},
        {240, 35, 0, 27, 162, 3, 73, 76, 0},
        {232, 35, 0, 26, 162, 3, 73, 76, 0},
        {233, 35, 0, 28, 162, 3, 85, 77, 0},
        {232, 35, 0, 30, 162, 3, 73, 73, 0},
        {228, 35, 0, 28, 162, 3, 74, 78, 0},
     }}},
    {70, 7, 1, 77u,
     {{
        {158, 245, 0, 57, 22, 3, 86, 129, 2},
        {158, 245, 0, 69, 208, 2, 86, 126, 2},
        {158, 245, 0, 68, 208, 2, 86, 128, 2},
        {156, 245, 0, 54, 22, 3, 85, 131, 2},
        {158, 245, 0, 30, 162, 3, 85, 124, 2},
        {154, 245, 0, 29, 162, 3, 86, 125, 2},
        {156, 245, 0, 70, 208, 2, 86, 127, 2},
        {157, 245, 0, 64, 208, 2, 86, 127, 2},
        {172, 210, 0, 103, 254, 1, 85, 124, 2},
        {168, 210, 0, 106, 254, 1, 86, 125, 2},
        {168, 210, 0, 109, 254, 1, 85, 126, 2},
        {208, 105, 0, 108, 254, 1, 85, 127, 2},
        {207, 105, 0, 103, 254, 1, 86, 128, 2},
        {213, 105, 0, 106, 254, 1, 86, 128, 2},
        {211, 105, 0, 109, 254, 1, 85, 125, 2},
        {211, 105, 0, 108, 254, 1, 86, 129, 2},
     }}},
};

TEST(Randomiser, DrawsTheWholeTeamInTheWrittenOrder) {
  for (const DrawCase& c : kDrawCases) {
    SCOPED_TRACE(c.player);
    EditorBench b;
    std::vector<uint8_t> want = ExpectedFile(b, TeamSlotOf(c.player).team, c.drawn);
    SetRandomState(c.state);
    b.Run(c.player, " " + std::to_string(c.level) + "\r" + std::to_string(c.strictness) + "\rq");
    ExpectSameBytes(b.dir.bytes(), want);
    EXPECT_EQ(b.session.player, c.player);
  }
}

// A run cut short between sixteen separate writes would leave half a team
// new: the team goes to the file in one change.
TEST(Randomiser, WritesTheWholeTeamInOneChange) {
  const DrawCase& c = kDrawCases[0];
  EditorBench b;
  std::vector<uint8_t> want = ExpectedFile(b, 3, c.drawn);
  SetRandomState(c.state);
  std::optional<int> closes = WrittenCloses(b.dir.game(), [&] { b.Run(c.player, " 9\r5\rq"); });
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
  for (int pos = 1; pos <= kSlots; ++pos) {
    SCOPED_TRACE(pos);
    PlayerRecord p = b.Record(PlayerNumber(2, pos));
    // Positions 12-16 lose 3 from batting; the average is 3.5 a step.
    const int bat = pos <= 11 ? 10 : 7;
    EXPECT_EQ(AverageTenths(p.bat_average_low, p.bat_average_high), pos <= 11 ? 350u : 245u);
    EXPECT_EQ(BatShown(p.bat_skill).whole, bat);
    unsigned bowl_avg = AverageTenths(p.bowl_average_low, p.bowl_average_high);
    if (pos <= 7) {
      // A batsman's bowling is R(5) limited to 1..4: 93.0 down to 72.0.
      EXPECT_GE(bowl_avg, 720u);
      EXPECT_LE(bowl_avg, 930u);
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
  const DrawCase& c = kDrawCases[0];
  EditorBench a;
  std::vector<uint8_t> want = ExpectedFile(a, 3, c.drawn);
  SetRandomState(c.state);
  a.Run(c.player, " 15\r0\r-\rab\r9\r16\r-1\r5\rq");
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
  ReadPlayerInto(b.session, 1);  // finds the table first, as the editor has
  con::screen() = con::Screen{};  // the box alone, whatever finding it drew
  b.script.keys("5\r3\r");
  RandomiseTeam(b.session);
  // The box on rows 2 to 10, its title red; the answers typed; row 9
  // ending with team position 16's name, black on light grey.
  EXPECT_TRUE(ScreenIs("randomiser_box"));
}

}  // namespace
