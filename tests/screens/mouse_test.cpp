// The mouse on the editor's screens: each click does what its key does, so
// a run with clicks and a run with the keys end alike; where no key would
// act, a click does nothing. (The team browser's clicks are tested beside
// its keys.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/screens.h"
#include "gamedata/random.h"
#include "support/seams.h"

namespace {

using S = con::ScriptBackend;
using Script = std::function<void(S&)>;

struct End {
  int player;
  std::vector<uint8_t> bytes;
  std::vector<con::Cell> cells;
  bool operator==(const End&) const = default;
};

// Runs `screen` on a fresh game with player `n` shown and the script, to its
// end or to the script's end.
End RunOn(int n, const Script& script, const std::function<void(Session&)>& screen) {
  EditorBench b;
  b.session.player = n;
  b.session.team = TeamSlotOf(n).team;
  SetRandomState(1);
  script(b.script);
  try {
    screen(b.session);
  } catch (const S::ScriptEnd&) {
  }
  End e{b.session.player, b.dir.bytes(), {}};
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) e.cells.push_back(b.screen.cell(x, y));
  return e;
}

void ExpectAlike(const End& clicked, const End& typed) {
  EXPECT_EQ(clicked.player, typed.player);
  EXPECT_TRUE(clicked.bytes == typed.bytes) << "the game file differs";
  EXPECT_TRUE(clicked.cells == typed.cells) << "the screen differs";
}

struct Case {
  const char* what;
  int player;
  Script clicks;
  std::string keys;
};

// ---- the player editor ------------------------------------------------------

class EditorClicks : public testing::TestWithParam<Case> {};

TEST_P(EditorClicks, DoWhatTheirKeysDo) {
  const Case& c = GetParam();
  End clicked = RunOn(c.player, c.clicks, PlayerEditor);
  End typed = RunOn(c.player, [&](S& s) { s.keys(c.keys); }, PlayerEditor);
  ExpectAlike(clicked, typed);
}

// A click on a field or on its letter, then what the dialog wants typed.
Script ClickThen(int x, int y, const std::string& typed = "") {
  return [=](S& s) {
    s.click(x, y);
    s.keys(typed + "q");
  };
}

const Case kEditorClicks[] = {
    {"A on its letter", 3, ClickThen(25, 5), "aq"},
    {"A on its label", 3, ClickThen(16, 5), "aq"},
    {"C", 3, ClickThen(30, 8), "cq"},
    {"D", 3, ClickThen(1, 9), "dq"},
    {"E", 3, ClickThen(53, 10), "eq"},
    {"F", 3, ClickThen(40, 12), "fq"},
    {"K, not Left", 3, ClickThen(25, 20), "kq"},
    {"N", 3, ClickThen(70, 24), "nq"},
    {"G and its dialog", 3, ClickThen(24, 14, "7.5\r"), "g7.5\rq"},
    {"H, not Up", 3, ClickThen(30, 15, "45.5\r"), "h45.5\rq"},
    {"I", 3, ClickThen(24, 17, "3\r"), "i3\rq"},
    {"J", 3, ClickThen(24, 18, "30\r"), "j30\rq"},
    {"L", 3, ClickThen(24, 21, "9.5\r"), "l9.5\rq"},
    {"M, not Right", 3, ClickThen(24, 23, "6.5\r"), "m6.5\rq"},
    {"B and the photo picker", 3, ClickThen(24, 6, "\r"), "b\rq"},
    {"P, not Down", 3, ClickThen(30, 3, "New Name\r"), "pNew Name\rq"},
    {"T on the name", 3, ClickThen(5, 2, "Emus\r"), "tEmus\rq"},
    {"T on its letter", 3, ClickThen(12, 1, "Emus\r"), "tEmus\rq"},
    {"R", 3, ClickThen(77, 2, "EMU\r"), "rEMU\rq"},
    {"the randomiser", 3, ClickThen(58, 4, "7\r5\r"), " 7\r5\rq"},
    {"a double click is two clicks", 3, [](S& s) { s.double_click(25, 5); s.keys("q"); }, "aaq"},
    {"the wheel: next player", 5, [](S& s) { s.wheel(false); s.keys("q"); }, ".q"},
    {"the wheel: previous player", 5, [](S& s) { s.wheel(true); s.wheel(true); s.keys("q"); }, ",,q"},
    {"the wheel stops at the team's last player", 16, [](S& s) { s.wheel(false); s.keys("aq"); }, ".aq"},
    {"the wheel stops at the team's first player", 17, [](S& s) { s.wheel(true); s.keys("aq"); }, ",aq"},
    {"places without a field do nothing", 3,
     [](S& s) {
       s.click(60, 9);   // the player's badge
       s.click(70, 20);  // the about box
       s.click(10, 25);  // the prompt
       s.click(5, 7);
       s.click(25, 5, 3);  // another button
       s.mouse({con::Mouse::Release, 25, 5, 1});
       s.mouse({con::Mouse::DoubleClick, 25, 5, 1});  // its first click was not ours
       s.keys("q");
     },
     "q"},
    // Dialogs and name entries take no clicks: they never become text.
    {"a name entry takes no clicks", 3,
     [](S& s) {
       s.click(30, 3);
       s.keys("Bo");
       s.click(30, 3);
       s.wheel(true);
       s.double_click(40, 10);
       s.keys("b\rq");
     },
     "pBob\rq"},
    {"a skill dialog takes no clicks", 3,
     [](S& s) {
       s.click(24, 14);
       s.click(30, 12);
       s.keys("7.5\rq");
     },
     "g7.5\rq"},
};

