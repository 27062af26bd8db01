// The skill and average dialogs: their boxes and where they take the entry.
// What each entry stores is checked through the editor's keys
// (player_editor_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "editor_fixture.h"
#include "gamedata/storage.h"
#include "screens/screens.h"
#include "support/golden_screen.h"

namespace {

struct Where {
  int x, y, shape;
};

// Opens a dialog on player 1 and leaves it empty; returns where the
// cursor stood, and its shape, when the entry began.
template <typename Open>
Where OpenEmpty(EditorBench& b, Open open) {
  Where w{};
  b.session.player = 1;
  ReadPlayerInto(b.session, 1);
  con::screen() = con::Screen{};  // the box alone, whatever finding the table drew
  b.script.before[b.script.reads()] = [&w] {
    w = {con::screen().x, con::screen().y, con::screen().cursor_shape};
  };
  b.script.keys("\r");
  open(b.session);
  EXPECT_EQ(con::screen().cursor_shape, 0);
  return w;
}

// The old value in red, the entry place white on black; the cursor shown
// where the entry begins.
TEST(SkillDialog, SmallBoxForBattingAndBowling) {
  EditorBench b;
  b.SetAttrs(1, {{3, 151}, {7, 31}});  // 7.5 and 1.0
  for (auto [kind, golden] : {std::pair{SkillKind::Bat, "skill_dialog_batting"},
                              std::pair{SkillKind::Bowl, "skill_dialog_bowling"}}) {
    Where w = OpenEmpty(b, [kind = kind](Session& s) { EnterSkill(s, kind); });
    EXPECT_EQ(w.x, 25);
    EXPECT_EQ(w.y, 15);
    EXPECT_EQ(w.shape, 2);
    EXPECT_TRUE(ScreenIs(golden));
  }
}

// Fielding and running have a note in red and white about what they take.
TEST(SkillDialog, WideBoxesWithTheirNotes) {
  EditorBench b;
  b.SetAttrs(1, {{11, 98}, {15, 195}});  // 13.5 and 14.8

  Where w = OpenEmpty(b, [](Session& s) { EnterSkill(s, SkillKind::Field); });
  EXPECT_EQ(w.x, 26);
  EXPECT_EQ(w.y, 18);
  EXPECT_TRUE(ScreenIs("skill_dialog_fielding"));

  w = OpenEmpty(b, [](Session& s) { EnterSkill(s, SkillKind::Run); });
  EXPECT_EQ(w.x, 25);
  EXPECT_EQ(w.y, 18);
  EXPECT_TRUE(ScreenIs("skill_dialog_running"));
}

TEST(AverageDialog, BoxAndInputPlace) {
  EditorBench b;
  b.SetAttrs(1, {{5, 196}, {6, 1}, {9, 7}, {10, 0}});  // 45.2 and 0.7
  for (auto [kind, golden] : {std::pair{AverageKind::Bat, "average_dialog_batting"},
                              std::pair{AverageKind::Bowl, "average_dialog_bowling"}}) {
    Where w = OpenEmpty(b, [kind = kind](Session& s) { EnterAverage(s, kind); });
    EXPECT_EQ(w.x, 27);
    EXPECT_EQ(w.y, 15);
    EXPECT_EQ(w.shape, 2);
    EXPECT_TRUE(ScreenIs(golden));
  }
}

// A high byte of 128 or more is a large average, not a negative one.
TEST(AverageDialog, OldAverageAboveSigned16BitShowsItsTrueValue) {
  EditorBench b;
  b.SetAttrs(1, {{5, 255}, {6, 255}});
  OpenEmpty(b, [](Session& s) { EnterAverage(s, AverageKind::Bat); });
  EXPECT_EQ(b.screen.text(13, 27, 32), "6553.5");
}

}  // namespace
