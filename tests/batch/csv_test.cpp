// Export and import of the players as CSV and the diff of two states, on
// game files from the generator and on tables filled with random bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/fields.h"
#include "gamedata/locator.h"
#include "support/gamedir.h"
#include "tables_fixture.h"
#include "support/seams.h"

namespace {

// Every cell quoted, as some spreadsheets save them.
std::string Quote(const std::string& s) {
  // A quote inside the cell is doubled, as CSV asks: a"b becomes "a""b".
  std::string q = "\"";
  for (char ch : s) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return q + "\"";
}

TEST(Export, HeaderThenOneRowPerPlayerWithCrLf) {
  GameTables g = Generated();
  std::string csv = ExportCsv(g);
  std::vector<std::string> lines = Lines(csv);
  // The header and 128 players. With the header at index 0, player n is at lines[n].
  ASSERT_EQ(lines.size(), 129u);
  EXPECT_EQ(lines[0], ColumnNames(","));
  EXPECT_EQ(lines[0].substr(0, 17), "player,team,slot,");
  PlayerRecord p = PlayerIn(g, 17);
  // Sixteen players to a team, so player 17 is the first of team 2.
  EXPECT_EQ(lines[17].substr(0, 7), "17,2,1,");
  // The commas on both sides make this match a whole cell, and the name is expected in quotes even
  // when it holds nothing that needs them.
  EXPECT_NE(lines[17].find(",\"" + FieldText(Column::Name, p) + "\","), std::string::npos);
  EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
}

TEST(Export, QuotesWhatAReaderWouldSplitOrTrim) {
  GameTables g = Generated();
  PlayerRecord p = PlayerIn(g, 1);
  // Clears the whole field first, so nothing of the generated name is left behind the end of the
  // shorter one.
  std::memset(p.name, 0, sizeof p.name);
  std::strcpy(p.name, "O\"Neil, J ");
  SetPlayerIn(g, 1, p);
  std::vector<std::string> lines = Lines(ExportCsv(g));
  // This name has three reasons to be quoted: the quote, the comma and the blank at its end, which
  // must still be there before the closing quote.
  EXPECT_NE(lines[1].find(",\"O\"\"Neil, J \","), std::string::npos) << lines[1];
}

// Export then import changes no byte, whatever the stored values are.
TEST(RoundTrip, ExportThenImportChangesNothing) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // Seeds 1 to 4 give tables as a game has them; 5 to 40 give random bytes, so stored values no
    // editor would write must survive as well.
    GameTables g = seed <= 4 ? Generated(seed) : RandomTables(seed);
    ImportResult r = Apply(ExportCsv(g), g);
    // Comparing with an empty list rather than asking empty() makes a failure print the problems
    // themselves. The checks below mean nothing after a refused import, so this one ends the test.
    ASSERT_EQ(r.problems, std::vector<std::string>{}) << "seed " << seed;
    EXPECT_TRUE(SameTables(r.after, g)) << "seed " << seed;
    EXPECT_EQ(r.players + r.team_names + r.abbreviations, 0);
    EXPECT_EQ(DiffTables(g, r.after), std::vector<std::string>{});
  }
}

