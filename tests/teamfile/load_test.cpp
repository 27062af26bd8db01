// File/Open...: a team file into the current slot, and the files it
// refuses without changing anything.
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "gamedata/storage.h"
#include "screens/screens.h"
#include "teamfile/teamfile.h"
#include "support/fs_probes.h"
#include "support/golden_screen.h"
#include "support/write_watch.h"
#include "teamfile_fixture.h"

namespace fs = std::filesystem;

namespace {

using Loading = TeamFileTest;

// The name as loading gives it back: up to its NUL, less trailing blanks,
// then zero bytes.
std::vector<uint8_t> LoadedName(const std::vector<uint8_t>& game, size_t at) {
  std::vector<uint8_t> name(game.begin() + at, game.begin() + at + 20);
  size_t len = 0;
  while (len < 20 && name[len] != 0) ++len;
  while (len > 1 && name[len - 1] == ' ') --len;
  std::fill(name.begin() + len, name.end(), 0);
  return name;
}

// What slot `to` holds after loading a file saved from slot `from`.
std::vector<uint8_t> Expected(const TeamFileTest& t, std::vector<uint8_t> game, int from, int to) {
  const size_t table = t.Table();
  for (int p = 1; p <= kSlots; ++p) {
    size_t src = table + (PlayerNumber(from, p) - 1) * 42, dst = table + (PlayerNumber(to, p) - 1) * 42;
    std::vector<uint8_t> name = LoadedName(game, src + 22);
    std::copy(game.begin() + src, game.begin() + src + 22, game.begin() + dst);
    std::copy(name.begin(), name.end(), game.begin() + dst + 22);
  }
  return game;
}

// The name block and abbreviation table rebuilt with slot `to` named as
// `name`; bytes after the eighth NUL keep their contents.
void Rename(const TeamFileTest& t, std::vector<uint8_t>& game, int to, const std::string& name,
            const std::string& abbr4) {
  std::vector<std::string> names = t.Names(game);
  names[to - 1] = name;
  size_t o = t.Table() - 406;
  for (const std::string& n : names) {
    std::copy(n.begin(), n.end(), game.begin() + o);
    game[o + n.size()] = 0;
    o += n.size() + 1;
  }
  std::copy(abbr4.begin(), abbr4.end(), game.begin() + t.Table() - 328 + (to - 1) * 4);
}

TEST_F(Loading, SavedTeamLoadedIntoAnotherSlot) {
  PatchName(33, "Abcdefghijklmnopqrst");
  PatchName(34, std::string("Two  Words   \0junk", 18));
  PatchAttrs(35, std::vector<int>(22, 255));
  PatchAttrs(36, {0, 62, 63, 64, 65, 127, 128, 129, 191, 192, 254, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  PatchName(36, "Kl\x81ver");
  std::vector<uint8_t> before = Game();
  ASSERT_EQ(Save(3, "T3"), 0);
  ASSERT_EQ(Load(5, "T3"), 0);
  std::vector<uint8_t> expect = Expected(*this, before, 3, 5);
  Rename(*this, expect, 5, Names(before)[2], Abbr(before, 3));
  std::vector<uint8_t> after = Game();
  EXPECT_TRUE(after == expect) << FirstDifference(after, expect);
  EXPECT_STREQ(session_.titles[5].name, "Fenmark");
  EXPECT_STREQ(session_.titles[5].abbr, "FEN");
}

TEST_F(Loading, SameSlotRoundTrip) {
  PatchName(20, "Trailing    ");
  std::vector<uint8_t> before = Game();
  ASSERT_EQ(Save(2, "SAME"), 0);
  ASSERT_EQ(Load(2, "SAME"), 0);
  std::vector<uint8_t> after = Game();
  std::vector<uint8_t> expect = Expected(*this, before, 2, 2);
  EXPECT_TRUE(after == expect) << FirstDifference(after, expect);
}

// The note below a dialog names a temporary folder: checked here, then
// blanked so the golden screen holds the dialog alone.
void TakeNote(const ScriptConsole& sc, int y, const std::string& text) {
  EXPECT_EQ(sc.text(y, 1, int(text.size())), text);
  for (int x = 1; x <= con::kCols; ++x) con::screen().cells[y - 1][x - 1] = con::Cell{};
}

TEST_F(Loading, DialogProgressAndSuccess) {
  // Written without the save dialog, so that only the load dialog is shown.
  ASSERT_TRUE(SaveTeamFile(3, "T3.OVS"));
  ASSERT_EQ(Load(6, "T3"), 0);
  TakeNote(sc_, 25, "Loaded from " + (fs::current_path() / "T3.OVS").lexically_normal().string());
  TakeNote(sc_, 24, "Team 3 has this name and abbreviation too: change one in the editor (t, r).");
  EXPECT_TRUE(ScreenIs("load_dialog_success"));
  EXPECT_EQ(sc_.script().pending(), 0u);
  EXPECT_EQ(con::screen().cursor_shape, 0);
}

// Summary text is never loaded, and a file passed through a Unix editor
// (LF line ends) reads the same.
TEST_F(Loading, OnlyTheRawDataCountsWhateverTheLineEnds) {
  ASSERT_EQ(Save(3, "T3"), 0);
  std::vector<std::string> lines = SplitLines(ReadText("T3.OVS"));
  const std::vector<uint8_t> before = Game();
  ASSERT_EQ(Load(5, "T3"), 0);
  const std::vector<uint8_t> loaded = Game();

  std::vector<std::string> edited = lines;
  edited.erase(edited.begin() + 10, edited.begin() + 26);
  edited.insert(edited.begin() + 8, "Edited by hand: RAW Data follows, maybe.");
  struct Variant {
    const char* what;
    std::string text;
  } variants[] = {
      {"LF only", JoinLines(lines, "\n")},
      {"no line end at the end", JoinLines(lines).substr(0, JoinLines(lines).size() - 2)},
      {"summary edited", JoinLines(edited)},
      {"summary edited, LF only", JoinLines(edited, "\n")},
  };
  for (const Variant& v : variants) {
    SetGame(before);
    WriteText("V.OVS", v.text);
    EXPECT_EQ(Load(5, "V"), 0) << v.what;
    EXPECT_TRUE(Game() == loaded) << v.what << ": " << FirstDifference(Game(), loaded);
  }
}

TEST_F(Loading, OpensAFileWhoseNameDiffersInCase) {
  ASSERT_EQ(Save(3, "aussie"), 0);
  fs::rename("aussie.OVS", "aussie.ovs");
  EXPECT_EQ(Load(5, "AUSSIE"), 0);
  EXPECT_STREQ(session_.titles[5].name, "Fenmark");
}

// Values that would not fit the game are cut: the team name to the room the
// other seven leave, the abbreviation to three characters (a shorter one
// filled with blanks), a player's name to twenty.
TEST_F(Loading, ValuesAreCutToWhatTheGameHolds) {
  ASSERT_EQ(Save(3, "T3"), 0);
  std::vector<std::string> lines = SplitLines(ReadText("T3.OVS"));
  const std::string word = lines[33].substr(41);
  lines[4] = "Team_name:         " + std::string(60, 'N');
  lines[5] = "Team_abbreviation: ABCDE";
  lines[33] = "ABCDEFGHIJKLMNOPQRSTUVWXY" + std::string(16, ' ') + word;
  WriteText("CUT.OVS", JoinLines(lines));
  std::vector<uint8_t> before = Game();
  ASSERT_EQ(Load(5, "CUT"), 0);
  std::vector<uint8_t> after = Game();
  std::vector<std::string> names = Names(after);
  // The other seven names hold 59 characters, so 11 are left of 70.
  EXPECT_EQ(names[4], std::string(11, 'N'));
  EXPECT_EQ(after[Table() - 329], 0) << "the block's last byte holds the eighth NUL";
  EXPECT_EQ(Abbr(after, 5), std::string("ABC\0", 4));
  EXPECT_EQ(std::string(after.begin() + Table() + 64 * 42 + 22, after.begin() + Table() + 64 * 42 + 42),
            "ABCDEFGHIJKLMNOPQRST");
  // Nothing before the name block or between the abbreviations and the table.
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + Table() - 406, after.begin()));
  EXPECT_TRUE(std::equal(before.begin() + Table() - 296, before.begin() + Table(),
                         after.begin() + Table() - 296));

  lines[5] = "Team_abbreviation: Q";
  WriteText("CUT.OVS", JoinLines(lines));
  ASSERT_EQ(Load(5, "CUT"), 0);
  EXPECT_EQ(Abbr(Game(), 5), std::string("Q  \0", 4));
}

TEST_F(Loading, TeamNameWithBlanksInsideIsReadWhole) {
  ASSERT_EQ(Save(3, "T3"), 0);
  std::vector<std::string> lines = SplitLines(ReadText("T3.OVS"));
  lines[4] = "Team_name:   New  Side";
  WriteText("T3.OVS", JoinLines(lines));
  ASSERT_EQ(Load(5, "T3"), 0);
  EXPECT_EQ(Names(Game())[4], "New  Side");
}

// The editor lets a team be named with blanks alone; its file must load
// back. The abbreviation comes back as the same three blanks, the name
// (whose leading blanks are skipped) as an empty name.
TEST_F(Loading, BlankTeamNameAndAbbreviationLoadBack) {
  PlayerAndTitles r = ReadPlayerAndTitles(33);
  std::strcpy(r.titles[3].name, "  ");
  std::strcpy(r.titles[3].abbr, "   ");
  PutPlayer(33, r.player, r.titles);
  ASSERT_EQ(Save(3, "BLANK"), 0);
  std::vector<std::string> lines = SplitLines(ReadText("BLANK.OVS"));
  ASSERT_EQ(lines[5], "Team_abbreviation:    ");
  ASSERT_EQ(Load(5, "BLANK"), 0);
  EXPECT_EQ(sc_.text(20, 5, 24), "Success. Press a key");
  EXPECT_EQ(Names(Game())[4], "");
  EXPECT_EQ(Abbr(Game(), 5), std::string("   \0", 4));
  lines[5] = "Team_abbreviation:";
  WriteText("BLANK.OVS", JoinLines(lines));
  ASSERT_EQ(Load(6, "BLANK"), 0);
  EXPECT_EQ(Abbr(Game(), 6), std::string("   \0", 4));
}

using Damage = std::function<void(std::vector<std::string>&)>;

struct Damaged {
  const char* what;
  Damage damage;
};

std::string Word(const std::vector<std::string>& lines, int line) { return lines[line - 1].substr(41); }

const Damaged kDamaged[] = {
    {"empty file", [](auto& l) { l.clear(); }},
    {"header cut short", [](auto& l) { l.resize(4); }},
    {"ends after the team name", [](auto& l) { l.resize(5); }},
    {"no RAW_Data: word", [](auto& l) { l[31] = "RAW_data:"; }},
    {"a word of 200 characters", [](auto& l) { l[20] = std::string(200, 'x'); }},
    {"fifteen raw lines", [](auto& l) { l.resize(48); }},
    {"ends inside the last raw line", [](auto& l) { l[48].resize(50); }},
    {"coded word of 29", [](auto& l) { l[39].pop_back(); }},
    {"coded word of 31", [](auto& l) { l[39] += 'A'; }},
    {"coded word of 200", [](auto& l) { l[39] = l[39].substr(0, 41) + std::string(200, 'A'); }},
    {"character outside the code", [](auto& l) { l[39][50] = '*'; }},
    {"name field not in its columns", [](auto& l) { l[33] = "Bob " + Word(l, 34); }},
    {"text after the coded word", [](auto& l) { l[33] += " and more"; }},
    {"no empty line after RAW_Data:", [](auto& l) { l.erase(l.begin() + 32); }},
    {"two coded words on one line", [](auto& l) { l[40] = l[40] + " " + Word(l, 42); }},
    {"first label changed", [](auto& l) { l[0] = "File_Sumary V4.20:"; }},
    {"no Team_number: label", [](auto& l) { l[3] = "Team_no:           3"; }},
    {"no Team_name: label", [](auto& l) { l[4] = "Name:              Fenmark"; }},
    {"no Team_abbreviation: label", [](auto& l) { l[5] = "Team_abbrev:       FEN"; }},
    {"labels in lower case", [](auto& l) { l[4][0] = 't'; }},
    // The names lie ahead of the player table, which is found by this text.
    {"team name holding Very fast", [](auto& l) { l[4] = "Team_name:         Very fast"; }},
    {"a summary line of 1000 characters in short words",
     [](auto& l) { for (int i = 0; i < 250; ++i) l[20] += " ab"; }},
    {"larger than 64 KiB after a whole team",
     [](auto& l) { l.insert(l.end(), 7000, std::string(9, ' ')); }},
};

TEST_F(Loading, DamagedFilesChangeNothing) {
  ASSERT_TRUE(SaveTeamFile(3, "T3.OVS"));  // no save dialog behind the load dialog
  const std::vector<std::string> good = SplitLines(ReadText("T3.OVS"));
  for (const Damaged& d : kDamaged) {
    std::vector<std::string> lines = good;
    d.damage(lines);
    WriteText("BAD.OVS", JoinLines(lines));
    const std::vector<uint8_t> before = Game();
    session_.team = 5;
    ReadPlayerInto(session_, 65);
    const Session kept = session_;
    sc_.script().keys("BAD\r ");
    EXPECT_EQ(LoadTeam(session_), 1) << d.what;
    // The message covers all of "Loading BAD.OVS..." and nothing follows it.
    EXPECT_TRUE(ScreenIs("load_dialog_error")) << d.what;
    EXPECT_TRUE(Game() == before) << d.what;
    EXPECT_EQ(std::memcmp(&kept.titles, &session_.titles, sizeof kept.titles), 0) << d.what;
    EXPECT_EQ(std::memcmp(&kept.record, &session_.record, sizeof kept.record), 0) << d.what;
    EXPECT_EQ(sc_.script().pending(), 0u) << d.what;
  }
}

// A player's name may hold the word RAW_Data:; the raw section is found by
// the file's layout, not by the first such word in the summary.
TEST_F(Loading, PlayerNamedRawDataLoadsBack) {
  PatchName(33, "RAW_Data:");
  PatchName(40, "Mr RAW_Data: Jones");
  std::vector<uint8_t> before = Game();
  ASSERT_EQ(Save(3, "RAW"), 0);
  ASSERT_EQ(Load(5, "RAW"), 0);
  std::vector<uint8_t> expect = Expected(*this, before, 3, 5);
  Rename(*this, expect, 5, Names(before)[2], Abbr(before, 3));
  EXPECT_TRUE(Game() == expect) << FirstDifference(Game(), expect);
}

TEST_F(Loading, MissingFileOrEmptyEntryChangesNothing) {
  const std::vector<uint8_t> before = Game();
  fs::create_directory("DIR.OVS");
  EXPECT_EQ(Load(5, "NONE"), 1);
  EXPECT_EQ(sc_.text(17, 5, 34), "File not found. Press a key   ");
  EXPECT_EQ(Load(5, "DIR"), 1);
  EXPECT_EQ(sc_.text(17, 5, 34), "Error during load. Press a key");
  sc_.script().key(13);
  EXPECT_EQ(LoadTeam(session_), 1);
  EXPECT_EQ(sc_.text(17, 5, 34), std::string(30, ' '));
  EXPECT_TRUE(Game() == before);
}

}  // namespace

