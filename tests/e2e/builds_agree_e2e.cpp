// The Windows build under wine against the native build: the same keys give
// the same screens, cell for cell, and the same bytes in the game file and
// the team file. Only where there are two builds to compare.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/steps.h"
#include "support/gamedir.h"

namespace {

bool Has(const Pty& t, int y, const std::string& s) { return t.row(y).find(s) != std::string::npos; }

// Rows from..to, columns 1..cols, as the user sees them: the text, then
// each cell's colours, as a golden screen reads them (blank cells by their
// background only).
std::string Shown(const Pty& t, int from, int to, int cols = 80) {
  const GoldenRows shown = ScreenRows(t);
  std::string out;
  for (int y = from; y <= to; ++y) {
    const size_t i = size_t(y - 1);
    std::string colours;
    for (size_t x = 0; x < size_t(cols); ++x) colours += std::string{shown.fg[i][x], shown.bg[i][x]};
    const std::string& row = shown.text[i];
    out += std::to_string(y) + ": " + (cols < 80 ? row.substr(0, size_t(cols)) : row) + "\n    " + colours + "\n";
  }
  return out;
}

// The cursor's place and whether it shows.
std::string CursorAt(const Pty& t) {
  VTermPos p = t.cursor();
  return "cursor " + std::to_string(p.row) + "," + std::to_string(p.col) + (t.cursor_visible() ? " shown" : " hidden");
}

struct Session {
  std::vector<std::string> screens;  // in the order the script takes them
  std::vector<uint8_t> game, team_file;
  int status = -1;
};

// Into the browser, team 1: a move and a skill edit, a team saved and loaded
// into team 2, the comparison screen, and the farewell. The rows that
// change while the program waits (the browser's hint line, the editor's
// clock and spinner) are left out of the screens.
Session Script(const std::string& program) {
  Session r;
  ScopedDir d(MakeGameDir("agree"));
  Pty t(d.path, {}, program);
  auto check = [&](bool ok, const char* what) {
    if (!ok) ADD_FAILURE() << program << ": " << what << "\n" << t.screen();
    return ok;
  };
  auto browsing = [&](const std::string& team) { return t.wait_for([&] { return Browsing(t, team); }); };
  auto file_menu = [&] {
    t.send("!");
    return t.wait_for([&] { return FileMenuOpen(t); });
  };
  // The steps' own failures are fatal ones.
  auto step = [&](const std::function<void()>& f) {
    f();
    return !testing::Test::HasFatalFailure();
  };

  if (!check(t.wait_for([&] { return Has(t, 4, "EDITOR"); }), "title")) return r;
  t.chr(' ');
  if (!check(browsing("Wombat Downs"), "browser")) return r;
  // The seven players' rows, to know when a team 2 that holds team 1 is
  // drawn whole: wine's console may pass a frame on in pieces.
  auto player_rows = [&] {
    std::string rows;
    for (int y = 17; y <= 23; ++y) rows += t.row(y) + "\n";
    return rows;
  };
  r.screens.push_back(CursorAt(t).substr(CursorAt(t).rfind(' ')));  // where a hidden cursor stands does not matter
  t.key(VTERM_KEY_DOWN);
  t.key(VTERM_KEY_DOWN);
  // The bar moved, and the window and the hint line drawn down to the last
  // row, since a frame may arrive in pieces.
  if (!check(t.wait_for([&] { return t.bg(2, 19) != t.bg(2, 17) && t.bg(2, 23) == 6 && Has(t, 24, "to Quit"); }),
             "selection bar moved"))
    return r;
  r.screens.push_back(Shown(t, 1, 24));

  t.key(VTERM_KEY_ENTER);
  if (!check(t.wait_text("Team #01, Player #03", 9), "editor")) return r;
  t.chr('g');
  if (!check(t.wait_text("New batting skill : ", 15), "skill dialog")) return r;
  t.text("7");
  if (!check(t.wait_text("New batting skill : 7", 15), "typed")) return r;
  r.screens.push_back(CursorAt(t));
  t.text(".5");
  t.key(VTERM_KEY_ENTER);
  if (!check(t.wait_text("Batting skill   :  7.5 / 14.9", 14), "skill changed")) return r;
  // Row 15 ends in the clock.
  r.screens.push_back(Shown(t, 3, 14) + Shown(t, 15, 15, 60) + Shown(t, 16, 23));
  t.key(VTERM_KEY_ESCAPE);
  if (!check(browsing("Wombat Downs"), "back in the browser")) return r;
  // Team 1 as it is saved below: position 3's batting skill now 7.5, and
  // the window drawn down to its last row.
  if (!check(t.wait_for([&] { return t.row(19).substr(22, 2) == " 7" && t.bg(2, 23) == 6; }), "team 1 drawn"))
    return r;
  const std::string team1_rows = player_rows();

  if (!check(file_menu(), "file menu")) return r;
  r.screens.push_back(Shown(t, 1, FindItem(t, "Quit").row));
  if (!step([&] { ChooseItem(t, "Save..."); })) return r;
  if (!check(t.wait_text("Old filename: Wombat D", 13), "save dialog")) return r;
  if (!step([&] { TypeInto(t, "New filename", "agree"); })) return r;
  if (!check(SaysSuccess(t, 17), "saved")) return r;
  r.screens.push_back(Shown(t, 1, 24));
  t.chr('x');
  if (!check(browsing("Wombat Downs"), "browser after saving")) return r;

  t.key(VTERM_KEY_RIGHT);
  if (!check(browsing("Amberland"), "team 2")) return r;
  if (!check(file_menu(), "file menu again")) return r;
  if (!step([&] { ChooseItem(t, "Open..."); })) return r;
  if (!check(t.wait_text("Filename:", 15), "open dialog")) return r;
  if (!step([&] { TypeInto(t, "Filename:", "AGREE"); })) return r;
  if (!check(SaysSuccess(t, 20), "loaded")) return r;
  r.screens.push_back(Shown(t, 1, 24));
  t.chr('x');
  if (!check(browsing("Wombat Downs") && t.wait_for([&] { return player_rows() == team1_rows; }),
             "team 2 holds team 1"))
    return r;
  r.screens.push_back(Shown(t, 1, 24));

  if (!check(file_menu(), "file menu, third time")) return r;
  if (!step([&] { ChooseItem(t, "Statistics"); })) return r;
  if (!check(t.wait_text("Press any key to return to main menu:", 24), "comparison")) return r;
  r.screens.push_back(Shown(t, 1, 25));
  t.chr('x');
  if (!check(browsing("Wombat Downs"), "browser after the comparison")) return r;

  t.key(VTERM_KEY_ESCAPE);
  // Wine's console may draw the last lines only after the program has gone.
  check(t.wait_text("Thank you for using ovsedit."), "farewell");
  r.status = t.wait_exit();
  // The farewell stands where the console's cursor stood before the program.
  int last = 25;
  while (last > 4 && !Has(t, last, "Thank you for using ovsedit.")) --last;
  r.screens.push_back(Shown(t, last - 3, last));
  r.game = ReadFileBytes(d.path + "/ovalstr.exe");
  r.team_file = ReadFileBytes(d.path + "/agree.OVS");
  return r;
}

TEST(BuildsAgreeE2e, SameKeysSameScreensSameBytes) {
  if (!kUnderWine) GTEST_SKIP() << "one build only: the Windows build is compared under wine";
  Session native = Script(OVSEDIT_NATIVE_BIN);
  ASSERT_EQ(native.status, 0);
  Session windows = Script(OVSEDIT_BIN);
  ASSERT_EQ(windows.status, 0);
  ASSERT_EQ(windows.screens.size(), native.screens.size());
  for (size_t i = 0; i < native.screens.size(); ++i) EXPECT_EQ(windows.screens[i], native.screens[i]) << "screen " << i;
  EXPECT_FALSE(native.team_file.empty());
  EXPECT_TRUE(windows.team_file == native.team_file);
  ASSERT_EQ(windows.game.size(), native.game.size());
  EXPECT_TRUE(windows.game == native.game);
}

}  // namespace
