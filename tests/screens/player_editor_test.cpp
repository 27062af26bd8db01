// The player editor: its screen, its keys and what they leave in the game
// file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "gamedata/records.h"
#include "screens/screens.h"
#include "support/golden_screen.h"

namespace {

// A player whose every field shows a known text.
PlayerRecord KnownPlayer() {
  PlayerRecord p{};
  std::strcpy(p.name, "Test Player");
  p.bat_skill = int16_t(BatStored(10, 0));
  AverageStore(490, p.bat_average_low, p.bat_average_high);    // 49.0 suggests 14.0
  p.bowl_skill = int16_t(BowlStored(10, 0));
  AverageStore(300, p.bowl_average_low, p.bowl_average_high);   // 30.0 suggests 10.0
  p.field_skill = int16_t(FieldStored(12, 5));
  p.field_position = 4;                           // Mid wicket
  p.run_skill = int16_t(RunStored(7, 3));
  p.run_speed = 2;                           // Medium
  p.photo_number = 19;
  p.bowler_type = 1;                           // medium bowler
  p.flags = 4 | 8;                       // batsman, left-handed
  return p;
}

// Checks that the text at (x, y) reads `s` in foreground fg.
void ExpectText(const ScriptConsole& s, int x, int y, const std::string& text, int fg,
                int bg = 0) {
  int to = x + int(text.size()) - 1;
  EXPECT_EQ(s.text(y, x, to), text) << "row " << y << "\n" << s.dump();
  for (int c = x; c <= to; ++c) {
    if (s.fg(c, y) != fg || s.bg(c, y) != bg) {
      ADD_FAILURE() << "colours " << s.fg(c, y) << " on " << s.bg(c, y) << " at " << c
                    << "," << y << ", not " << fg << " on " << bg;
      return;
    }
  }
}

// Every field in its colours: labels, the [letter] keys in white, the
// values, the "/ 14.9" ceilings in dark grey, the batting hint white on red
// (none for bowling), light blue in front and blue behind; the team name's
// field as wide as the other seven names leave room for (15); the badge and
// the about box; the prompt line.
TEST(EditorScreen, ShowsEveryFieldInItsColours) {
  EditorBench b;
  b.SetRecord(1, KnownPlayer());
  b.Run(1, "q");
  EXPECT_TRUE(ScreenIs("player_editor"));
}

// The badge of team 3's fifth player, two digits each; the about box's
// lines 18 wide with their text centred (9 and 11 behind show as 1 and 3).
TEST(EditorScreen, BadgeAndAboutBox) {
  EditorBench b;
  b.Run(37, "q");
  EXPECT_TRUE(ScreenIs("player_editor_team3_player5"));
}

// The about box names the game by where the player table lies: the game's
// own edition has it at 441237, any other place is the other edition.
TEST(EditorScreen, TitleLineTellsTheEditionByTableOffset) {
  GameSpec own;  // the generator's default: the table at 441237
  GameSpec other = own;
  other.table = 300000;
  other.size = 310000;
  const std::pair<GameSpec, const char*> cases[] = {
      {own, "     Ovalstar     "}, {other, "Hallorin's Cricket"}, {SmallSpec(), "Hallorin's Cricket"}};
  for (const auto& [spec, title] : cases) {
    EditorBench b(spec);
    b.Run(1, "q");
    EXPECT_EQ(b.screen.text(17, 63, 80), title) << spec.table;
  }
}

TEST(EditorScreen, ValuesWithoutTextShowInRed) {
  EditorBench b;
  b.SetAttrs(2, {{21, 3}, {13, 13}, {17, 7}, {19, 200}});
  b.Run(2, "q");
  const ScriptConsole& s = b.screen;
  ExpectText(s, 28, 12, "?Unknown type of bowler", 4);
  // The about box is drawn over the end of the long text.
  ExpectText(s, 48, 20, "?Unknown positi", 4);
  ExpectText(s, 44, 24, "?Unknown speed: 7", 4);
  EXPECT_EQ(s.text(6, 28, 40), std::string(13, ' '));  // no photo row 200
}

struct HintCase {
  int bat_tenths, bat_whole, bat_tenth;  // average, shown skill
  const char* hint;                      // "" for none
};

TEST(EditorScreen, BattingHintWhenAverageAndSkillDisagree) {
  const HintCase cases[] = {
      {490, 14, 0, ""},
      {490, 10, 0, "14.0"},
      // 14.9 in single precision is just below 14.9: tenth 8, so shown.
      {600, 14, 9, "14.9"},
      {0, 1, 0, ""},          // below 1 becomes 1.0
      {452, 12, 9, ""},
  };
  EditorBench b;
  for (const HintCase& c : cases) {
    int16_t low, high;
    AverageStore(unsigned(c.bat_tenths), low, high);
    b.SetAttrs(1, {{3, BatStored(c.bat_whole, c.bat_tenth)}, {5, low}, {6, high}});
    b.Run(1, "q");
    std::string hint = c.hint;
    SCOPED_TRACE(c.bat_tenths);
    EXPECT_EQ(b.screen.text(15, 50, 55), hint.empty() ? "      " : "  " + hint);
    if (!hint.empty()) ExpectText(b.screen, 52, 15, hint, 15, 4);
  }
}

TEST(EditorScreen, BowlingHintFromHundredLessAverage) {
  EditorBench b;
  b.SetAttrs(1, {{7, BowlStored(12, 0)}, {9, 44}, {10, 1}});  // 30.0 -> 10.0
  b.Run(1, "q");
  ExpectText(b.screen, 50, 18, "  ", 7);
  ExpectText(b.screen, 52, 18, "10.0", 15, 4);
}

// ---- keys that change the player --------------------------------------------

struct KeyCase {
  const char* what;
  std::string keys;
  std::vector<std::pair<int, int>> start, expect;  // attribute numbers, values
  bool writes;
};

const KeyCase kKeyCases[] = {
    {"a flips left-handed", "a", {{22, 4}}, {{22, 12}}, true},
    {"A does the same", "A", {{22, 12}}, {{22, 4}}, true},
    {"c flips all-rounder, high bits stay", "c", {{22, 0xF0}}, {{22, 0xF2}}, true},
    {"d flips batsman", "d", {{22, 4}}, {{22, 0}}, true},
    {"e flips keeper", "e", {{22, 0}}, {{22, 1}}, true},
    {"f spin to medium, game bits stay", "f", {{21, 0xFC}}, {{21, 0xFD}}, true},
    {"f fast to spin", "f", {{21, 2}}, {{21, 0}}, true},
    {"f unknown type to spin", "f", {{21, 0x83}}, {{21, 0x80}}, true},
    {"k steps the position", "k", {{13, 5}}, {{13, 6}}, true},
    {"k past third man", "k", {{13, 12}}, {{13, 0}}, true},
    {"k from an unknown position", "k", {{13, 13}}, {{13, 0}}, true},
    {"n steps the speed", "n", {{17, 1}}, {{17, 2}}, true},
    {"n past very fast", "n", {{17, 4}}, {{17, 0}}, true},
    {"n from an unknown speed", "n", {{17, 200}}, {{17, 0}}, true},

    {"g 7.5", "g7.5\r", {{3, 100}}, {{3, 151}}, true},
    {"g 14.9", "g14.9\r", {{3, 100}}, {{3, 48}}, true},
    {"g 1 is 1.0", "g1\r", {{3, 100}}, {{3, 242}}, true},
    {"g 13 is 13.0", "g13\r", {{3, 100}}, {{3, 74}}, true},
    {"g 15 rejected", "g15\r", {{3, 100}}, {{3, 100}}, true},
    {"g 0.5 rejected", "g0.5\r", {{3, 100}}, {{3, 100}}, true},
    {"g 1.10 rejected", "g1.10\r", {{3, 100}}, {{3, 100}}, true},
    {"g abc rejected", "gabc\r", {{3, 100}}, {{3, 100}}, true},
    {"g Escape cancels", "g12\x1b", {{3, 100}}, {{3, 100}}, false},
    {"g empty", "g\r", {{3, 100}}, {{3, 100}}, false},
    {"i 1.9", "i1.9\r", {{7, 100}}, {{7, 20}}, true},
    {"i 14", "i14\r", {{7, 100}}, {{7, 200}}, true},
    {"i 1.-1 rejected", "i1.-1\r", {{7, 100}}, {{7, 100}}, true},
    {"l 13.6 rounds down", "l13.6\r", {{11, 80}}, {{11, 98}}, true},
    {"l 13.4", "l13.4\r", {{11, 80}}, {{11, 97}}, true},
    {"l 14.9", "l14.9\r", {{11, 80}}, {{11, 100}}, true},
    {"m 14.8 with speed", "m14.8\r", {{15, 100}, {17, 1}}, {{15, 195}, {17, 4}}, true},
    {"m 2.5 with speed", "m2.5\r", {{15, 100}, {17, 3}}, {{15, 84}, {17, 0}}, true},
    {"m 14.9 rejected", "m14.9\r", {{15, 100}, {17, 3}}, {{15, 100}, {17, 3}}, true},
    {"m empty", "m\r", {{15, 100}, {17, 3}}, {{15, 100}, {17, 3}}, false},

    {"h 45.5", "h45.5\r", {{5, 0}, {6, 0}}, {{5, 199}, {6, 1}}, true},
    {"h 25.5", "h25.5\r", {{5, 0}, {6, 0}}, {{5, 255}, {6, 0}}, true},
    {"h 45.3 truncates", "h45.3\r", {{5, 0}, {6, 0}}, {{5, 196}, {6, 1}}, true},
    {"h 13", "h13\r", {{5, 0}, {6, 0}}, {{5, 130}, {6, 0}}, true},
    {"h abc keeps the old", "habc\r", {{5, 10}, {6, 2}}, {{5, 10}, {6, 2}}, true},
    {"h -1 keeps the old", "h-1\r", {{5, 10}, {6, 2}}, {{5, 10}, {6, 2}}, true},
    {"h 7000 keeps the old", "h7000\r", {{5, 10}, {6, 2}}, {{5, 10}, {6, 2}}, true},
    {"h inf keeps the old", "hinf\r", {{5, 10}, {6, 2}}, {{5, 10}, {6, 2}}, true},
    {"h empty", "h\r", {{5, 10}, {6, 2}}, {{5, 10}, {6, 2}}, false},
    {"j 6553", "j6553\r", {{9, 0}, {10, 0}}, {{9, 250}, {10, 255}}, true},
    {"j 0", "j0\r", {{9, 5}, {10, 1}}, {{9, 0}, {10, 0}}, true},
    {"j Escape keeps the old", "j4\x1b", {{9, 5}, {10, 1}}, {{9, 5}, {10, 1}}, false},

    {"b Return takes photo 1", "b\r", {{19, 30}}, {{19, 1}}, true},
    {"b Escape keeps the photo", "b" + Ext(80) + "\x1b", {{19, 30}}, {{19, 30}}, false},

    // Extended keys whose scan code is a field's letter select that field.
    {"Home is G", Ext(71) + "7.5\r", {{3, 100}}, {{3, 151}}, true},
    {"Page Up is I", Ext(73) + "1.9\r", {{7, 100}}, {{7, 20}}, true},
    {"F7 is A", Ext(65), {{22, 4}}, {{22, 12}}, true},
    {"F8 is B", Ext(66) + "\r", {{19, 30}}, {{19, 1}}, true},
    {"F9 is C", Ext(67), {{22, 0xF0}}, {{22, 0xF2}}, true},
    {"F10 is D", Ext(68), {{22, 4}}, {{22, 0}}, true},
    {"End, Delete, F3, F5, F6 and Alt+F are no field", Ext(79) + Ext(83) + Ext(61) + Ext(63) + Ext(64) + Ext(33),
     {}, {}, false},
};

// Whether a key wrote is seen from the safety copy, which the first write
// of a run makes.
TEST(EditorKeys, LeaveTheseBytesInTheGameFile) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.what);
    EditorBench b;
    b.SetAttrs(3, c.start);
    std::vector<uint8_t> want = b.dir.bytes();
    for (auto [a, v] : c.expect) want[size_t(b.RecordAt(3) + a - 1)] = uint8_t(v);

    b.Run(3, c.keys + "q");
    EXPECT_EQ(std::filesystem::exists(b.dir.dir() + "/ovalstr.bak"), c.writes);
    EXPECT_EQ(b.script.pending(), 0u);
    std::vector<uint8_t> got = b.dir.bytes();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(int(got[i]), int(want[i])) << "byte at " << i;
  }
}