namespace {

// The new team reaches the game file in one go, so an editor killed while
// loading leaves the old team or the new one, never half of each.
TEST_F(Loading, TeamIsWrittenInOneGo) {
  ASSERT_EQ(Save(3, "T3"), 0);
  std::optional<int> closes = WrittenCloses(gd_.game(), [&] { EXPECT_EQ(Load(5, "T3"), 0); });
  if (!closes) GTEST_SKIP() << "no watch of a file's changes on this system";
  EXPECT_EQ(*closes, 1);
}

TEST_F(Loading, WithoutTheDialogTheSameTeam) {
  ASSERT_EQ(Save(3, "T3"), 0);
  const std::vector<uint8_t> before = Game();
  ASSERT_EQ(Load(5, "T3"), 0);
  const std::vector<uint8_t> by_dialog = Game();
  SetGame(before);
  ASSERT_TRUE(LoadTeamFile(5, "T3.OVS"));
  EXPECT_TRUE(Game() == by_dialog) << FirstDifference(Game(), by_dialog);
  SetGame(before);
  if (NamesHaveCase(".")) {  // the path as given, no case match
    EXPECT_FALSE(LoadTeamFile(5, "t3.ovs"));
    EXPECT_TRUE(Game() == before);
  }
  std::vector<std::string> lines = SplitLines(ReadText("T3.OVS"));
  lines[4] = "Team_name:         Very fast";
  WriteText("FAST.OVS", JoinLines(lines));
  EXPECT_FALSE(LoadTeamFile(5, "FAST.OVS"));
  EXPECT_TRUE(Game() == before);
}

}  // namespace
