// The player editor in a terminal: opened from the browser, a skill changed
// through its dialog, the handedness toggled, the help screen and back, and
// both changes found in the game file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/steps.h"
#include "gamegen.h"
#include "support/gamedir.h"

namespace {

constexpr int kTable = 441237;  // the generator's default table offset

bool Has(const Pty& t, int y, const std::string& s) {
  return t.row(y).find(s) != std::string::npos;
}

TEST(PlayerEditorE2e, SkillDialogToggleHelpAndBackToTheBrowser) {
  ScopedDir d(MakeGameDir("editor"));
  const std::vector<uint8_t> original = MakeGame();
  const int old_flags = original[kTable + 21];
  Pty t(d.path);

  ASSERT_NO_FATAL_FAILURE(OpenPlayerEditor(t));
  // The frame may come in more than one read.
  EXPECT_TRUE(t.wait_text("     Ovalstar     ", 17)) << t.screen();
  EXPECT_EQ(t.row(17).substr(62, 18), "     Ovalstar     ");
  EXPECT_EQ(t.bg(63, 17), 3);
  EXPECT_EQ(t.bg(63, 14), 1);
  EXPECT_EQ(t.fg(1, 1), 5);
  EXPECT_TRUE(ShowsGolden(t, "e2e_player_editor", {14, 15}));  // the date and the clock

  t.chr('g');
  ASSERT_TRUE(t.wait_text("New batting skill : ", 15)) << t.screen();
  ASSERT_NO_FATAL_FAILURE(TypeInto(t, "New batting skill : ", "7.5"));
  ASSERT_TRUE(t.wait_text("Batting skill   :  7.5 / 14.9", 14)) << t.screen();

  const char* flipped = old_flags & 8 ? "[A] Right handed" : "[A] Left handed";
  t.chr('a');
  ASSERT_TRUE(t.wait_text(flipped, 5)) << t.screen();

  t.key(VTermKey(VTERM_KEY_FUNCTION(1)));
  ASSERT_TRUE(t.wait_text("Press any key to return to the editor", 24)) << t.screen();
  EXPECT_TRUE(Has(t, 4, "Left Arrow  ,  - Previous player in this team"));
  t.chr('x');
  ASSERT_TRUE(t.wait_text("Enter selection", 25)) << t.screen();
  EXPECT_TRUE(Has(t, 9, "Team #01, Player #01"));

  t.key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(t.wait_text("Statistics for Wombat Downs", 2)) << t.screen();

  std::vector<uint8_t> game = ReadFileBytes(d.path + "/ovalstr.exe");
  ASSERT_EQ(game.size(), original.size());
  EXPECT_EQ(game[kTable + 2], 151);               // bat_skill: 7.5
  EXPECT_EQ(game[kTable + 21], old_flags ^ 8);    // flags: bit 3 flipped
  for (size_t i = 0; i < game.size(); ++i) {
    if (i == size_t(kTable + 2) || i == size_t(kTable + 21)) continue;
    ASSERT_EQ(game[i], original[i]) << "byte " << i << " changed";
  }

  ASSERT_NO_FATAL_FAILURE(Quit(t));
}

// The undo and redo keys in a terminal: the toggle taken back and put back,
// each with its note, and the game file as each left it, also after the
// editor was closed and started again.
TEST(PlayerEditorE2e, UndoAndRedoKeysWithTheirNote) {
  ScopedDir d(MakeGameDir("undo"));
  const std::vector<uint8_t> original = MakeGame();
  const std::string game = d.path + "/ovalstr.exe";
  const int old_flags = original[kTable + 21];
  {
    Pty t(d.path);
    ASSERT_NO_FATAL_FAILURE(OpenPlayerEditor(t));
    t.chr('a');
    ASSERT_TRUE(t.wait_text(old_flags & 8 ? "[A] Right handed" : "[A] Left handed", 5)) << t.screen();
    t.chr('u');
    ASSERT_TRUE(t.wait_text("Undone: player editor", 25)) << t.screen();
    EXPECT_TRUE(Has(t, 5, old_flags & 8 ? "[A] Left handed" : "[A] Right handed")) << t.screen();
    EXPECT_EQ(ReadFileBytes(game), original);
    t.chr('y');
    ASSERT_TRUE(t.wait_text("Redone: player editor", 25)) << t.screen();
    EXPECT_EQ(ReadFileBytes(game)[kTable + 21], old_flags ^ 8);
    t.key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t.wait_text("Statistics for", 2)) << t.screen();
    ASSERT_NO_FATAL_FAILURE(Quit(t));
  }
  // A new run takes the change back from the browser.
  Pty t(d.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t));
  ASSERT_TRUE(t.wait_text("Statistics for Wombat Downs", 2)) << t.screen();
  t.chr('u');
  ASSERT_TRUE(t.wait_text("Undone: player editor", 25)) << t.screen();
  EXPECT_EQ(ReadFileBytes(game), original);
  ASSERT_NO_FATAL_FAILURE(Quit(t));
}

}  // namespace