TEST(EditorKeys, ToggleWritesThePlayerShownAfterAStepStoppedAtItsLimit) {
  EditorBench b;
  int before = b.Record(120).flags;
  b.Run(120, Ext(72) + "aq");  // Up on team 8 stays on player 120
  EXPECT_EQ(b.Record(120).flags, before ^ 8);
  EXPECT_EQ(b.session.player, 120);
}

// ---- navigation ---------------------------------------------------------------

struct StepCase {
  int from;
  std::string keys;
  int to;
};

TEST(EditorKeys, StepsBetweenPlayersAndTeams) {
  const StepCase cases[] = {
      {5, Ext(77), 6},   {16, Ext(77), 16}, {17, Ext(75), 17}, {18, Ext(75), 17},
      {5, ".", 6},       {16, ".", 16},     {5, ",", 4},       {1, ",", 1},
      {20, "M", 21},     {20, "K", 19},     // capitals act as arrows
      {128, ">", 1},     {127, ">", 128},   {1, "<", 128},     {2, "<", 1},
      {20, Ext(72), 33}, {120, Ext(72), 120}, {20, "]", 33},   {20, "H", 33},
      {20, Ext(80), 1},  {5, Ext(80), 5},   {20, "[", 1},      {20, "P", 1},
      {120, "}", 1},     {20, "}", 33},     {5, "{", 113},     {40, "{", 17},
      // F2 and F4 are < and >, Alt+Z and Alt+C are , and .
      {1, Ext(60), 128}, {1, Ext(62), 2},   {5, Ext(44), 4},   {5, Ext(46), 6},
  };
  EditorBench b;
  for (const StepCase& c : cases) {
    b.Run(c.from, c.keys + "q");
    EXPECT_EQ(b.session.player, c.to) << "from " << c.from << " by " << int(c.keys.back());
    EXPECT_EQ(b.session.team, TeamSlotOf(c.to).team);
    char badge[32];
    std::snprintf(badge, sizeof badge, "Team #%02d, Player #%02d", TeamSlotOf(c.to).team,
                  TeamSlotOf(c.to).slot);
    EXPECT_EQ(b.screen.text(9, 57, 76), badge);
  }
}

