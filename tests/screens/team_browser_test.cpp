// The team browser: its screen, the statistics panel, the bar and window,
// moving players, the menus and the idle hints, on a team of known players.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "menu_places.h"
#include "gamedata/records.h"
#include "screens/screens.h"
#include "support/console_fixture.h"
#include "support/disk_failure.h"
#include "support/gamedir.h"
#include "support/golden_screen.h"

namespace {

constexpr int Up = 72, Down = 80, Left = 75, Right = 77, AltF = 33, PgDn = 81, End = 79, Del = 83, F8 = 66;

struct Known {
  const char* name;
  int bat_w, bat_t, bowl_w, bowl_t, field_w, field_t, run_w, run_t;
  unsigned bat_avg, bowl_avg;  // tenths
  int bowler_type, flags;
};

// Team 1 of the fixture. Position 3 has bowler type 3, position 5 a name of
// exactly 20 characters, stored without a NUL.
const Known kTeam[16] = {
    {"Adam Ash", 12, 5, 3, 4, 10, 5, 7, 3, 452, 305, 1, 4},
    {"Ben Birch", 11, 0, 2, 1, 9, 0, 8, 8, 380, 420, 0x82, 12},
    {"Carl Cole", 9, 9, 4, 0, 12, 5, 3, 0, 299, 501, 3, 6},
    {"Dan Dale", 14, 9, 1, 0, 14, 5, 14, 8, 655, 0, 0, 4},
    {"Bartholomew Quintrel", 8, 2, 6, 6, 7, 5, 5, 5, 280, 330, 1, 2},
    {"Eli East", 7, 7, 7, 7, 8, 0, 6, 6, 250, 290, 2, 6},
    {"Fred Fox", 10, 4, 1, 5, 13, 0, 9, 1, 360, 800, 0, 5},
    {"Gus Gray", 6, 1, 9, 9, 6, 5, 4, 4, 210, 240, 2, 2},
    {"Hal Hunt", 5, 3, 11, 2, 5, 0, 2, 2, 180, 200, 1, 10},
    {"Ian Ives", 4, 0, 12, 8, 4, 5, 10, 0, 140, 190, 0, 0},
    {"Jim Jones", 3, 6, 13, 3, 3, 0, 11, 5, 120, 180, 2, 0},
    {"Ken Kerr", 2, 2, 14, 0, 2, 5, 12, 7, 77, 150, 1, 8},
    {"Lou Lamb", 1, 0, 14, 9, 2, 0, 13, 1, 40, 160, 0, 0},
    {"Max Moss", 2, 9, 10, 1, 11, 0, 1, 0, 95, 210, 2, 0},
    {"Ned Nash", 3, 3, 12, 2, 1, 5, 1, 8, 110, 230, 1, 0},
    {"Oli Orr", 1, 8, 13, 7, 1, 0, 2, 3, 60, 170, 0, 0},
};

PlayerRecord Make(const Known& k) {
  PlayerRecord p{};
  std::strncpy(p.name, k.name, 20);
  p.bat_skill = int16_t(BatStored(k.bat_w, k.bat_t));
  p.bowl_skill = int16_t(BowlStored(k.bowl_w, k.bowl_t));
  p.field_skill = int16_t(FieldStored(k.field_w, k.field_t));
  p.run_skill = int16_t(RunStored(k.run_w, k.run_t));
  AverageStore(k.bat_avg, p.bat_average_low, p.bat_average_high);
  AverageStore(k.bowl_avg, p.bowl_average_low, p.bowl_average_high);
  p.bowler_type = int16_t(k.bowler_type);
  p.flags = int16_t(k.flags);
  p.byte1 = 0xA5;  // game data rides along
  return p;
}

std::string Rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The records of players a and b (1..128) exchanged.
std::vector<uint8_t> Swapped(std::vector<uint8_t> bytes, int32_t table, int a, int b) {
  for (int i = 0; i < kRecordSize; ++i)
    std::swap(bytes[size_t(table + (a - 1) * kRecordSize + i)],
              bytes[size_t(table + (b - 1) * kRecordSize + i)]);
  return bytes;
}

const std::string kBrowseHint0 =
    " Arrow keys browse team, '1' and '2' select range of players, Q or Esc to Quit ";
const std::string kBrowseHint1 =
    "     SPACEBAR to move a player, RETURN to edit a player, Q or Esc to Quit      ";
const std::string kMovingHint =
    "   Moving player : Arrow keys move player to new location, RETURN when done   ";

class TeamBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> bytes = dir_.bytes();
    for (int p = 0; p < kSlots; ++p) PackRecord(Make(kTeam[p]), &bytes[size_t(dir_.table() + p * kRecordSize)]);
    std::FILE* f = std::fopen(dir_.game().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    before_ = bytes;
  }

