// The invented game files other tests rely on: laid out as the editor
// expects, and varied enough to show every field carried.
#include <gtest/gtest.h>

#include <cstring>

#include "gamedata/locator.h"
#include "gamedata/records.h"
#include "gamegen.h"
#include "support/seams.h"

namespace {

// The table offset is where player 1 starts and n counts from 1, so player 20 lies 19 records in.
// Nothing is bounds-checked: n must be at least 1 and its whole record must lie inside d.
PlayerRecord At(const std::vector<uint8_t>& d, int32_t table, int n) {
  PlayerRecord p{};
  UnpackRecord(d.data() + table + (n - 1) * kRecordSize, p);
  return p;
}

TEST(GameGen, DefaultGameHasTheEditionLayout) {
  std::vector<uint8_t> d = MakeGame();
  ASSERT_EQ(d.size(), 450000u);
  EXPECT_EQ(LocateTable(d.data(), d.size()), kEditionOffset);
  // Ten bytes take in the terminator of the nine letters, so the text must end exactly where the
  // table begins.
  EXPECT_EQ(std::memcmp(d.data() + kEditionOffset - 10, "Very fast", 10), 0);
  const char* names = reinterpret_cast<const char*>(d.data()) + kEditionOffset - 406;
  size_t used = 0;
  // Names are packed end to end, so each pass steps over one name and its terminator, and used
  // ends as the bytes they all take.
  for (int t = 0; t < kTeams; ++t) used += std::strlen(names + used) + 1;
  EXPECT_LE(used, size_t(kNameBlockSize));
  // Abbreviations take four bytes each, terminator included. memcmp is needed because a string
  // compare would stop at the first zero.
  EXPECT_EQ(std::memcmp(d.data() + kEditionOffset - 328, "WDN\0AMB\0", 8), 0);
  EXPECT_EQ(MakeGame(), d) << "deterministic";
}

TEST(GameGen, PlayersAreVariedAndPlausible) {
  GameSpec spec;
  std::vector<uint8_t> d = MakeGame(spec);
  // These gather over every team, as no single player has to show them all.
  bool twenty = false, high_game_bits = false, type_bits = false, high_bytes = false;
  for (int t = 1; t <= kTeams; ++t) {
    int keepers = 0, batsmen = 0, bowlers = 0, allrounders = 0, lefties = 0;
    for (int pos = 1; pos <= kSlots; ++pos) {
      PlayerRecord p = At(d, spec.table, PlayerNumber(t, pos));
      size_t len = std::strlen(p.name);
      EXPECT_GT(len, 2u);
      twenty |= len == 20;
      keepers += p.flags & 1;
      allrounders += (p.flags & 2) != 0;
      // Bit 2 outranks bit 4: flags of 6 count as an all-rounder and not as a batsman.
      bool specialist = !(p.flags & 2);
      batsmen += specialist && (p.flags & 4);
      bowlers += specialist && !(p.flags & 4);
      lefties += (p.flags & 8) != 0;
      high_game_bits |= (p.flags & 0xF0) != 0;
      type_bits |= (p.bowler_type & 0xFC) != 0;
      for (int a : {1, 2, 4, 8, 12, 14, 16, 18, 20}) high_bytes |= Attr(p, a) >= 128;
      EXPECT_LE(p.bowler_type & 3, 2);
      EXPECT_LE(p.field_position, 12);
      EXPECT_EQ(p.run_speed, RunShown(p.run_skill).whole / 3);
      EXPECT_GE(p.photo_number, 1);
      EXPECT_LE(p.photo_number, 71);
      EXPECT_GE(p.run_skill, 70);
      EXPECT_GE(p.field_skill, 73);
    }
    EXPECT_EQ(keepers, 1) << "team " << t;
    EXPECT_GT(batsmen, 0);
    EXPECT_GT(bowlers, 0);
    EXPECT_GT(allrounders, 0);
    EXPECT_GT(lefties, 0);
  }
  EXPECT_TRUE(twenty && high_game_bits && type_bits && high_bytes);
}

TEST(GameGen, SpecChangesTitlesPlayersAndPlace) {
  GameSpec spec;
  spec.table = 1000;
  spec.size = 7000;
  spec.seed = 9;
  spec.names = {"A", "B", "C", "D", "E", "F", "G", "H"};
  spec.abbrs = {"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG", "HHH"};
  std::vector<uint8_t> d = MakeGame(spec);
  ASSERT_EQ(d.size(), 7000u);
  EXPECT_EQ(LocateTable(d.data(), d.size()), 1000);
  EXPECT_EQ(std::memcmp(d.data() + 1000 - 406, "A\0B\0C\0D\0E\0F\0G\0H\0", 16), 0);
  // The eighth abbreviation starts 7 * 4 = 28 bytes in.
  EXPECT_EQ(std::memcmp(d.data() + 1000 - 328 + 28, "HHH\0", 4), 0);
  GameSpec other = spec;
  other.seed = 10;
  std::vector<uint8_t> e = MakeGame(other);
  // Both games share their titles, so comparing from the table on shows that the seed alone
  // changes the bytes there.
  EXPECT_NE(std::vector<uint8_t>(d.begin() + 1000, d.end()), std::vector<uint8_t>(e.begin() + 1000, e.end()));
}

}  // namespace
