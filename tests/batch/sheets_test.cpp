// The CSV as spreadsheet programs give it back: numbers in their own form,
// truth values, empty rows, other line ends, quoted and prefixed text, and
// the wrong saves that are named for what they are.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/fields.h"
#include "tables_fixture.h"

namespace {

// A skill or average cell as a spreadsheet may write the same value:
// 0 as shown, 1 with a zero more ("8.80"), 2 a whole number without its
// ".0" ("7"), else with two zeros more. A display no number reads as (a
// running skill stored below its scale) only as shown.
std::string SheetForm(const std::string& shown, int form) {
  if (form == 0 || shown.find('-') != std::string::npos) return shown;
  if (form == 1) return shown + "0";
  if (shown.size() > 2 && shown.compare(shown.size() - 2, 2, ".0") == 0)
    return shown.substr(0, shown.size() - 2);
  return shown + "00";
}

// The tables with `set` applied to every player, n = 1..128.
template <typename F>
GameTables EveryPlayer(const GameTables& g, F set) {
  GameTables out = g;
  for (int n = 1; n <= 128; ++n) {
    PlayerRecord p = PlayerIn(out, n);
    set(n, p);
    SetPlayerIn(out, n, p);
  }
  return out;
}

// The column of every player in the form, as an import reads it.
ImportResult ImportForms(const GameTables& g, const std::vector<Column>& columns, int form) {
  std::string csv = "player";
  for (Column c : columns) csv += std::string(",") + ColumnName(c);
  csv += "\r\n";
  for (int n = 1; n <= 128; ++n) {
    csv += std::to_string(n);
    for (Column c : columns) csv += "," + SheetForm(FieldText(c, PlayerIn(g, n)), form);
    csv += "\r\n";
  }
  return Apply(csv, g);
}

// Every byte a skill may hold, given back in each form of the value it
// shows, changes nothing: not the bytes that show alike but are not the
// editor's own entry of that value, and not a running speed set apart
// from the one the running skill would give.
TEST(SheetValues, EveryStoredSkillByteInEveryFormOfItsValueChangesNothing) {
  const GameTables g = Generated();
  const struct {
    Column column;
    int attr;
  } skills[] = {{Column::BattingSkill, 3}, {Column::BowlingSkill, 7},
                {Column::FieldingSkill, 11}, {Column::RunningSkill, 15}};
  for (const auto& s : skills) {
    for (int half = 0; half < 2; ++half) {
      GameTables before = EveryPlayer(g, [&](int n, PlayerRecord& p) {
        Attr(p, s.attr) = int16_t(half * 128 + n - 1);
        p.run_speed = int16_t((RunShown(p.run_skill).whole / 3 + 2) % 5);
      });
      for (int form = 0; form < 4; ++form) {
        ImportResult r = ImportForms(before, {s.column}, form);
        ASSERT_EQ(r.problems, std::vector<std::string>{}) << ColumnName(s.column) << " form " << form;
        EXPECT_TRUE(SameTables(r.after, before)) << ColumnName(s.column) << " form " << form;
        EXPECT_EQ(DiffTables(before, r.after), std::vector<std::string>{});
      }
    }
  }
}

// Every value both averages may hold, each form of it.
TEST(SheetValues, EveryStoredAverageInEveryFormOfItsValueChangesNothing) {
  const GameTables g = Generated();
  for (unsigned first = 0; first < 65536; first += 128) {
    GameTables before = EveryPlayer(g, [&](int n, PlayerRecord& p) {
      unsigned tenths = first + unsigned(n) - 1;
      AverageStore(tenths, p.bat_average_low, p.bat_average_high);
      AverageStore(65535 - tenths, p.bowl_average_low, p.bowl_average_high);
    });
    for (int form = 0; form < 4; ++form) {
      ImportResult r = ImportForms(before, {Column::BattingAverage, Column::BowlingAverage}, form);
      ASSERT_EQ(r.problems, std::vector<std::string>{}) << first << " form " << form;
      ASSERT_TRUE(SameTables(r.after, before)) << first << " form " << form;
    }
  }
}

// Words in any case and truth values for yes and no: the same values.
TEST(SheetValues, WordsInAnyCaseAndTruthValuesChangeNothing) {
  const GameTables g = Generated();
  std::vector<Column> words = {Column::Hand,       Column::AllRounder,       Column::Role,
                               Column::Keeper,     Column::BowlerType,       Column::FieldingPosition,
                               Column::RunningSpeed};
  std::string csv = "player";
  for (Column c : words) csv += std::string(",") + ColumnName(c);
  csv += "\n";
  for (int n = 1; n <= 128; ++n) {
    csv += std::to_string(n);
    for (Column c : words) {
      std::string text = FieldText(c, PlayerIn(g, n));
      if (text == "yes" || text == "no")
        text = n % 2 ? (text == "yes" ? "TRUE" : "FALSE") : (text == "yes" ? "True" : "false");
      else
        for (char& ch : text) ch = char(n % 2 ? std::toupper(ch) : std::tolower(ch));
      csv += "," + text;
    }
    csv += "\n";
  }
  ImportResult r = Apply(csv, g);
  ASSERT_EQ(r.problems, std::vector<std::string>{});
  EXPECT_TRUE(SameTables(r.after, g));
}

// A value that differs is still applied by the editor's rules, whatever
// form it comes in: the running skill sets the speed.
TEST(SheetValues, ADifferentValueInASpreadsheetsFormIsApplied) {
  GameTables g = Generated();
  PlayerRecord p = PlayerIn(g, 1);
  p.run_skill = int16_t(RunStored(7, 1));
  p.run_speed = 0;
  p.bat_skill = 19;  // shows 14.1
  p.flags = int16_t(p.flags & ~(kKeeper | kAllRounder));
  SetPlayerIn(g, 1, p);
  ImportResult r =
      Apply("player,running_skill,batting_skill,keeper,all_rounder\n1,7,14.00,TRUE,true\n", g);
  ASSERT_EQ(r.problems, std::vector<std::string>{});
  PlayerRecord q = PlayerIn(r.after, 1);
  EXPECT_EQ(q.run_skill, 124);  // 7.0: 9 * 7 + 61
  EXPECT_EQ(q.run_speed, 2);
  EXPECT_EQ(q.bat_skill, 60);    // 14.0
  EXPECT_EQ(q.flags & (kKeeper | kAllRounder), kKeeper | kAllRounder);
  r = Apply("player,keeper,batting_average\n1,False,8.80\n", g);
  ASSERT_EQ(r.problems, std::vector<std::string>{});
  EXPECT_EQ(PlayerIn(r.after, 1).flags & kKeeper, 0);
  EXPECT_EQ(FieldText(Column::BattingAverage, PlayerIn(r.after, 1)), "8.8");
}

struct SheetName {
  const char* text;  // a player's and a team's name
  const char* cell;  // as export writes it
};

void PrintTo(const SheetName& s, std::ostream* os) { *os << s.text; }

class SheetNames : public testing::TestWithParam<SheetName> {};

// Text cells are always quoted, and carry a ' where a spreadsheet would
// run them; an import takes the ' off again, and the round trip is exact.
TEST_P(SheetNames, AreQuotedAndGuardedAndComeBackAsThemselves) {
  GameTables g = Generated();
  PlayerRecord p = PlayerIn(g, 1);
  std::memset(p.name, 0, sizeof p.name);
  std::strcpy(p.name, GetParam().text);
  p.photo_number = 46;  // "Big head;Long brown hair"
  SetPlayerIn(g, 1, p);
  std::memset(g.teams[1].name, 0, sizeof g.teams[1].name);
  std::strcpy(g.teams[1].name, GetParam().text);
  std::memcpy(g.teams[1].abbr, "-AB", 4);
  std::string csv = ExportCsv(g);
  std::string cell = GetParam().cell;
  std::vector<std::string> lines = Lines(csv);
  EXPECT_EQ(lines[1].rfind("1,1,1," + cell + ",\"'-AB\"," + cell + ",", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(",46,\"Big head;Long brown hair\","), std::string::npos) << lines[1];
  ImportResult r = Apply(csv, g);
  ASSERT_EQ(r.problems, std::vector<std::string>{});
  EXPECT_TRUE(SameTables(r.after, g));
  // The cell read alone gives the name.
  r = Apply("player,name\n2," + cell + "\n", g);
  ASSERT_EQ(r.problems, std::vector<std::string>{});
  if (*GetParam().text) {
    EXPECT_STREQ(PlayerIn(r.after, 2).name, GetParam().text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Export, SheetNames,
    testing::Values(SheetName{"N. Upcott", "\"N. Upcott\""},
                    SheetName{"=1+1", "\"'=1+1\""},
                    SheetName{"=cmd|' /C calc'!A0", "\"'=cmd|' /C calc'!A0\""},
                    SheetName{"+44", "\"'+44\""}, SheetName{"-x", "\"'-x\""},
                    SheetName{"@SUM(A1)", "\"'@SUM(A1)\""},
                    // A ' of the name's own ahead of a formula start: one
                    // more, so that taking one off is never a guess.
                    SheetName{"'=x", "\"''=x\""}, SheetName{"''-x", "\"'''-x\""},
                    SheetName{"'abc", "\"'abc\""}, SheetName{"'", "\"'\""},
                    SheetName{"a=b", "\"a=b\""},
                    SheetName{"O\"Neil; J ", "\"O\"\"Neil; J \""}, SheetName{"", "\"\""}));

// UTF-16 as the bytes of each character, the high byte first or last.
std::string Utf16(const std::string& ascii, bool big_endian, bool bom) {
  std::string out = bom ? (big_endian ? "\xFE\xFF" : "\xFF\xFE") : "";
  for (char c : ascii) out += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

std::string Replaced(std::string s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
  return s;
}

struct WrongSave {
  const char* name;
  std::string csv;
  std::string problem;
};

void PrintTo(const WrongSave& w, std::ostream* os) { *os << w.name; }

class WrongSaves : public testing::TestWithParam<WrongSave> {};

// One line that says what is wrong and what to do; nothing applied.
TEST_P(WrongSaves, AreNamedInOneLine) {
  GameTables g = Generated();
  ImportResult r = Apply(GetParam().csv, g);
  EXPECT_EQ(r.problems, std::vector<std::string>{GetParam().problem});
  EXPECT_EQ(r.players + r.team_names + r.abbreviations, 0);
}

// Saved both with ';' and in a Windows code page: both said at once.
TEST(WrongSave, ASeparatorAndAnEncodingAreBothNamed) {
  ImportResult r = Apply("player;name\r\n1;x\r\n2;Zo\xEB\r\n", Generated());
  EXPECT_EQ(r.problems,
            (std::vector<std::string>{
                "in.csv:1: fields are separated by ';': save with ',' (comma) as the separator",
                "in.csv:3: the file is not UTF-8 (it looks like Windows-1252): save it as UTF-8"}));
}

const std::string kSmall = "player,name,hand\r\n1,Zoe,Left\r\n";
// As export writes the first columns, with a description that holds ';'.
const std::string kExported =
    "player,team,slot,team_name,abbreviation,name,hand,photo,description\r\n"
    "1,1,1,\"Wombat Downs\",\"WDN\",\"N. Upcott\",Left,46,\"Big head;Long brown hair\"\r\n";
const char kSemicolons[] = "in.csv:1: fields are separated by ';': save with ',' (comma) as the separator";
const char kUtf16[] = "in.csv:1: the file is UTF-16: save it as UTF-8";
const char kCp1252[] = "the file is not UTF-8 (it looks like Windows-1252): save it as UTF-8";

INSTANTIATE_TEST_SUITE_P(
    Import, WrongSaves,
    testing::Values(
        WrongSave{"Semicolons", Replaced(kExported, ',', ';'), kSemicolons},
        WrongSave{"SemicolonsQuoted", "\"player\";\"name\"\r\n1;\"a;b\"\r\n", kSemicolons},
        WrongSave{"Tabs", Replaced(kExported, ',', '\t'),
                  "in.csv:1: fields are separated by tabs: save with ',' (comma) as the separator"},
        WrongSave{"Utf16LittleEndian", Utf16(kSmall, false, true), kUtf16},
        WrongSave{"Utf16BigEndianWithoutMark", Utf16(kSmall, true, false), kUtf16},
        WrongSave{"Windows1252", "player,name\r\n1,x\r\n2,Zo\xEB\r\n3,\x93Q\x94\r\n",
                  std::string("in.csv:3: ") + kCp1252},
        WrongSave{"Windows1252AmongUtf8", "player,name\n1,Zo\xC3\xAB\n2,Zo\xEB\n",
                  std::string("in.csv:3: ") + kCp1252},
        WrongSave{"Windows1252WithCrLineEnds", "player,name\r1,x\r2,\xE9\r",
                  std::string("in.csv:3: ") + kCp1252},
        WrongSave{"NeitherUtf8NorWindows1252", "player,name\n1,\xE9\x81\n",
                  "in.csv:2: the file is not UTF-8: save it as UTF-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// A row of empty cells, whatever its width, is a blank line.
TEST(SheetRows, EmptyRowsAreSkipped) {
  GameTables g = Generated();
  ImportResult r = Apply("player,name\r\n,\r\n1,Ann\r\n,,,,\r\n\"\",\"\"\r\n\r\n2,Bo\r\n,", g);
  ASSERT_EQ(r.problems, std::vector<std::string>{});
  EXPECT_STREQ(PlayerIn(r.after, 1).name, "Ann");
  EXPECT_STREQ(PlayerIn(r.after, 2).name, "Bo");
}

// Lines that end in a CR alone, as old Mac programs save them, are counted
// as lines, a CR inside a quoted cell too.
TEST(SheetRows, CrLineEndsAreCountedInProblems) {
  GameTables g = Generated();
  ImportResult r =
      Apply("player,name,hand\r1,A,Left\r2,B,Lft\r3,\"C\rD\",x\r4,E,\r5\r6,F,Right\n7,G,Up\r\n", g);
  EXPECT_EQ(r.problems,
            (std::vector<std::string>{
                "in.csv:3: hand: expected Left or Right, not \"Lft\"",
                "in.csv:4: name: character 2 (U+000D) is not in code page 437",
                "in.csv:4: hand: expected Left or Right, not \"x\"",
                "in.csv:7: 1 fields where the header has 3",
                "in.csv:9: hand: expected Left or Right, not \"Up\""}));
}

}  // namespace
