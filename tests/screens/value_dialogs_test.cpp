// The skill and average dialogs: their boxes and where they take the entry.
// What each entry stores is checked through the editor's keys
// (edit_player_test.cpp).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "editor_fixture.h"
#include "gamedata/storage.h"
#include "screens/screens.h"

namespace {

std::string Line(int width, const char* left, const char* right) {
  return std::string(" ") + left + std::string(size_t(width - 4), '\xC4') + right + " ";
}

// Text and colours of a run of cells.
void Expect(const ScriptConsole& s, int x, int y, const std::string& text, int fg, int bg) {
  EXPECT_EQ(s.text(y, x, x + int(text.size()) - 1), text) << "row " << y << "\n" << s.dump();
  for (int c = x; c < x + int(text.size()); ++c) {
    if (s.fg(c, y) != fg || s.bg(c, y) != bg) {
      ADD_FAILURE() << "colours " << s.fg(c, y) << " on " << s.bg(c, y) << " at " << c << ","
                    << y << ", not " << fg << " on " << bg;
      return;
    }
  }
}

struct Where {
  int x, y, shape;
};

// Opens a dialog on player 1 and leaves it empty; returns where the
// cursor stood, and its shape, when the entry began.
template <typename Open>
Where OpenEmpty(EditorBench& b, Open open) {
  Where w{};
  player = 1;
  GetPlayer(1);
  b.script.before[b.script.reads()] = [&w] {
    w = {con::screen().x, con::screen().y, con::screen().cursor_shape};
  };
  b.script.keys("\r");
  open();
  EXPECT_EQ(con::screen().cursor_shape, 0);
  return w;
}

TEST(SkillDialog, SmallBoxForBattingAndBowling) {
  EditorBench b;
  b.SetAttrs(1, {{3, 151}, {7, 31}});
  const ScriptConsole& s = b.screen;
  for (auto [kind, what, old] : {std::tuple{SkillKind::Bat, "batting", " 7.5"},
                                 std::tuple{SkillKind::Bowl, "bowling", " 1.0"}}) {
    Where w = OpenEmpty(b, [kind = kind] { EnterSkill(kind); });
    EXPECT_EQ(w.x, 25);
    EXPECT_EQ(w.y, 15);
    EXPECT_EQ(w.shape, 2);
    Expect(s, 2, 12, Line(30, "\xDA", "\xBF"), 0, 7);
    Expect(s, 2, 13, std::string(" \xB3 Old ") + what + " skill : ", 0, 7);
    Expect(s, 25, 13, old, 4, 7);
    Expect(s, 29, 13, " \xB3 ", 0, 7);
    Expect(s, 2, 14, Line(30, "\xC3", "\xB4"), 0, 7);
    Expect(s, 2, 15, std::string(" \xB3 New ") + what + " skill : ", 0, 7);
    Expect(s, 25, 15, "    ", 15, 0);
    Expect(s, 29, 15, " \xB3 ", 0, 7);
    Expect(s, 2, 16, Line(30, "\xC0", "\xD9"), 0, 7);
  }
}

TEST(SkillDialog, WideBoxesWithTheirNotes) {
  EditorBench b;
  b.SetAttrs(1, {{11, 98}, {15, 195}});
  const ScriptConsole& s = b.screen;

  Where w = OpenEmpty(b, [] { EnterSkill(SkillKind::Field); });
  EXPECT_EQ(w.x, 26);
  EXPECT_EQ(w.y, 18);
  Expect(s, 2, 12, Line(48, "\xDA", "\xBF"), 0, 7);
  Expect(s, 2, 13, " \xB3 ", 0, 7);
  Expect(s, 5, 13, "NOTE: ", 4, 7);
  Expect(s, 11, 13, " Only increments of 0.5 are accepted \xB3 ", 0, 7);
  Expect(s, 2, 14, " \xB3 So 13.6 will be rounded DOWN to 13.5       \xB3 ", 0, 7);
  Expect(s, 2, 15, Line(48, "\xC3", "\xB4"), 0, 7);
  Expect(s, 2, 16, " \xB3 Old fielding skill : ", 0, 7);
  Expect(s, 26, 16, "13.5", 4, 7);
  Expect(s, 30, 16, std::string(18, ' ') + "\xB3 ", 0, 7);
  Expect(s, 2, 17, Line(48, "\xC3", "\xB4"), 0, 7);
  Expect(s, 26, 18, "    ", 15, 0);
  Expect(s, 30, 18, std::string(18, ' ') + "\xB3 ", 0, 7);
  Expect(s, 2, 19, Line(48, "\xC0", "\xD9"), 0, 7);

  w = OpenEmpty(b, [] { EnterSkill(SkillKind::Run); });
  EXPECT_EQ(w.x, 25);
  EXPECT_EQ(w.y, 18);
  Expect(s, 11, 13, " Cannot have values of xx.9!         \xB3 ", 0, 7);
  Expect(s, 2, 14, " \xB3 Example : Cannot have 1.9, 2.9, 3.9, etc   \xB3 ", 0, 7);
  Expect(s, 2, 16, " \xB3 Old running skill : ", 0, 7);
  Expect(s, 25, 16, "14.8", 4, 7);
  Expect(s, 29, 16, std::string(19, ' ') + "\xB3 ", 0, 7);
  Expect(s, 2, 18, " \xB3 New running skill : ", 0, 7);
  Expect(s, 25, 18, "    ", 15, 0);
}

TEST(AverageDialog, BoxAndInputPlace) {
  EditorBench b;
  b.SetAttrs(1, {{5, 196}, {6, 1}, {9, 7}, {10, 0}});
  const ScriptConsole& s = b.screen;
  for (auto [kind, what, old] : {std::tuple{AverageKind::Bat, "batting", " 45.2"},
                                 std::tuple{AverageKind::Bowl, "bowling", "  0.7"}}) {
    Where w = OpenEmpty(b, [kind = kind] { EnterAverage(kind); });
    EXPECT_EQ(w.x, 27);
    EXPECT_EQ(w.y, 15);
    EXPECT_EQ(w.shape, 2);
    Expect(s, 2, 12, Line(33, "\xDA", "\xBF"), 0, 7);
    Expect(s, 2, 13, std::string(" \xB3 Old ") + what + " average : ", 0, 7);
    Expect(s, 27, 13, old, 4, 7);
    Expect(s, 32, 13, " \xB3 ", 0, 7);
    Expect(s, 2, 15, std::string(" \xB3 New ") + what + " average : ", 0, 7);
    Expect(s, 27, 15, "     ", 15, 0);
    Expect(s, 32, 15, " \xB3 ", 0, 7);
    Expect(s, 2, 16, Line(33, "\xC0", "\xD9"), 0, 7);
  }
}

// A high byte of 128 or more is a large average, not a negative one.
TEST(AverageDialog, OldAverageAboveSigned16BitShowsItsTrueValue) {
  EditorBench b;
  b.SetAttrs(1, {{5, 255}, {6, 255}});
  OpenEmpty(b, [] { EnterAverage(AverageKind::Bat); });
  EXPECT_EQ(b.screen.text(13, 27, 32), "6553.5");
}

}  // namespace
