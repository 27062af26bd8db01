// diff in a player's words: a moved player as one line, each slot by what
// it holds now, the game's own bytes only when asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/fields.h"
#include "gamedata/edits.h"
#include "tables_fixture.h"

namespace {

const DiffStyle kPlayerWords{true, true, false};
const DiffStyle kVerbose{true, true, true};

std::string NameOf(const GameTables& g, int n) { return FieldText(Column::Name, PlayerIn(g, n)); }

// Slot 5 to slot 1 as the browser moves it: one step at a time, so the
// players of slots 1 to 4 each go one down.
TEST(Diff, AMoveIsOneLinePerMovedPlayer) {
  GameTables before = Generated();
  GameTables after = before;
  for (int slot = 5; slot > 1; --slot) {
    PlayerRecord a = PlayerIn(after, slot - 1), b = PlayerIn(after, slot);
    SetPlayerIn(after, slot - 1, b);
    SetPlayerIn(after, slot, a);
  }
  std::vector<std::string> want = {"team 1: " + NameOf(before, 5) + " slot 5 -> 1"};
  for (int slot = 1; slot <= 4; ++slot)
    want.push_back("team 1: " + NameOf(before, slot) + " slot " + std::to_string(slot) + " -> " +
                   std::to_string(slot + 1));
  std::sort(want.begin() + 1, want.end());
  std::vector<std::string> got = DiffTables(before, after, kPlayerWords);
  ASSERT_EQ(got.size(), 5u);
  std::sort(got.begin() + 1, got.end());
  EXPECT_EQ(got, want);
  EXPECT_EQ(DiffTables(before, after, kVerbose).size(), 5u) << "a move is a move with --verbose too";
  EXPECT_GT(DiffTables(before, after).size(), 20u) << "the field by field style stays for import";
}

TEST(Diff, SlotsAreLabelledByWhatTheyHoldNowAndGameBytesOnlyWhenVerbose) {
  GameTables before = Generated();
  GameTables after = before;
  PlayerRecord p = PlayerIn(after, 3);
  const std::string old_name = NameOf(before, 3);
  SetPlayerName(p, "Q. Crabb");
  Attr(p, 20) = int16_t((Attr(p, 20) + 1) & 0xFF);  // a byte no column shows
  SetPlayerIn(after, 3, p);

  std::vector<std::string> got = DiffTables(before, after, kPlayerWords);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "team 1 slot 3 \"Q. Crabb\": name \"" + old_name + "\" -> \"Q. Crabb\"");
  got = DiffTables(before, after, kVerbose);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].rfind("team 1 slot 3 \"Q. Crabb\": byte20 ", 0), 0u) << got[1];
}

}  // namespace