// A candidate value for each kind of editable cell.
struct Candidate {
  // A reference, so that every draw moves the caller's generator on. NewValue builds a new
  // Candidate on each try; with a copied generator it would draw the same refused value for ever.
  std::mt19937& rng;
  Column c;
  // A number from 0 to n - 1; n must not be 0, as it is the divisor.
  int Pick(int n) const { return int(rng() % unsigned(n)); }
  std::string Word() const {
    std::vector<std::string> words = FieldWords(c);
    return words[size_t(Pick(int(words.size())))];
  }
  std::string operator()(const cells::PlayerName&) const {
    std::string s;
    // One to twenty bytes, each 1 to 255. Byte 0 is left out because it ends a stored name.
    // NameText then gives the UTF-8 form in which a cell holds the name.
    for (int i = 0, n = 1 + Pick(20); i < n; ++i) s += char(1 + Pick(255));
    return NameText(s);
  }
  std::string operator()(const cells::Flag&) const { return Word(); }
  std::string operator()(const cells::Named&) const { return Word(); }
  std::string operator()(const cells::Photo&) const { return std::to_string(Pick(72)); }
  std::string operator()(const cells::Skill&) const {
    // Texts from 1.0 to 14.9. Some may not show again as written once stored; NewValue draws again
    // for those.
    return std::to_string(1 + Pick(14)) + "." + std::to_string(Pick(10));
  }
  // Covers every 16-bit value, 0 to 65535, not just averages a player could have.
  std::string operator()(const cells::Average&) const { return TenthsText(unsigned(Pick(65536))); }
  // Not editable: never asked for.
  std::string operator()(const cells::Place&) const { return {}; }
  // std::visit needs a visitor that accepts each kind of cell, so these overloads must be there
  // for the code to compile.
  std::string operator()(const cells::TeamName&) const { return {}; }
  std::string operator()(const cells::Abbreviation&) const { return {}; }
  std::string operator()(const cells::Description&) const { return {}; }
};

// A new value for a column that shows again exactly as it is written.
std::string NewValue(Column c, std::mt19937& rng) {
  // Draws until SetField takes the value and FieldText shows the same text, so the test can
  // compare the imported cell with what it wrote. The loop ends only if the column has such a
  // value. The result may still equal what a given player has; the caller checks that.
  for (;;) {
    std::string value = std::visit(Candidate{rng, c}, RuleOf(c).cell);
    PlayerRecord p{};
    if (SetField(c, value, p).empty() && FieldText(c, p) == value) return value;
  }
}

// The stored bytes a change of the column may touch: its own, and for the
// running skill the speed that follows it.
std::vector<int> OwnBytes(Column c) {
  // Only the offsets are kept, not the bits, so the comparison in the test below works on whole
  // bytes. A change to another field within the same byte is left for the diff check to find.
  std::vector<int> offsets;
  for (OwnedBits bits : OwnedBytes(c)) offsets.push_back(bits.offset);
  if (c == Column::RunningSkill)
    for (OwnedBits bits : OwnedBytes(Column::RunningSpeed)) offsets.push_back(bits.offset);
  return offsets;
}

// Export, change one cell, import: exactly that field's bytes change, and
// the diff names exactly that field.
TEST(RoundTrip, OneChangedCellChangesExactlyThatField) {
  // The fixed seed makes each run draw the same players, columns and values, so a failure can be
  // repeated.
  std::mt19937 rng(7);
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    GameTables g = RandomTables(seed);
    int n = 1 + int(rng() % 128);
    std::vector<Column> editable;
    for (const ColumnRule& rule : kColumns)
      if (IsPlayerField(rule.column) && !IsReadOnlyColumn(rule.column)) editable.push_back(rule.column);
    Column c = editable[rng() % editable.size()];
    PlayerRecord old = PlayerIn(g, n);
    std::string value = NewValue(c, rng);
    // An equal cell is no change: the diff would be empty and the player count 0, and the checks
    // below would fail for no reason.
    if (value == FieldText(c, old)) continue;
    // The smallest sheet that names a player and one column. The value is quoted because a random
    // name may hold commas or quotes.
    std::string csv = std::string("player,") + ColumnName(c) + "\r\n" + std::to_string(n) +
                      "," + Quote(value) + "\r\n";
    ImportResult r = Apply(csv, g);
    ASSERT_EQ(r.problems, std::vector<std::string>{}) << ColumnName(c) << " " << value;
    EXPECT_EQ(FieldText(c, PlayerIn(r.after, n)), value);
    const auto [team, slot] = TeamSlotOf(n);
    // The same 42-byte style of record is not assumed here: SlotOffset gives the start of the
    // player's record in the team's block, in the old tables and in the imported ones.
    const uint8_t* a = g.blocks[team].data() + SlotOffset(slot);
    const uint8_t* b = r.after.blocks[team].data() + SlotOffset(slot);
    std::vector<int> own = OwnBytes(c);
    for (int i = 0; i < kRecordSize; ++i) {
      // A byte outside the field must be equal, but a byte of the field need not differ: a new
      // value may leave some of its bytes as they were.
      if (std::find(own.begin(), own.end(), i) == own.end()) {
        EXPECT_EQ(a[i], b[i]) << ColumnName(c) << ": offset " << i;
      }
    }
    for (int t = 1; t <= kTeams; ++t) {
      if (t != team) {
        EXPECT_TRUE(g.blocks[t] == r.after.blocks[t]) << "team " << t;
      }
    }
    std::vector<std::string> diff = DiffTables(g, r.after);
    // Ends the test here if the diff is empty, since diff[0] is read next.
    ASSERT_GE(diff.size(), 1u);
    // The colon and the blank pin the whole column name, so that "name" is not found inside
    // "team_name".
    EXPECT_NE(diff[0].find(std::string(": ") + ColumnName(c) + " "), std::string::npos) << diff[0];
    // Only a running skill brings a second line: the speed it sets.
    for (size_t i = 1; i < diff.size(); ++i)
      EXPECT_NE(diff[i].find(": running_speed "), std::string::npos) << diff[i];
    // Counts players, not fields: a running skill that also sets the speed is still one player.
    EXPECT_EQ(r.players, 1);
  }
}