// An ignored key and a step at its limit do not read the player again: a
// name changed in the file meanwhile stays unseen until a real step.
TEST(EditorKeys, IgnoredKeysAndStoppedStepsDoNotRedraw) {
  const std::string ignored[] = {"x", "!", std::string(1, '\0'), Ext(75), ",", "["};
  for (const std::string& keys : ignored) {
    EditorBench b;
    std::string old(1, b.Record(1).name[0]);
    b.script.before[0] = [&b] { b.Poke(b.RecordAt(1) + 22, '#'); };
    b.Run(1, keys + "q");
    EXPECT_EQ(b.screen.text(3, 28, 28), old) << "keys " << int(keys.back());
  }
  EditorBench b;
  b.script.before[0] = [&b] { b.Poke(b.RecordAt(1) + 22, '#'); };
  b.Run(1, ".,q");
  EXPECT_EQ(b.screen.text(3, 28, 28), "#");
}

// Page Down is Q, Insert is R and Alt+D is Space.
TEST(EditorKeys, PageDownInsertAndAltDActAsTheirScanCodesLetters) {
  {
    EditorBench b;
    b.Run(1, Ext(81));
    EXPECT_EQ(b.script.pending(), 0u) << "Page Down left the editor";
  }
  {
    EditorBench b;
    b.Run(1, Ext(82) + "XYZ\rq");
    std::vector<uint8_t> bytes = b.dir.bytes();
    EXPECT_EQ(std::string(bytes.begin() + b.AbbrAt(1), bytes.begin() + b.AbbrAt(1) + 3), "XYZ");
  }
  {
    EditorBench b;
    std::string shown;
    b.script.before[2] = [&] { shown = b.screen.text(3); };  // the Return after Alt+D
    b.Run(1, Ext(32) + "\rq");
    EXPECT_NE(shown.find("Team Randomiser"), std::string::npos) << shown;
    EXPECT_EQ(b.dir.bytes(), b.dir.original()) << "an empty level cancels";
  }
}