  con::ScriptBackend& s() { return screen_.script(); }
  void Keys(std::initializer_list<int> codes) {
    for (int c : codes) {
      if (c == Up || c == Down || c == Left || c == Right || c == AltF || c == PgDn || c == End || c == Del ||
          c == F8)
        s().ext(c);
      else s().key(c);
    }
  }
  // The browser on the script: the code it returned, or -1 while it still
  // waits when the script has run out.
  int Run() {
    try {
      return ::TeamBrowser(session_);
    } catch (const con::ScriptBackend::ScriptEnd&) {
      return -1;
    }
  }
  std::string Text(int y, int from = 1, int to = 80) const { return screen_.text(y, from, to); }
  int Bg(int x, int y) const { return screen_.bg(x, y); }
  int Fg(int x, int y) const { return screen_.fg(x, y); }
  std::string Name(int y) const { return Rtrim(Text(y, 2, 21)); }

  GameDir dir_{SmallSpec()};
  ScriptConsole screen_;
  std::vector<uint8_t> before_;
  Session session_;  // team 1, player 1 until a test says otherwise
};

// The first screen whole: menu bar, title, panel, column heads, the rows
// of the window (position 5's 20-character name leaves column 22 blank,
// position 3's bowler type 3 shows "Slow ", the bar green on row 17, the
// rest brown, the window ending at row 23) and the hint line.
TEST_F(TeamBrowser, FirstScreen) {
  ASSERT_EQ(Run(), -1);
  EXPECT_TRUE(ScreenIs("team_browser"));
  EXPECT_EQ(con::screen().cursor_shape, 0);
}

struct PanelCase {
  const char* what;
  std::vector<int> keys;
  int selected;
  int bat[4], bowl[4], field[2], run[2];  // totals and means
};

