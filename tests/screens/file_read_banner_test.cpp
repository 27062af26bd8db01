// The banner the editor shows over the first search of the game file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "console/console.h"
#include "gamedata/locator.h"
#include "screens/screens.h"
#include "support/console_fixture.h"
#include "support/gamedir.h"

namespace {

namespace fs = std::filesystem;

GameSpec Spec(int32_t table, size_t size) {
  GameSpec s;
  s.table = table;
  s.size = size;
  return s;
}

TEST(FileReadBanner, ShownOnceOverTheFirstSearch) {
  ScriptConsole sc;
  con::textbackground(1);
  con::textcolor(14);
  GameDir g(Spec(1000, 7000));
  FindTableShowingBanner();
  ASSERT_EQ(PlayerTableOffset(), 1000);
  EXPECT_EQ(sc.text(1, 1, 24), "PLEASE WAIT [FILE READ] ");
  EXPECT_EQ(sc.fg(1, 1), 0);
  EXPECT_EQ(sc.bg(1, 1), 7);
  EXPECT_EQ(sc.bg(24, 1), 1) << "cleared in the colours set before";
  EXPECT_EQ(sc.bg(80, 25), 1);
  EXPECT_EQ(con::screen().cursor_shape, 0);

  // A second call neither opens the file nor draws.
  fs::remove(g.game());
  con::clrscr();
  con::Screen before = con::screen();
  FindTableShowingBanner();
  EXPECT_EQ(PlayerTableOffset(), 1000);
  EXPECT_EQ(std::memcmp(&before.cells, &con::screen().cells, sizeof before.cells), 0);
}

}  // namespace