TEST(EditorKeys, HelpOpensByF1AndSemicolonAndAKeyReturns) {
  EditorBench b;
  b.Run(1, Ext(59) + "x" + ";" + Ext(77) + "q");
  // The help screen took "x"; the 0 of Right ended the second one and the
  // editor took its scan code.
  EXPECT_EQ(b.session.player, 2);
  EXPECT_EQ(b.script.pending(), 0u);
  EXPECT_EQ(b.screen.text(1, 1, 9), "Team name");
}

// ---- the key wait's idle effects --------------------------------------------

TEST(EditorIdle, SpinnerAuthorLineAndClockByPolls) {
  EditorBench b;
  b.script.pause(4500);
  b.script.keys("q");
  b.Run(1, "");
  const ScriptConsole& s = b.screen;
  // Spinner steps at 1500, 3000, 4500: "|", "\", "-".
  ExpectText(s, 42, 25, "-", 14);
  // Author line at 1000..4000: colours 0, 1, 2, 3 on cyan.
  ExpectText(s, 63, 19, "    R. Ashdown    ", 3, 3);
  ExpectText(s, 63, 14, "    22/12/2026    ", 15, 1);
  EXPECT_EQ(b.script.polls(), 4500);
}

// The author's line is not part of the full redraw: it stays black until
// the first colour step, then takes the next colour every 1000 polls,
// after 15 coming round to 0.
TEST(EditorIdle, AuthorLineAppearsAtTheFirstColourStep) {
  struct Case {
    long polls;
    int fg;  // -1: not drawn yet
  };
  const Case cases[] = {{0, -1}, {999, -1}, {1000, 0}, {16000, 15}, {17000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.polls);
    EditorBench b;
    b.script.pause(c.polls);
    b.script.keys("q");
    b.Run(1, "");
    if (c.fg < 0) {
      EXPECT_EQ(b.screen.text(19, 63, 80), std::string(18, ' '));
      for (int x = 63; x <= 80; ++x) EXPECT_EQ(b.screen.bg(x, 19), 0) << x;
    } else {
      ExpectText(b.screen, 63, 19, "    R. Ashdown    ", c.fg, 3);
    }
  }
}