TEST(Import, EqualCellLeavesBytesThatShowAlikeAlone) {
  GameTables g = Generated();
  PlayerRecord p = PlayerIn(g, 5);
  p.bat_skill = 19;  // shows 14.1, as 47 does; entering 14.1 would store 59
  SetPlayerIn(g, 5, p);
  // The cell's text equals what the stored 19 shows, so the import must leave the byte alone
  // instead of storing the text anew. Without that rule, importing an unedited sheet would alter
  // players.
  ImportResult r = Apply("player,batting_skill\n5,14.1\n", g);
  ASSERT_TRUE(r.problems.empty());
  EXPECT_EQ(PlayerIn(r.after, 5).bat_skill, 19);
  // Starts from the same g, where the byte is still 19. The cell now differs from what is shown,
  // so it is stored.
  r = Apply("player,batting_skill\n5,14.2\n", g);
  EXPECT_EQ(PlayerIn(r.after, 5).bat_skill, 57);  // 14.2: 60 less (13 * 2 + 5) / 10
}

TEST(Import, RunningSpeedChangedInTheRowComesAfterTheSkill) {
  GameTables g = Generated();
  PlayerRecord p = PlayerIn(g, 9);
  p.run_skill = int16_t(RunStored(2, 0));
  p.run_speed = 0;
  SetPlayerIn(g, 9, p);
  // The speed's cell is the old one: the skill's speed stands.
  ImportResult r = Apply("running_speed,running_skill,player\nVery Slow,13.0,9\n", g);
  ASSERT_TRUE(r.problems.empty());
  // The row asks for a new skill only, since its speed cell repeats the stored speed. The speed 4
  // therefore comes from the skill 13.0.
  EXPECT_EQ(PlayerIn(r.after, 9).run_speed, 4);
  r = Apply("running_speed,running_skill,player\nSlow,13.0,9\n", g);
  // Slow differs from the stored speed, so it is a change of its own and wins over the 4 that the
  // skill sets. The speed column stands before the skill in the sheet, so the outcome must not
  // hang on column order.
  EXPECT_EQ(PlayerIn(r.after, 9).run_speed, 1);
}

TEST(Import, ByTeamAndSlotWithAByteOrderMarkAndLfLineEnds) {
  GameTables g = Generated();
  // The first three bytes are the UTF-8 byte order mark; if it were kept as part of the first
  // header cell, the slot column would not be known.
  ImportResult r = Apply("\xEF\xBB\xBFslot,team,name\n3,2,Ann\xC3\xA9\n", g);
  ASSERT_EQ(r.problems, std::vector<std::string>{});
  // Team 2 slot 3 is player 16 + 3 = 19, and the two UTF-8 bytes of é become the one byte 0x82.
  EXPECT_STREQ(PlayerIn(r.after, 19).name, "Ann\x82");
  EXPECT_EQ(ImportSummary(r), "1 player changed in 1 team");
}

