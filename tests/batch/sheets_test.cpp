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
  for (int n = 1; n <= kPlayers; ++n) {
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
  for (int n = 1; n <= kPlayers; ++n) {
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
  for (int n = 1; n <= kPlayers; ++n) {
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

// Saved with ';' and in a Windows code page: the code page is named.
TEST(WrongSave, AnEncodingIsNamedWhateverTheSeparator) {
  ImportResult r = Apply("player;name\r\n1;x\r\n2;Zo\xEB\r\n", Generated());
  EXPECT_EQ(r.problems,
            (std::vector<std::string>{
                "in.csv:3: the file is not UTF-8 (it looks like Windows-1252): save it as UTF-8"}));
}

const std::string kSmall = "player,name,hand\r\n1,Zoe,Left\r\n";
// As export writes the first columns, with a description that holds ';'.
const std::string kExported =
    "player,team,slot,team_name,abbreviation,name,hand,photo,description\r\n"
    "1,1,1,\"Wombat Downs\",\"WDN\",\"N. Upcott\",Left,46,\"Big head;Long brown hair\"\r\n";
const char kUtf16[] = "in.csv:1: the file is UTF-16: save it as UTF-8";
const char kCp1252[] = "the file is not UTF-8 (it looks like Windows-1252): save it as UTF-8";

INSTANTIATE_TEST_SUITE_P(
    Import, WrongSaves,
    testing::Values(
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

namespace {

// How a tool saves the sheet it was given: the separator, the decimal
// mark, which cells it quotes, and what it adds or rewrites of its own.
struct Tool {
  const char* name;
  char separator = ',';
  bool decimal_comma = false;  // 41,9 (a German or French locale)
  bool quote_text = true;      // the text cells in quotes
  bool quote_all = false;      // every cell in quotes (R, csvkit -U 1)
  int index = -1;              // a first column without a name: 0.., 1.. (pandas, R)
  bool floats = false;         // whole numbers as 1.0 (pandas with an empty cell)
  bool decimals2 = false;      // every number with two decimals (VisiData's float)
  bool bits = false;           // yes and no as 1 and 0 (csvsql)
  bool upper_header = false;   // "Player", "TEAM" and blanks around
  int empty_columns = 0;       // empty columns at the end (a spreadsheet's used range)
  bool notes = false;          // a column of the user's own
  const char* line_end = "\r\n";
  bool bom = false;
};

void PrintTo(const Tool& t, std::ostream* os) { *os << t.name; }

std::string Quote(const std::string& s) {
  std::string q = "\"";
  for (char ch : s) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return q + "\"";
}

std::string Cell(const std::string& text, bool quoted) { return quoted ? Quote(text) : text; }

// The whole game as the tool would save its export.
std::string SavedBy(const Tool& tool, const GameTables& g) {
  const std::string sep(1, tool.separator);
  std::string out = tool.bom ? "\xEF\xBB\xBF" : "";
  auto row = [&](std::vector<std::string> cells) {
    for (int i = 0; i < tool.empty_columns; ++i) cells.push_back("");
    for (size_t i = 0; i < cells.size(); ++i) out += (i ? sep : "") + cells[i];
    out += tool.line_end;
  };
  std::vector<std::string> header;
  if (tool.index >= 0) header.push_back(Cell("", tool.quote_all));
  for (int c = 0; c < kColumnCount; ++c) {
    std::string name = ColumnName(Column(c));
    if (tool.upper_header) name = (c % 2 ? " " : "") + std::string(1, char(std::toupper(name[0]))) + name.substr(1);
    header.push_back(Cell(name, tool.quote_all));
  }
  if (tool.notes) header.push_back("notes");
  row(header);
  for (int n = 1; n <= kPlayers; ++n) {
    std::vector<std::string> cells;
    if (tool.index >= 0) cells.push_back(Cell(std::to_string(tool.index + n - 1), tool.quote_all));
    for (int i = 0; i < kColumnCount; ++i) {
      auto c = Column(i);
      std::string v = CellText(c, g, n);
      if (IsTextColumn(c)) v = SheetText(v);
      bool number = IsNumberColumn(c) && v.find_first_not_of("0123456789.") == std::string::npos;
      if (number && v.find('.') == std::string::npos && (tool.floats || tool.decimals2))
        v += tool.decimals2 ? ".00" : ".0";
      else if (number && tool.decimals2)
        v += "0";
      if (tool.bits && (c == Column::Keeper || c == Column::AllRounder)) v = v == "yes" ? "1" : "0";
      if (number && tool.decimal_comma) v = Replaced(v, '.', ',');
      bool quoted = tool.quote_all || (IsTextColumn(c) && tool.quote_text) ||
                    v.find(tool.separator) != std::string::npos;
      cells.push_back(Cell(v, quoted));
    }
    if (tool.notes) cells.push_back(n % 3 ? "" : "re-check form");
    row(cells);
  }
  return out;
}

class ToolSaves : public testing::TestWithParam<Tool> {};

// The untouched round trip through each tool changes nothing, and what
// the tool added is named in a note.
TEST_P(ToolSaves, ChangeNothing) {
  const Tool& tool = GetParam();
  const GameTables g = Generated();
  ImportResult r = Apply(SavedBy(tool, g), g);
  ASSERT_EQ(r.problems, std::vector<std::string>{});
  EXPECT_TRUE(SameTables(r.after, g));
  std::vector<std::string> notes;
  if (tool.index >= 0)
    notes.push_back("in.csv:1: column 1 (A) has no name and holds the row numbers " +
                    std::to_string(tool.index) + " to " + std::to_string(tool.index + 127) +
                    " (an index or row names): ignored");
  if (tool.notes) notes.push_back("in.csv:1: \"notes\": not a column of the game: ignored");
  EXPECT_EQ(r.notes, notes);
}

INSTANTIATE_TEST_SUITE_P(
    Import, ToolSaves,
    testing::Values(
        Tool{"LibreOfficeGerman", ';', true},
        Tool{"GnumericFrench", ',', true, true, true},
        Tool{"ExcelGerman", ';', true, false, false, -1, false, false, false, false, 3, false, "\r\n", true},
        Tool{"PandasToCsv", ',', false, false, false, 0, true, false, false, false, 0, false, "\n"},
        Tool{"RWriteCsv", ',', false, true, true, 1, false, false, false, false, 0, false, "\n"},
        Tool{"VisiDataTabs", '\t', false, false, false, -1, false, true},
        Tool{"Csvsql", ',', false, false, false, -1, false, false, true},
        Tool{"PipesWithOwnNotes", '|', false, true, false, -1, false, false, false, true, 0, true},
        Tool{"SpreadsheetWithEmptyColumns", ',', false, true, false, -1, false, false, false, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// An export in the ';' and decimal-comma form reads back without a switch.
TEST(ExportForms, SemicolonsAndDecimalCommasComeBackAsTheyWere) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    GameTables g = seed <= 2 ? Generated(seed) : RandomTables(seed);
    for (char sep : {';', '\t', '|', ','}) {
      std::string csv = ExportCsv(g, CsvForm{sep, true});
      ImportResult r = Apply(csv, g);
      ASSERT_EQ(r.problems, std::vector<std::string>{}) << seed << " " << sep;
      EXPECT_TRUE(SameTables(r.after, g));
    }
  }
  std::vector<std::string> lines = Lines(ExportCsv(Generated(), CsvForm{';', true}));
  EXPECT_EQ(lines[0].substr(0, 18), "player;team;slot;t");
  EXPECT_NE(lines[1].find(";\"" + TeamNameText(Generated().teams[1]) + "\";"), std::string::npos);
  const std::string average = FieldText(Column::BattingAverage, PlayerIn(Generated(), 1));
  EXPECT_NE(lines[1].find(";" + Replaced(average, '.', ',') + ";"), std::string::npos) << lines[1];
}

struct Refused {
  const char* name;
  std::string csv;
  std::vector<std::string> problems;
};

void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

class RefusedSaves : public testing::TestWithParam<Refused> {};

// What a tool may have changed on its own is refused, with what to do.
TEST_P(RefusedSaves, SayWhatToDo) {
  GameTables g = Generated();
  std::memcpy(g.teams[1].name, "Ash\0", 4);
  std::memcpy(g.teams[1].abbr, "ASH", 4);
  std::memcpy(g.teams[2].name, "Box\0", 4);
  std::memcpy(g.teams[2].abbr, "BOX", 4);
  ImportResult r = Apply(GetParam().csv, g);
  EXPECT_EQ(r.problems, GetParam().problems);
  EXPECT_EQ(r.players + r.team_names + r.abbreviations, 0);
}

std::string TeamRows(int team, const std::string& name, const std::string& abbr, int moved_slot = 0) {
  std::string out;
  for (int s = 1; s <= kSlots; ++s) {
    bool moved = s == moved_slot;
    out += std::to_string(team) + "," + std::to_string(s) + "," + (moved ? "Ash" : name) + "," +
           (moved ? "ASH" : abbr) + "\n";
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Import, RefusedSaves,
    testing::Values(
        Refused{"ThousandsSeparators", "player;batting_average;bowling_average\n1;1.234,5;1 234\n",
                {"in.csv:2: batting_average: \"1.234,5\" has a thousands separator: write the number without it",
                 "in.csv:2: bowling_average: \"1 234\" has a thousands separator: write the number without it"}},
        Refused{"CommaEitherWay", "player;batting_average\n1;1,200\n2;0,500\n3;1234,500\n",
                {"in.csv:2: batting_average: \"1,200\" may be 1.200 or 1200: write it with a decimal "
                 "point and no thousands separator"}},
        Refused{"MissingValuesOfR", "\"\",\"player\",\"batting_skill\"\n\"1\",1,NA\n",
                {"in.csv:2: batting_skill: \"NA\" marks a missing value: leave the cell empty instead "
                 "(in R, write.csv(x, na = \"\"))"}},
        Refused{"MisreadAsWindows1252", "player,name\n1,M\xC3\x83\xC2\xBCller\n",
                {"in.csv:2: name: \"M\xC3\x83\xC2\xBCller\": this looks like UTF-8 that was read as "
                 "Windows-1252 once: re-open the file as UTF-8"}},
        Refused{"HeaderSortedIntoTheBody", "1,x\n2,y\nplayer,name\n3,z\n",
                {"in.csv:3: this is the header row, below line 1: move it back to the top (a sort may "
                 "have taken it along)"}},
        Refused{"HeaderTwice", "player,name\n1,x\nplayer,name\n3,z\n",
                {"in.csv:3: the header row again: remove it"}},
        Refused{"ColumnWithoutANameButValues", "player,,name\n1,7,x\n2,,y\n",
                {"in.csv:1: column 2 (B) has no name but holds values (line 2: \"7\"): give it a name "
                 "or remove it"}},
        Refused{"Xlsx", std::string("PK\x03\x04\x14\0\0\0", 8) + "[Content_Types].xml...xl/workbook.xml",
                {"in.csv:1: this is an .xlsx file: save it as CSV, or import it as it is"}},
        Refused{"ZipCutShort", std::string("PK\x03\x04\x14\0\0\0xl/", 11),
                {"in.csv:1: this is an .xlsx file: save it as CSV, or import it as it is"}},
        Refused{"Ods", std::string("PK\x03\x04\x14\0\0\0\0\0", 10) + std::string(20, '\0') +
                           "mimetypeapplication/vnd.oasis.opendocument.spreadsheetPK",
                {"in.csv:1: this is an .ods file: save it as CSV, or import it as it is"}},
        // A player of team 1 put on team 2's first row, its titles along.
        Refused{"RowMovedToAnotherTeam",
                "team,slot,team_name,abbreviation\n" + TeamRows(2, "Box", "BOX", 1),
                {"in.csv:2: team_name: \"Ash\" and \"ASH\" are the name and abbreviation of team 1, "
                 "but player 17 is in team 2: was the row moved from team 1? Give it team 2's or "
                 "leave the cells empty"}},
        // Told on the row whose name takes the eight past 70, not the last.
        Refused{"TeamNameGrowsPastTheRoom",
                "player,team_name\n1,Ash\n17," + std::string(60, 'b') + "\n33,El\n",
                {"in.csv:3: team_name: the eight team names would have 80 characters together; the "
                 "game holds 70"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Composed and decomposed accents are the same letter to code page 437.
TEST(SheetText, DecomposedAccentsAreTheirLetters) {
  GameTables g = Generated();
  ImportResult r = Apply("player,name,team_name\n1,Rene\xCC\x81,Zu\xCC\x88rich\n", g);
  ASSERT_EQ(r.problems, std::vector<std::string>{});
  EXPECT_STREQ(PlayerIn(r.after, 1).name, "Ren\x82");
  EXPECT_STREQ(r.after.teams[1].name, "Z\x81rich");
}

}  // namespace

namespace {

// A column without a name is left aside only when it is empty or holds
// row numbers in order; rows may lack the cells of empty columns at the end.
TEST(SheetColumns, UnnamedColumnsAreLeftAsideOnlyWhenTheyHoldNothingOfTheUsers) {
  GameTables g = Generated();
  ImportResult r = Apply("Unnamed: 0,player,name,,\n5,1,Ann,,\n9,2,Bo\n", g);
  ASSERT_EQ(r.problems, std::vector<std::string>{});
  EXPECT_EQ(r.notes, std::vector<std::string>{"in.csv:1: column 1 (A) has no name and holds the row "
                                              "numbers 5 to 9 (an index or row names): ignored"});
  EXPECT_STREQ(PlayerIn(r.after, 2).name, "Bo");
  EXPECT_EQ(Apply("  ,player,name\n3,1,Ann\n1,2,Bo\n", g).problems,
            std::vector<std::string>{"in.csv:1: column 1 (A) has no name but holds values (line 2: "
                                     "\"3\"): give it a name or remove it"});
  EXPECT_EQ(Apply(",player,name\n0,1,Ann\n,2,Bo\n", g).problems,
            std::vector<std::string>{"in.csv:1: column 1 (A) has no name but holds values (line 2: "
                                     "\"0\"): give it a name or remove it"});
}

}  // namespace