TEST(EditorIdle, ClockRefreshesEvery2000Polls) {
  EditorBench b;
  b.script.pause(21999);  // 2.2 s at 100 us a poll; last refresh at 20000
  b.script.keys("q");
  b.Run(1, "");
  EXPECT_EQ(b.screen.text(15, 63, 80), "     12:00:02     ");
}

TEST(EditorIdle, CounterStartsAgainAt32000) {
  // Spinner steps at 1500..31500, then 1500 after the restart (33500):
  // 21 steps by 33200 ("|" last), 22 by 33600 ("\").
  for (auto [polls, spin] : {std::pair{33200L, "|"}, std::pair{33600L, "\\"}}) {
    EditorBench b;
    b.script.pause(polls);
    b.script.keys("q");
    b.Run(1, "");
    EXPECT_EQ(b.screen.text(25, 42, 42), spin) << polls;
  }
}

TEST(EditorIdle, SpinnerStartsAgainAfterAnIgnoredKey) {
  EditorBench b;
  b.script.pause(3000);
  b.script.keys("x");
  b.script.pause(1500);
  b.script.keys("q");
  b.Run(1, "");
  EXPECT_EQ(b.screen.text(25, 42, 42), "|");
}

// ---- name, team name and abbreviation entries -------------------------------

TEST(EditorEntries, PlayerNameIsStoredWithNulsAfterIt) {
  EditorBench b;
  b.Run(5, "pNew Name\rq");  // player 5 has a 20-character name
  std::vector<uint8_t> got = b.dir.bytes();
  const uint8_t* name = got.data() + b.RecordAt(5) + 22;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name), 20),
            std::string("New Name") + std::string(12, '\0'));
}

TEST(EditorEntries, PlayerNameLimitsEscapeAndEmpty) {
  struct Case {
    std::string keys, name;
  };
  const Case cases[] = {
      {"pABCDEFGHIJKLMNOPQRSTUV\r", "ABCDEFGHIJKLMNOPQRST"},  // 21st ignored
      {"pab\x1b", "Q. Crabtree"},                              // Escape keeps the name
      {"pa\x01" "b\r", "ab"},                                   // control codes are dropped
      {"p\x81" "ber\r", "\x81" "ber"},                          // code page 437 bytes
  };
  for (const Case& c : cases) {
    EditorBench b;
    b.Run(3, c.keys + "q");
    EXPECT_EQ(std::string(b.Record(3).name), c.name);
  }
  EditorBench b;
  std::vector<uint8_t> before = b.dir.bytes();
  b.script.before[1] = [&b] { b.Poke(b.NamesAt(), '#'); };
  b.Run(3, "p\rq");
  before[size_t(b.NamesAt())] = '#';  // nothing written
  EXPECT_EQ(b.dir.bytes(), before);
}