TEST(Import, TeamTitlesFromAnyRowOfTheTeam) {
  GameTables g = Generated();
  // Players 20 and 21 are both in team 2. The empty cells of the second row leave the titles alone
  // and do not count as disagreeing with the first.
  ImportResult r = Apply("player,team_name,abbreviation\n20,Kangaroo Flat,kf\n21,,\n", g);
  ASSERT_EQ(r.problems, std::vector<std::string>{});
  EXPECT_STREQ(r.after.teams[2].name, "Kangaroo Flat");
  // The abbreviation is filled with a blank to three characters and ended by a NUL. Both strings
  // are built with a length of 4, as the NUL would otherwise be left out of the comparison.
  EXPECT_EQ(std::string(r.after.teams[2].abbr, 4), std::string("kf \0", 4));
  // A new title does not make its team's players count as changed; titles are counted apart.
  EXPECT_EQ(ImportSummary(r), "0 players changed in 0 teams; 1 team name changed; 1 abbreviation changed");
  EXPECT_EQ(DiffTables(g, r.after)[0],
            "team 2: team_name \"" + TeamNameText(g.teams[2]) + "\" -> \"Kangaroo Flat\"");
}

TEST(Import, DescriptionIsReadOnlyButMayLagAChangedPhoto) {
  GameTables g = Generated();
  PlayerRecord p = PlayerIn(g, 1);
  p.photo_number = 5;  // "Long brown hair"
  SetPlayerIn(g, 1, p);
  // Someone who changes only the photo number leaves the old photo's text beside it, and that is
  // accepted. So is the new photo's text in the next import, while a text that fits neither is
  // refused.
  EXPECT_TRUE(Apply("player,photo,description\n1,6,Long brown hair\n", g).problems.empty());
  EXPECT_TRUE(Apply("player,photo,description\n1,6,Unshaven\n", g).problems.empty());
  EXPECT_EQ(Apply("player,description\n1,Bald\n", g).problems,
            std::vector<std::string>{
                "in.csv:2: description: is read-only: it is the text of the photo; change photo "
                "instead"});
}

TEST(Import, TeamNamesMustFitTheirBlockTogether) {
  GameTables g = Generated();
  // The six teams not named here have three characters each, so a and b fill the block exactly: 30
  // + 22 + 6 * 3 = 70.
  std::string a(30, 'a'), b(70 - 6 * 3 - 30, 'b');
  ImportResult r = Apply("player,team_name\n1," + a + "\n17," + b + "\n", g);
  EXPECT_EQ(r.problems, std::vector<std::string>{});
  // One character more makes 71. The limit is on the sum, and the problem is reported at the
  // second of the two rows that set a name.
  r = Apply("player,team_name\n1," + a + "\n17," + b + "b\n", g);
  EXPECT_EQ(r.problems, std::vector<std::string>{
                            "in.csv:3: team_name: the eight team names would have 71 characters "
                            "together; the game holds 70"});
}