INSTANTIATE_TEST_SUITE_P(Mouse, EditorClicks, testing::ValuesIn(kEditorClicks),
                         [](const testing::TestParamInfo<Case>& i) { return TestName(i.param.what); });

void Help(Session&) { ShowHelp(); }

// The help screen comes back to the editor on a click; its last line says
// how the terminal's own selection is reached.
TEST(HelpScreenClicks, AClickReturnsAndTheHintShowsWithTheMouse) {
  ExpectAlike(RunOn(3, [](S& s) { s.keys(";"); s.click(40, 10); s.keys("q"); }, PlayerEditor),
              RunOn(3, [](S& s) { s.keys(";xq"); }, PlayerEditor));
  // A release, the wheel and a double click's second half are no click.
  ExpectAlike(RunOn(3,
                    [](S& s) {
                      s.mouse({con::Mouse::Release, 40, 10, 1});
                      s.wheel(true);
                      s.mouse({con::Mouse::DoubleClick, 40, 10, 1});
                      s.keys("x");
                    },
                    Help),
              RunOn(3, [](S& s) { s.keys("x"); }, Help));

  // Each system's own hint, none with the mouse off or where none is needed.
  const struct {
    bool on;
    const char* device_hint;
    const char* shown;
  } hints[] = {
      {true, "Shift+drag selects text", "Shift+drag selects text"},
      {true, "Window menu: Edit, Mark", "Window menu: Edit, Mark"},
      {false, "Shift+drag selects text", ""},
      {true, "", ""},
  };
  for (const auto& h : hints) {
    SCOPED_TRACE(std::string(h.device_hint) + (h.on ? " on" : " off"));
    EditorBench b;
    b.script.set_mouse(h.on);
    b.script.set_selection_hint(h.device_hint);
    b.script.keys("x");
    ShowHelp();
    EXPECT_EQ(b.screen.text(24, 1, 42), "  Press any key to return to the editor : ");
    std::string hint = std::string(*h.shown ? "  " : "") + h.shown;
    hint.resize(37, ' ');
    EXPECT_EQ(b.screen.text(24, 44), hint);
    if (*h.shown) {
      EXPECT_EQ(b.screen.fg(46, 24), 8);
    }
  }
}

// ---- the photo picker --------------------------------------------------------

End Pick(const Script& script) {
  return RunOn(7, script, [](Session& s) {
    ReadPlayerInto(s, 7);
    PickPhoto(s);
  });
}

const std::string kDown = Ext(80), kUp = Ext(72);

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class PickerClicks : public testing::TestWithParam<Case> {};

TEST_P(PickerClicks, DoWhatTheirKeysDo) {
  const Case& c = GetParam();
  ExpectAlike(Pick(c.clicks), Pick([&](S& s) { s.keys(c.keys); }));
}

const Case kPickerClicks[] = {
    {"a click highlights a row", 7, [](S& s) { s.click(10, 6); }, Times(kDown, 4)},
    {"and back up", 7, [](S& s) { s.click(10, 21); s.click(1, 2); }, Times(kDown, 19) + Times(kUp, 19)},
    {"a double click chooses", 7, [](S& s) { s.double_click(10, 6); }, Times(kDown, 4) + "\r"},
    {"the wheel scrolls three rows a turn", 7, [](S& s) { for (int i = 0; i < 8; ++i) s.wheel(false); },
     Times(kDown, 24)},
    {"past the list's top", 7, [](S& s) { s.wheel(false); s.wheel(true); s.wheel(true); },
     Times(kDown, 3) + Times(kUp, 6)},
    {"a row of a scrolled list", 7, [](S& s) { for (int i = 0; i < 10; ++i) s.wheel(false); s.double_click(5, 2); },
     Times(kDown, 30) + Times(kUp, 19) + "\r"},
    {"rows without a description do nothing", 7,
     [](S& s) {
       s.click(10, 1);
       s.click(10, 22);
       s.click(10, 23);
       s.click(10, 6, 3);
       s.mouse({con::Mouse::DoubleClick, 10, 6, 1});  // its first click was not ours
       s.keys("\x1b");
     },
     "\x1b"},
};

INSTANTIATE_TEST_SUITE_P(Mouse, PickerClicks, testing::ValuesIn(kPickerClicks),
                         [](const testing::TestParamInfo<Case>& i) { return TestName(i.param.what); });

// ---- the team comparison ------------------------------------------------------

TEST(TeamComparisonClicks, AClickReturnsAsAKeyDoes) {
  ExpectAlike(RunOn(1, [](S& s) { s.click(1, 1, 3); }, TeamComparison),
              RunOn(1, [](S& s) { s.keys("x"); }, TeamComparison));
  // What is no click waits on.
  EditorBench b;
  b.script.mouse({con::Mouse::Release, 1, 1, 1});
  b.script.wheel(false);
  b.script.keys("x");
  TeamComparison(b.session);
  EXPECT_EQ(b.script.pending(), 0u);
}

}  // namespace