TEST(EditorEntries, AbbreviationIsFilledToThreeCharacters) {
  struct Case {
    std::string typed;
    std::string stored;  // 4 bytes
  };
  const Case cases[] = {{"A", std::string("A  \0", 4)},
                        {"AB", std::string("AB \0", 4)},
                        {"ABCD", std::string("ABC\0", 4)},
                        {"", std::string("AMB\0", 4)}};
  for (const Case& c : cases) {
    EditorBench b;
    b.Run(20, "r" + c.typed + "\rq");  // team 2
    std::vector<uint8_t> got = b.dir.bytes();
    EXPECT_EQ(std::string(got.begin() + b.AbbrAt(2), got.begin() + b.AbbrAt(2) + 4), c.stored)
        << c.typed;
    EXPECT_EQ(got[size_t(b.AbbrAt(1))], 'W');
  }
}

std::string NameBlock(const EditorBench& b) {
  std::vector<uint8_t> got = b.dir.bytes();
  return std::string(got.begin() + b.NamesAt(), got.begin() + b.NamesAt() + kNameBlockSize);
}

// Team 1's name may take what the block's 70 characters leave after the
// other seven: the field is that wide and the entry is cut to it.
TEST(EditorEntries, TeamNameGetsTheRoomTheOtherNamesLeave) {
  struct Case {
    const char* what;
    std::string first, last;  // teams 1 and 8; the six between have 10 characters
    std::string typed;
    int room;
    std::string block;        // the block's first 15 bytes afterwards
  };
  const Case cases[] = {
      // The other seven use 6 * 10 + 7 = 67 of the 70: room 3.
      {"room 3", "Abc", "Hhhhhhh", "WXYZ", 3, std::string("WXY\0Bbbbbbbbbb\0", 15)},
      // They use all 70: room 0, nothing taken, nothing written.
      {"room 0", "", "Hhhhhhhhhh", "XYZ", 0, std::string("\0Bbbbbbbbbb\0Ccc", 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameSpec spec = SmallSpec();
    spec.names = {c.first,      "Bbbbbbbbbb", "Cccccccccc", "Dddddddddd",
                  "Eeeeeeeeee", "Ffffffffff", "Gggggggggg", c.last};
    EditorBench b(spec);
    b.Run(1, "q");
    if (c.room > 0) {
      ExpectText(b.screen, 1, 2, c.first.substr(0, size_t(c.room)), 15, 1);
    }
    EXPECT_EQ(b.screen.bg(c.room + 1, 2), 0);
    const std::string before = NameBlock(b);
    b.Run(1, "t" + c.typed + "\rq");
    EXPECT_EQ(NameBlock(b).substr(0, 15), c.block);
    if (c.room == 0) {
      EXPECT_EQ(NameBlock(b), before);
    }
  }
}

TEST(EditorEntries, LongerTeamNameMovesTheLaterNames) {
  EditorBench b;
  // Team 3 has room for 10 (the others use 60); the rest is not taken.
  b.Run(33, "tFenmarkish Vale\rq");
  std::string block = NameBlock(b);
  EXPECT_EQ(block.substr(0, 43),
            std::string("Wombat Downs\0Amberland\0Fenmarkish\0Quoll Bay\0", 43));
  ExpectText(b.screen, 1, 2, "Fenmarkish", 15, 1);
  EXPECT_EQ(b.screen.bg(11, 2), 0);
}

// The player table is found by the first "Very fast" in the game file, and
// the titles lie ahead of it: an entry that would put the text there is not
// taken. As with an empty entry the old text stays and nothing is written.
TEST(EditorEntries, TitlesThatWouldHideThePlayerTableAreNotTaken) {
  {
    EditorBench b;
    const std::vector<uint8_t> before = b.dir.bytes();
    b.Run(33, "tVery fast\rq");  // team 3, room for 10
    EXPECT_EQ(b.dir.bytes(), before);
    ExpectText(b.screen, 1, 2, "Fenmark", 15, 1);
    b.Run(33, "tVery Fast\rq");  // the search compares letters as they are
    EXPECT_EQ(NameBlock(b).substr(23, 10), std::string("Very Fast\0", 10));
  }
  {
    GameSpec spec = SmallSpec();
    spec.names = {"A", "B", "C", "D", "E", "F", "G", "H"};
    EditorBench b(spec);
    // The block's unused last bytes and the first abbreviation would meet.
    const std::string tail = "Very f";
    for (size_t i = 0; i < tail.size(); ++i)
      b.Poke(b.NamesAt() + kNameBlockSize - long(tail.size()) + long(i), uint8_t(tail[i]));
    const std::vector<uint8_t> before = b.dir.bytes();
    b.Run(1, "rast\rq");
    EXPECT_EQ(b.dir.bytes(), before);
    ExpectText(b.screen, 76, 2, "WDN", 15, 1);
  }
}

}  // namespace