// Each name alone may be harmless while the game's own bytes before the
// block complete the locator's anchor text with the first name: a problem
// of the import, not a refused write later.
TEST(Import, TitlesThatWouldHideTheTableWithTheBytesAround) {
  GameSpec spec;
  spec.names = {"Ash", "Box", "Elm", "Fir", "Oak", "Yew", "Bay", "Kew"};
  GameDir dir(spec);
  std::vector<uint8_t> d = dir.bytes();
  // The titles begin 406 bytes before the player table, so these five bytes stand right in front
  // of the first team's name. Naming that team "fast" then makes the bytes read "Very fast".
  std::memcpy(d.data() + dir.table() - 406 - 5, "Very ", 5);
  std::FILE* f = std::fopen(dir.game().c_str(), "r+b");
  // fclose is checked too, because buffered bytes may reach the file only then. The file must be
  // complete before the tables are read from it.
  ASSERT_TRUE(f && std::fwrite(d.data(), 1, d.size(), f) == d.size() && std::fclose(f) == 0);
  GameTables g = ReadGameTables();
  EXPECT_EQ(Apply("player,team_name\n1,fast\n", g).problems,
            std::vector<std::string>{"in.csv:2: team_name: the team names and abbreviations "
                                     "together would hold \"Very fast\" ahead of the player table"});
  // The match goes by case: "Very Fast" is not the text refused above, so this name is accepted.
  EXPECT_EQ(Apply("player,team_name\n1,Fast\n", g).problems, std::vector<std::string>{});
}

struct BadCsv {
  // Used as the end of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  std::string csv;
  // The whole messages, in the order in which the import reports them.
  std::vector<std::string> problems;
};

// GoogleTest finds this by the parameter's type and shows the case's name instead of its contents.
void PrintTo(const BadCsv& b, std::ostream* os) { *os << b.name; }

class Problems : public testing::TestWithParam<BadCsv> {};