class Panel : public TeamBrowser, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(Panel, TotalsAndMeans) {
  const PanelCase& c = GetParam();
  for (int k : c.keys) Keys({k});
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(Rtrim(Text(3)), "Players Selected: " + std::to_string(c.selected));
  auto line = [](const char* branch, const char* label, int v) {
    return std::string(branch) + label + " : " + std::to_string(v);
  };
  const char* bar = "  \xB3       ";
  const char* open = "          ";
  auto both = [&](std::string l, std::string r) { l.resize(39, ' '); return Rtrim(l + r); };
  const std::string tee = "\xC3\xC4\xC4\xC4 total", end = "\xC0\xC4\xC4\xC4 mean ";
  std::vector<std::string> rows = {
      both("Batting", "Bowling"),
      both("  \xC3\xC4\xC4\xC4\xC4 skill", "  \xC3\xC4\xC4\xC4\xC4 skill"),
      both(line(bar, tee.c_str(), c.bat[0]), line(bar, tee.c_str(), c.bowl[0])),
      both(line(bar, end.c_str(), c.bat[1]), line(bar, end.c_str(), c.bowl[1])),
      both("  \xC0\xC4\xC4\xC4\xC4 average", "  \xC0\xC4\xC4\xC4\xC4 average"),
      both(line(open, tee.c_str(), c.bat[2]), line(open, tee.c_str(), c.bowl[2])),
      both(line(open, end.c_str(), c.bat[3]), line(open, end.c_str(), c.bowl[3])),
      both("Fielding", "Running"),
      both("  \xC0\xC4\xC4\xC4\xC4 skill", "  \xC0\xC4\xC4\xC4\xC4 skill"),
      both(line(open, tee.c_str(), c.field[0]), line(open, tee.c_str(), c.run[0])),
      both(line(open, end.c_str(), c.field[1]), line(open, end.c_str(), c.run[1])),
  };
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Rtrim(Text(4 + i)), rows[size_t(i)]) << "row " << 4 + i;
  EXPECT_EQ(Fg(1, 6), 12);
  EXPECT_EQ(Fg(40, 6), 9);
  EXPECT_EQ(Fg(1, 13), 10);
  EXPECT_EQ(Fg(40, 13), 11);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, Panel,
    ::testing::Values(
        PanelCase{"Default", {}, 16, {104, 6, 370, 23}, {138, 8, 437, 27}, {112, 7}, {114, 7}},
        // "2" on position 3, then "1" on position 10: the bounds are put in order.
        PanelCase{"Reversed",
                  {Down, Down, '2', Down, Down, Down, Down, Down, Down, Down, '1'},
                  8, {66, 8, 237, 29}, {54, 6, 255, 31}, {71, 8}, {55, 6}},
        PanelCase{"OnePlayer", {Down, Down, Down, '1', '2'}, 1, {14, 14, 65, 65}, {1, 1, 0, 0},
                  {14, 14}, {14, 14}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TeamBrowser, SelectedRangeIsShownInYellow) {
  Keys({Down, Down, '2', Down, Down, Down, Down, Down, Down, Down, '1', Up});
  ASSERT_EQ(Run(), -1);
  // Window 4..10 with the bar on 9; the range 3..10.
  EXPECT_EQ(Name(17), "Dan Dale");
  EXPECT_EQ(Bg(2, 17), 6);
  EXPECT_EQ(Bg(2, 22), 2);
  EXPECT_EQ(Bg(2, 23), 6);
}

// Names are code page 437 text: their control bytes are glyphs in the
// cells, not cursor moves that would push the row apart or scroll.
TEST_F(TeamBrowser, ControlBytesInNamesShowAsGlyphs) {
  std::vector<uint8_t> bytes = dir_.bytes();
  const char name[] = "Ann\r\n\a\bX";
  std::memcpy(&bytes[size_t(dir_.table() + 22)], name, sizeof name);
  std::memcpy(&bytes[size_t(dir_.table() - 406)], "\r\n\a\b", 4);  // team 1's name
  std::FILE* f = std::fopen(dir_.game().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(Text(2, 1, 19), std::string("Statistics for \r\n\a\b"));
  EXPECT_EQ(Text(3, 1, 16), "Players Selected");
  EXPECT_EQ(Text(17, 1, 26), std::string(" Ann\r\n\a\bX") + std::string(13, ' ') + "12  ");
  EXPECT_EQ(Name(18), "Ben Birch");
  EXPECT_EQ(s().beeps(), "");
}

TEST_F(TeamBrowser, WindowFollowsTheBar) {
  for (int i = 0; i < 7; ++i) Keys({Down});
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(Name(17), "Ben Birch");
  EXPECT_EQ(Name(23), "Gus Gray");
  EXPECT_EQ(Bg(2, 23), 2);

  for (int i = 0; i < 6; ++i) Keys({Up});
  ASSERT_EQ(Run(), -1);  // a new run starts at position 1 again
  EXPECT_EQ(Name(17), "Adam Ash");
  EXPECT_EQ(Bg(2, 17), 2);

  for (int i = 0; i < 7; ++i) Keys({Down});
  for (int i = 0; i < 6; ++i) Keys({Up});
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(Name(17), "Ben Birch") << "the window moves only when the bar leaves it";
  EXPECT_EQ(Bg(2, 17), 2);
  Keys({Up});
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(Name(17), "Adam Ash");
}

TEST_F(TeamBrowser, UpAtTheTopChangesNothingAlsoWhileMoving) {
  Keys({' ', Up, 27});
  EXPECT_EQ(Run(), 27);
  EXPECT_EQ(session_.player, 1);
  EXPECT_EQ(dir_.bytes(), before_);
}

TEST_F(TeamBrowser, DownAtTheBottomChangesNothingAlsoWhileMoving) {
  Keys({' '});
  for (int i = 0; i < kSlots; ++i) Keys({Down});
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(Name(23), "Adam Ash");
  EXPECT_EQ(Name(22), "Oli Orr");
  EXPECT_EQ(Bg(2, 23), 3) << "the bar is cyan in move mode";
  EXPECT_EQ(Text(24, 1, 78), kMovingHint);

  Keys({' '});
  for (int i = 0; i < kSlots; ++i) Keys({Down});
  Keys({27});
  EXPECT_EQ(Run(), 27);
  EXPECT_EQ(session_.player, 16);
  // Position 1's player travelled to 16; the others moved up one place.
  std::vector<uint8_t> expected = before_;
  for (int p = 1; p < 16; ++p) expected = Swapped(expected, dir_.table(), p, p + 1);
  EXPECT_EQ(dir_.bytes(), expected);
}

TEST_F(TeamBrowser, LeftAndRightWrapAroundTheTeams) {
  struct Case { int start; std::vector<int> keys; int end; const char* title; };
  const Case cases[] = {
      {1, {Left}, 8, "Statistics for Korrin"},
      {1, {'K'}, 8, "Statistics for Korrin"},  // the scan code of Left
      {8, {Right}, 1, "Statistics for Wombat Downs"},
      {3, {Right, Right, Left}, 4, "Statistics for Quoll Bay"},
  };
  for (const Case& c : cases) {
    session_.team = c.start;
    for (int k : c.keys) Keys({k});
    ASSERT_EQ(Run(), -1);
    EXPECT_EQ(session_.team, c.end);
    EXPECT_EQ(Rtrim(Text(2)), c.title);
  }
}

TEST_F(TeamBrowser, MoveThenEscapeWritesTheNewOrder) {
  Keys({' ', Down, 27});
  EXPECT_EQ(Run(), 27);
  EXPECT_EQ(session_.player, 2);
  EXPECT_EQ(dir_.bytes(), Swapped(before_, dir_.table(), 1, 2));
}

TEST_F(TeamBrowser, MoveThenReturnWritesAndEditsTheMovedPlayer) {
  Keys({' ', Down, Down, Up, 13});
  EXPECT_EQ(Run(), 13);
  EXPECT_EQ(session_.player, 2);
  EXPECT_EQ(dir_.bytes(), Swapped(before_, dir_.table(), 1, 2));

  session_.team = 3;
  Keys({Down, Down, 13});
  EXPECT_EQ(Run(), 13);
  EXPECT_EQ(session_.player, 35);
}

// Another team or a menu reads the team again: the moves made are written
// first, as when the browser is left, and stay when it is left after.
TEST_F(TeamBrowser, MovesAreKeptAcrossATeamChangeAndAMenu) {
  const std::vector<std::vector<int>> cases = {
      {' ', Down, Left, Right, 27},
      {' ', Down, '!', 27, 27},
      {' ', Down, '#', 27, 27},
  };
  for (const auto& keys : cases) {
    std::vector<uint8_t> start = dir_.bytes();
    for (int k : keys) Keys({k});
    EXPECT_EQ(Run(), 27);
    EXPECT_EQ(dir_.bytes(), Swapped(start, dir_.table(), 1, 2));
  }
  std::vector<uint8_t> start = dir_.bytes();
  Keys({' ', Down, Left, Right});
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(dir_.bytes(), Swapped(start, dir_.table(), 1, 2)) << "written without leaving";
  EXPECT_EQ(Bg(2, 18), 3) << "move mode stays on across team changes";
  EXPECT_EQ(Text(24, 1, 78), kMovingHint);
}

TEST_F(TeamBrowser, WaysToEnd) {
  struct Case { const char* what; std::vector<int> keys; int code; };
  const Case cases[] = {
      {"Escape", {27}, 27},
      {"q", {'q'}, 27},
      {"Q", {'Q'}, 27},
      {"Page Down acts as Q", {PgDn}, 27},
      {"Q in the Help menu", {'#', 'q'}, 27},
      {"File/Quit by its letter", {'!', 'q'}, 27},
      {"File/Quit by the highlight", {AltF, Up, 13}, 27},
      {"Return", {13}, 13},
      {"Escape after a menu was closed", {'#', 27, 27}, 27},
  };
  for (const Case& c : cases) {
    for (int k : c.keys) Keys({k});
    EXPECT_EQ(Run(), c.code) << c.what;
    EXPECT_EQ(s().pending(), 0u) << c.what;
    EXPECT_EQ(dir_.bytes(), before_) << c.what;
  }
}

TEST_F(TeamBrowser, EscapeWithAMenuOpenOnlyClosesIt) {
  for (int opener : {'!', '#'}) {
    Keys({opener, 27});
    ASSERT_EQ(Run(), -1);
    for (int x = 2; x <= 14; ++x) ASSERT_EQ(Bg(x, 1), 7) << x;
    EXPECT_EQ(Rtrim(Text(2)), "Statistics for Wombat Downs");
    EXPECT_EQ(Rtrim(Text(3)), "Players Selected: 16");
  }
}

TEST_F(TeamBrowser, SpaceOneAndTwoDoNothingInAMenu) {
  Keys({Down, Down, '!', '1', ' ', '#', '2', 27});
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(Rtrim(Text(3)), "Players Selected: 16");
  EXPECT_EQ(Bg(2, 19), 2) << "not in move mode";
  EXPECT_EQ(Text(24, 1, 79), kBrowseHint0);
}

// Letters that the state does not accept leave the screen as it was.
TEST_F(TeamBrowser, HotLettersOfOtherMenusAreIgnored) {
  // A blank's text colour does not show.
  auto snapshot = [&] {
    std::vector<con::Cell> cells;
    for (int y = 1; y <= 25; ++y) {
      for (int x = 1; x <= 80; ++x) {
        con::Cell c = screen_.cell(x, y);
        if (c.ch == ' ') c.fg = 0;
        cells.push_back(c);
      }
    }
    return cells;
  };
  struct Case { std::vector<int> open; std::vector<int> ignored; };
  const Case cases[] = {
      {{}, {'O', 'S', 'T', 'A', 'o', 's', 't', 'a', 0, 'x'}},
      {{'#'}, {'O', 'S', 'T', 'o', 's', 't'}},
      {{'!'}, {'A', 'a'}},
  };
  // A pass redraws and so shows the screen again; a dropped key must not.
  auto presents = [&] {
    const int before = s().presents();
    EXPECT_EQ(Run(), -1);
    return s().presents() - before;
  };
  for (const Case& c : cases) {
    for (int k : c.open) Keys({k});
    const int shown = presents();
    auto expected = snapshot();
    for (int k : c.open) Keys({k});
    for (int k : c.ignored) Keys({k});
    EXPECT_EQ(presents(), shown) << "a dropped key makes no pass";
    EXPECT_TRUE(snapshot() == expected) << screen_.dump();
  }
}

// The File menu over the browser: the green title and highlighted first
// item, the red hot letters (the t of Statistics), the screen below as it
// was drawn.
TEST_F(TeamBrowser, FileMenuCells) {
  Keys({'!'});
  ASSERT_EQ(Run(), -1);
  EXPECT_TRUE(ScreenIs("team_browser_file_menu"));
}

TEST_F(TeamBrowser, HelpMenuCells) {
  Keys({'#'});
  ASSERT_EQ(Run(), -1);
  EXPECT_TRUE(ScreenIs("team_browser_help_menu"));
}

// The menu bar ends at column 80: moving in an open menu redraws only the
// bar, and the title below keeps its first letter.
TEST_F(TeamBrowser, MenuBarStaysOnItsRow) {
  Keys({'!', Down, Down});
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(screen_.cell(1, 2), (con::Cell{'S', 15, 0})) << screen_.dump();
}

// Default xterm sets the eighth bit for Alt: Alt+F, Alt+Shift+F and Alt+H
// arrive as the code page 437 bytes of "æ", "Æ" and "è".
TEST_F(TeamBrowser, EightBitAltLettersOpenTheMenus) {
  struct Case { const char* what; int key; int title_x; };
  const Case cases[] = {{"æ", 0x91, 3}, {"Æ", 0x92, 3}, {"è", 0x8A, 10}};
  for (const Case& c : cases) {
    Keys({c.key});
    ASSERT_EQ(Run(), -1) << c.what;
    EXPECT_EQ(Bg(c.title_x, 1), 2) << c.what << ": its menu's title is green";
    EXPECT_EQ(Bg(c.title_x == 3 ? 10 : 3, 1), 7) << c.what;
  }
  // Other letters with the eighth bit stay ignored.
  Keys({0x82, 0x84});
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(Bg(3, 1), 7);
  EXPECT_EQ(Bg(10, 1), 7);
}

// Which File item is green after the keys, read from the item rows.
TEST_F(TeamBrowser, MenuHighlight) {
  struct Case { const char* what; std::vector<int> keys; const char* item; };
  const std::vector<int> file_items = ItemRows(1);
  const int downs_to_quit = int(file_items.size()) - 1;
  std::vector<int> past_quit = {'!'};
  past_quit.insert(past_quit.end(), size_t(downs_to_quit + 1), Down);
  const Case cases[] = {
      {"Down twice", {'!', Down, Down}, "Statistics"},
      {"Up from the first wraps to Quit", {'!', Up}, "Quit"},
      {"Down past Quit wraps to the first", past_quit, "Open..."},
      {"Alt+F opens the File menu too", {AltF, Down}, "Save..."},
      {"Alt+F in the File menu keeps it open", {'!', Down, AltF}, "Save..."},
      {"switching menus clamps to the Help menu's one item", {'!', Down, Down, Right, Left}, "Open..."},
      {"after Escape a menu starts at item 1", {'!', Down, Down, 27, '!'}, "Open..."},
      {"Space, 1 and 2 change nothing in a menu", {'!', Down, ' ', '1', '2'}, "Save..."},
  };
  for (const Case& c : cases) {
    for (int k : c.keys) Keys({k});
    ASSERT_EQ(Run(), -1) << c.what;
    const int green = PlaceOf(c.item).row;
    for (int row : file_items) EXPECT_EQ(Bg(10, row), row == green ? 2 : 7) << c.what << " row " << row;
  }
  Keys({'!', Down, Down, Right});
  ASSERT_EQ(Run(), -1);
  EXPECT_EQ(Bg(10, PlaceOf("About").row), 2) << "Help's item";
  EXPECT_EQ(Bg(9, 1), 2);
}

// Each item returns to the browser with the menu closed and the team read
// afresh: the move made before was written when the menu opened.
TEST_F(TeamBrowser, MenuItemsReturnToAFreshBrowser) {
  struct Case { const char* what; std::vector<int> keys; };
  const Case cases[] = {
      {"File/Open... abandoned", {'!', 'o', 13}},
      {"File/Save... abandoned", {'!', 'S', 13}},
      {"File/Statistics", {'!', 't', 'x'}},
      {"File/Statistics by Return", {'!', Down, Down, 13, 'x'}},
      {"Help/About", {'#', 'a', 'x'}},
      // The game's items are chosen by the extended keys with their letters'
      // scan codes too.
      {"File/Open... by End", {'!', End, 13}},
      {"File/Save... by Delete", {'!', Del, 13}},
  };
  for (const Case& c : cases) {
    Keys({' ', Down});
    for (int k : c.keys) Keys({k});
    ASSERT_EQ(Run(), -1) << c.what;
    EXPECT_EQ(s().pending(), 0u) << c.what;
    for (int x = 2; x <= 14; ++x) ASSERT_EQ(Bg(x, 1), 7) << c.what;
    EXPECT_EQ(Rtrim(Text(2)), "Statistics for Wombat Downs") << c.what << "\n" << screen_.dump();
    EXPECT_EQ(Name(17), "Ben Birch") << c.what;
    EXPECT_EQ(dir_.bytes(), Swapped(before_, dir_.table(), 1, 2)) << c.what;
    EXPECT_EQ(con::screen().cursor_shape, 0) << c.what;

    Keys({' ', Down});
    for (int k : c.keys) Keys({k});
    Keys({27});
    EXPECT_EQ(Run(), 27) << c.what;
    EXPECT_EQ(dir_.bytes(), before_) << c.what;
  }
}

TEST_F(TeamBrowser, HintsAlternateEvery65536IdlePolls) {
  struct Case { const char* what; std::function<void()> script; std::string hint; };
  const Case cases[] = {
      {"one wrap", [&] { s().pause(65536); }, kBrowseHint1},
      {"two wraps", [&] { s().pause(65536); s().key('x'); s().pause(65536); }, kBrowseHint0},
      {"just short", [&] { s().pause(65535); }, kBrowseHint0},
      // The counter keeps its count from pass to pass.
      {"across a pass", [&] { s().pause(65535); s().key('1'); s().pause(1); }, kBrowseHint1},
      // Move mode shows its own text.
      {"moving", [&] { s().key(' '); s().pause(65536); }, kMovingHint},
  };
  for (const Case& c : cases) {
    c.script();
    ASSERT_EQ(Run(), -1) << c.what;
    EXPECT_EQ(Text(24, 1, int(c.hint.size())), c.hint) << c.what;
    EXPECT_EQ(Bg(2, 24), 1) << c.what;
  }
}

// --- the mouse -----------------------------------------------------------------

// A click does exactly what its keys do: the browser run with the clicks
// and the browser run with the keys end alike (code, screen, game file).
struct ClickCase {
  const char* what;
  std::function<void(con::ScriptBackend&)> clicks;
  std::vector<int> keys;
};

class BrowserClicks : public TeamBrowser, public ::testing::WithParamInterface<ClickCase> {
 protected:
  struct End {
    int code, team, player;
    std::vector<con::Cell> cells;
    std::vector<uint8_t> bytes;
  };
  End RunFresh(const std::function<void()>& script) {
    std::FILE* f = std::fopen(dir_.game().c_str(), "wb");
    std::fwrite(before_.data(), 1, before_.size(), f);
    std::fclose(f);
    con::screen() = con::Screen{};
    session_.team = 1;
    session_.player = 1;
    script();
    End e{Run(), session_.team, session_.player, {}, dir_.bytes()};
    for (int y = 1; y <= 25; ++y)
      for (int x = 1; x <= 80; ++x) e.cells.push_back(screen_.cell(x, y));
    return e;
  }
};

TEST_P(BrowserClicks, DoWhatTheirKeysDo) {
  const ClickCase& c = GetParam();
  End clicked = RunFresh([&] { c.clicks(s()); });
  const std::string seen = screen_.dump();
  End typed = RunFresh([&] { for (int k : c.keys) Keys({k}); });
  EXPECT_EQ(clicked.code, typed.code);
  EXPECT_EQ(clicked.team, typed.team);
  EXPECT_EQ(clicked.player, typed.player);
  EXPECT_TRUE(clicked.cells == typed.cells) << "clicked:\n" << seen << "typed:\n" << screen_.dump();
  EXPECT_TRUE(clicked.bytes == typed.bytes);
}

using S = con::ScriptBackend;
ItemPlace Quit() { return PlaceOf("Quit"); }
const ClickCase kBrowserClicks[] = {
    {"a row moves the bar there", [](S& s) { s.click(5, 20); }, {Down, Down, Down}},
    {"a row above the bar", [](S& s) { s.click(5, 20); s.click(30, 18); }, {Down, Down, Down, Up, Up}},
    {"a row after the window scrolled",
     [](S& s) { for (int i = 0; i < 9; ++i) s.ext(Down); s.click(79, 17); },
     {Down, Down, Down, Down, Down, Down, Down, Down, Down, Up, Up, Up, Up, Up, Up}},
    {"in move mode the player is carried there", [](S& s) { s.key(' '); s.click(5, 21); s.key(27); },
     {' ', Down, Down, Down, Down, 27}},
    {"a double click edits the player", [](S& s) { s.double_click(5, 19); }, {Down, Down, 13}},
    {"a double click in move mode writes the move and edits", [](S& s) { s.key(' '); s.double_click(5, 19); },
     {' ', Down, Down, 13}},
    {"the wheel moves the bar", [](S& s) { s.wheel(false); s.wheel(false); s.wheel(false); s.wheel(true); },
     {Down, Down, Down, Up}},
    {"File opens the File menu", [](S& s) { s.click(3, 1); }, {AltF}},
    {"Help opens the Help menu", [](S& s) { s.click(14, 1); }, {'#'}},
    {"Help from the open File menu", [](S& s) { s.click(7, 1); s.click(9, 1); }, {'!', '#'}},
    {"an item runs", [](S& s) { s.click(3, 1); s.click(10, PlaceOf("Statistics").row); s.key('x'); }, {'!', 't', 'x'}},
    {"Quit", [](S& s) { s.click(3, 1); s.click(Quit().right, Quit().row); }, {'!', 'q'}},
    {"a press on Quit without its release quits not yet",
     [](S& s) { s.click(3, 1); s.mouse({con::Mouse::Press, Quit().right, Quit().row, 1}); }, {'!'}},
    {"a press on Quit released elsewhere does nothing",
     [](S& s) {
       s.click(3, 1);
       s.mouse({con::Mouse::Press, Quit().right, Quit().row, 1});
       s.mouse({con::Mouse::Release, Quit().right, Quit().row + 2, 1});
     },
     {'!'}},
    {"About", [](S& s) { s.click(10, 1); s.click(20, PlaceOf("About").row); s.key('x'); }, {'#', 'a', 'x'}},
    {"the wheel in a menu moves the highlight", [](S& s) { s.click(3, 1); s.wheel(false); s.wheel(false); },
     {'!', Down, Down}},
    {"outside the menu closes it", [](S& s) { s.click(3, 1); s.click(40, 20); }, {'!', 27}},
    {"outside the menu does not also move the bar", [](S& s) { s.click(3, 1); s.click(5, 20); s.click(5, 18); },
     {'!', 27, Down}},
    {"the menu's frame does nothing",
     [](S& s) { s.click(3, 1); s.click(Quit().left, Quit().row - 1); s.click(Quit().right, kMenuTop); }, {'!'}},
    {"releases, other buttons and places without an action do nothing",
     [](S& s) {
       s.mouse({con::Mouse::Release, 5, 20, 1});
       s.click(5, 20, 3);
       s.click(5, 20, 2);
       s.click(30, 8);
       s.click(40, 1);
       s.click(80, 20);
     },
     {}},
    {"a double click whose first click went elsewhere does nothing",
     [](S& s) {
       s.mouse({con::Mouse::DoubleClick, 5, 17, 1});
       s.mouse({con::Mouse::Release, 5, 17, 1});
     },
     {}},
};

INSTANTIATE_TEST_SUITE_P(TeamBrowser, BrowserClicks, testing::ValuesIn(kBrowserClicks),
                         [](const testing::TestParamInfo<ClickCase>& i) { return TestName(i.param.what); });

// Another program changes the game file while the browser waits for its
// first key (here: a name in the team shown). Leaving without a real move
// must keep that change: writing the block as it was read would undo it.
TEST(BrowserWrites, LeavingWithoutAMoveKeepsWhatAnotherProgramChanged) {
  const std::pair<const char*, std::string> cases[] = {
      {"q", "q"},
      {"Escape", "\x1b"},
      {"Return", "\r"},
      {"move mode on and off", "  q"},
      {"a move and its way back", " " + Ext(80) + Ext(72) + "q"},
  };
  for (const auto& [what, keys] : cases) {
    SCOPED_TRACE(what);
    EditorBench b;
    b.script.keys(keys);
    b.script.before[0] = [&b] { b.Poke(b.RecordAt(3) + 22, '#'); };
    std::vector<uint8_t> want = b.dir.bytes();
    want[size_t(b.RecordAt(3) + 22)] = '#';
    EXPECT_EQ(Failure([&b] { ::TeamBrowser(b.session); }), std::nullopt);
    EXPECT_EQ(b.dir.bytes(), want);
    EXPECT_FALSE(std::filesystem::exists(b.dir.dir() + "/ovalstr.bak")) << "nothing was written";
  }
}

// A real move over such a change is refused with the write-phase report and
// its reason, and nothing is written.
TEST(BrowserWrites, AMoveOverAnotherProgramsChangeWritesNothing) {
  EditorBench b;
  b.script.keys(" " + Ext(80) + "q");
  b.script.before[0] = [&b] { b.Poke(b.RecordAt(3) + 22, '#'); };
  std::vector<uint8_t> want = b.dir.bytes();
  want[size_t(b.RecordAt(3) + 22)] = '#';
  std::optional<DiskError> e = Raised([&b] { ::TeamBrowser(b.session); });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->phase, DiskPhase::Write);
  EXPECT_EQ(e->reason, kChangedElsewhere);
  EXPECT_EQ(b.dir.bytes(), want);
}

// Asked to write (the page's Download asks), the browser writes the moves it
// shows as it next waits, and stays as it was: still moving, on its team.
TEST(BrowserWrites, MovesAreWrittenWhenAsked) {
  EditorBench b;
  auto record = [&b](int n) {
    const std::vector<uint8_t> bytes = b.dir.bytes();
    return std::vector<uint8_t>(bytes.begin() + b.RecordAt(n), bytes.begin() + b.RecordAt(n + 1));
  };
  const std::vector<uint8_t> first = record(1), second = record(2);
  ASSERT_NE(first, second);
  b.script.keys(" " + Ext(80));
  b.script.write_request();
  b.script.pause(10);
  b.script.keys(Ext(72) + "q");
  bool swapped = false;
  b.script.before[3] = [&] { swapped = record(1) == second && record(2) == first; };
  EXPECT_EQ(Failure([&b] { ::TeamBrowser(b.session); }), std::nullopt);
  EXPECT_TRUE(swapped) << "the move is in the file while the browser is still open";
  EXPECT_TRUE(record(1) == first && record(2) == second) << "and the move back, as the browser was left";
}

}  // namespace