TEST_P(Problems, AreAllReportedByLineAndColumnAndNothingChanges) {
  GameTables g = Generated();
  ImportResult r = Apply(GetParam().csv, g);
  // Compares the full list, so a missing, additional or reordered message fails as well as a wrong
  // text.
  EXPECT_EQ(r.problems, GetParam().problems);
  EXPECT_EQ(r.players + r.team_names + r.abbreviations, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Csv, Problems,
    testing::Values(
        BadCsv{"MisspeltAndDoubledColumns", "player,nmae,Player \n",
               {"in.csv:1: \"nmae\": unknown column; did you mean name?",
                "in.csv:1: player: the column is there twice"}},
        BadCsv{"NoColumnOfTheGame", "Spieler,Name des Spielers\n1,x\n",
               {"in.csv:1: the header names no column of the game; the columns are " + ColumnNames(", ")}},
        BadCsv{"NoWayToTellThePlayers", "team,name\n1,x\n",
               {"in.csv:1: player: no column tells the players: give player, or team and slot"}},
        BadCsv{"DuplicatePlayerByNumberAndPlace", "player,team,slot\n17,,\n,2,1\n",
               {"in.csv:3: player: player 17 is also on line 2"}},
        BadCsv{"NumberAndPlaceDisagree", "player,team,slot\n17,2,2\n",
               {"in.csv:2: player: player 17 is team 2 slot 1, not team 2 slot 2"}},
        BadCsv{"IdentificationOutOfRange", "player,team,slot\n0,9,17\n,1,\n",
               {"in.csv:2: player: expected 1 to 128, not \"0\"",
                "in.csv:2: team: expected 1 to 8, not \"9\"",
                "in.csv:2: slot: expected 1 to 16, not \"17\"",
                "in.csv:3: slot: team and slot go together"}},
        BadCsv{"RowsOfATeamDisagreeOnItsName", "player,team_name\n1,A\n2,A\n3,B\n",
               {"in.csv:4: team_name: \"B\" differs from \"A\" for team 1 on line 2"}},
        BadCsv{"AbbreviationTooLong", "player,abbreviation\n1,ABCD\n",
               {"in.csv:2: abbreviation: 4 characters; an abbreviation has 1 to 3"}},
        BadCsv{"NameTooLongAndNotInCodePage437",
               "player,name\n1,Bartholomew Quintrell\n2,\xE2\x82\xAC\n",
               {"in.csv:2: name: 21 characters; the game holds 20",
                "in.csv:3: name: character 1 (U+20AC) is not in code page 437"}},
        BadCsv{"FieldCount", "player,name\n1\n2,x,y\n",
               {"in.csv:2: 1 fields where the header has 2",
                "in.csv:3: 3 fields where the header has 2"}},
        // A quoted line end inside a cell: the row is named by its first line.
        BadCsv{"LineOfARowWithAQuotedLineEnd", "player,name\r\n1,\"a\r\nb\"\r\n2,,x\r\n",
               {"in.csv:2: name: character 2 (U+000D) is not in code page 437",
                "in.csv:4: 3 fields where the header has 2"}},
        // The CSV library's own words never; a quote left open where it opened.
        BadCsv{"QuoteLeftOpen", "player,name\n1,\"x\n2,y\n3,z\n",
               {"in.csv:2: a quote opened on this line is never closed, so the rest of the file "
                "would be one cell"}},
        BadCsv{"StrayQuote", "player,name\n1,ok\n2,a\"b\n",
               {"in.csv:3: a quote inside a cell that does not begin with one: put the cell in "
                "quotes and write the quote twice (\"a\"\"b\")"}},
        BadCsv{"TextAfterTheClosingQuote", "player,name\n1,\"a\"b\n",
               {"in.csv:2: text after the closing quote of a quoted cell: a quote inside a quoted "
                "cell is written twice (\"\")"}},
        BadCsv{"BackslashEscapes", "player,name\n1,\"O\\\"Neil\"\n",
               {"in.csv:2: a quote escaped with a backslash (\\\"): in CSV a quote inside a quoted "
                "cell is written twice (\"\"); save without an escape character"}},
        BadCsv{"Json", "[{\"player\": 1, \"name\": \"x\"}]\n",
               {"in.csv:1: this is JSON, not CSV: save the data as CSV"}},
        BadCsv{"Empty", "", {"in.csv:1: no header row"}},
        // What a file holds reaches the terminal only as text.
        BadCsv{"ControlCharactersInMessages", "player,nam\x1b\nx\x07\xC2\x9B\n",
               {"in.csv:1: \"nam\\x1B\": unknown column; did you mean name?"}},
        BadCsv{"ControlCharactersInCells", "player,hand\nx\x07,\n1,\xC2\x9B\n",
               {"in.csv:2: player: expected 1 to 128, not \"x\\x07\"",
                "in.csv:3: hand: expected Left or Right, not \"\\u009B\""}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Only what changed is written: one whole-team write per changed team, the
// titles with the first, and nothing at all (no safety copy either) when
// nothing changed.
TEST(WriteGameTables, WritesOnlyTheTeamsThatChanged) {
  GameDir dir;
  GameTables before = ReadGameTables();
  // Equal tables must give 0 and leave the game file as it was, byte for byte, with no safety copy
  // beside it.
  EXPECT_EQ(WriteGameTables(before, before), 0);
  EXPECT_EQ(dir.bytes(), dir.original());
  EXPECT_TRUE(ReadFileBytes(dir.dir() + "/ovalstr.bak").empty());

  GameTables after = before;
  // Player 40 is in team 3, slot 8: 2 * 16 + 8.
  PlayerRecord p = PlayerIn(after, 40);
  p.bat_skill = 48;
  SetPlayerIn(after, 40, p);
  std::strcpy(after.teams[6].name, "Kew");
  // The result is 1 although two teams are touched: team 6 has only a new name, and the titles go
  // out with the write of team 3.
  EXPECT_EQ(WriteGameTables(before, after), 1);
  std::vector<uint8_t> now = dir.bytes();
  size_t base = size_t(dir.table());
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] == dir.original()[i]) continue;
    // The titles take the 110 bytes from 406 to 296 before the table. A team takes 672 bytes, so
    // team 3 lies from 1344 up to 2016 past its start. A changed byte anywhere else is an error.
    bool titles = i >= base - 406 && i < base - 296;
    bool team3 = i >= base + 2 * 672 && i < base + 3 * 672;
    EXPECT_TRUE(titles || team3) << "offset " << i;
  }
  // The locator is reset before reading back, so that the check does not lean on what it found
  // before the write.
  ResetLocator();
  GameTables stored = ReadGameTables();
  EXPECT_TRUE(SameTables(stored, after));
}

}  // namespace
