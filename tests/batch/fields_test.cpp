// The CSV's field mapping: every column's text for stored values, and cells
// read back by the player editor's rules, good values and bad.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "batch/fields.h"

namespace {

// A player whose game-data bits around the flags and the bowler type are
// set, so that a field change shows if it touches them.
PlayerRecord Base() {
  PlayerRecord p{};
  std::strcpy(p.name, "N. Upcott");
  p.bat_skill = 151;  // batting 7.5
  p.bat_average_low = 163;  // batting average 41.9
  p.bat_average_high = 1;
  p.bowl_skill = 20;  // bowling 1.9
  p.field_skill = 98;  // fielding 13.5
  p.field_position = 8;   // Point
  p.run_skill = 84;  // running 2.5
  p.run_speed = 0;
  p.photo_number = 46;
  p.bowler_type = 0xFC | 1;  // Medium
  p.flags = 0xF0;      // Right, specialist, bowler, no keeper
  return p;
}

struct Good {
  Column column;
  const char* text;
  int attr;     // the attribute byte to look at
  int stored;   // what it must hold afterwards
  int attr2 = 0, stored2 = 0;  // a second byte that changes with it
};

void PrintTo(const Good& g, std::ostream* os) {
  *os << ColumnName(g.column) << " \"" << g.text << "\"";
}

class GoodCells : public testing::TestWithParam<Good> {};

TEST_P(GoodCells, StoreByTheEditorsRules) {
  const Good& g = GetParam();
  PlayerRecord p = Base();
  ASSERT_EQ(SetField(g.column, g.text, p), "");
  EXPECT_EQ(Attr(p, g.attr), g.stored);
  if (g.attr2) {
    EXPECT_EQ(Attr(p, g.attr2), g.stored2);
  }
  // Only the field's own bytes change.
  PlayerRecord base = Base();
  for (int n = 1; n <= 22; ++n) {
    if (n != g.attr && n != g.attr2) {
      EXPECT_EQ(Attr(p, n), Attr(base, n)) << "byte" << n;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Columns, GoodCells,
    testing::Values(
        Good{Column::Hand, "Left", 22, 0xF8}, Good{Column::Hand, "RIGHT", 22, 0xF0},
        Good{Column::AllRounder, "yes", 22, 0xF2}, Good{Column::AllRounder, "No", 22, 0xF0},
        Good{Column::Role, "batsman", 22, 0xF4}, Good{Column::Keeper, "YES", 22, 0xF1},
        Good{Column::BowlerType, "Fast", 21, 0xFE}, Good{Column::BowlerType, "spin", 21, 0xFC},
        Good{Column::BowlerType, "1", 21, 0xFD}, Good{Column::Photo, "71", 19, 71},
        Good{Column::Photo, "0", 19, 0},
        Good{Column::BattingSkill, "14.9", 3, 48}, Good{Column::BattingSkill, "1", 3, 242},
        Good{Column::BattingSkill, "1.0", 3, 242}, Good{Column::BowlingSkill, "14", 7, 200},
        Good{Column::BowlingSkill, "1.9", 7, 20}, Good{Column::FieldingSkill, "13.6", 11, 98},
        Good{Column::FieldingSkill, "13.4", 11, 97}, Good{Column::FieldingSkill, "14.9", 11, 100},
        Good{Column::RunningSkill, "14.8", 15, 195, 17, 4},
        Good{Column::RunningSkill, "9.0", 15, 142, 17, 3},
        // The average as written, exactly: no float rounds 45.3 down.
        Good{Column::BattingAverage, "45.5", 5, 199, 6, 1},
        Good{Column::BattingAverage, "45.3", 5, 197, 6, 1},
        Good{Column::BattingAverage, "6553.5", 5, 255, 6, 255},
        Good{Column::BowlingAverage, "25.5", 9, 255, 10, 0},
        Good{Column::BowlingAverage, "0", 9, 0, 10, 0},
        Good{Column::FieldingPosition, "Third man", 13, 12},
        Good{Column::FieldingPosition, "silly MID off", 13, 11},
        Good{Column::FieldingPosition, "0", 13, 0},
        Good{Column::RunningSpeed, "very fast", 17, 4}, Good{Column::RunningSpeed, "2", 17, 2},
        // What spreadsheets write for the same values.
        Good{Column::Keeper, "TRUE", 22, 0xF1}, Good{Column::AllRounder, "True", 22, 0xF2},
        Good{Column::Keeper, "FALSE", 22, 0xF0}, Good{Column::BattingSkill, "7.50", 3, 151},
        Good{Column::BowlingSkill, "14.000", 7, 200},
        Good{Column::BattingAverage, "45.30", 5, 197, 6, 1},
        // Whole numbers as a float column writes them, and csvsql's 1 and 0.
        Good{Column::Photo, "31.00", 19, 31}, Good{Column::Photo, "1.0", 19, 1},
        Good{Column::BowlerType, "2.0", 21, 0xFE}, Good{Column::Keeper, "1", 22, 0xF1},
        Good{Column::AllRounder, "0", 22, 0xF0}));

struct Bad {
  Column column;
  const char* text;
  const char* message;  // a part of what is reported
};

void PrintTo(const Bad& b, std::ostream* os) {
  *os << ColumnName(b.column) << " \"" << b.text << "\"";
}

class BadCells : public testing::TestWithParam<Bad> {};

TEST_P(BadCells, AreReportedAndChangeNothing) {
  const Bad& b = GetParam();
  PlayerRecord p = Base();
  std::string error = SetField(b.column, b.text, p);
  EXPECT_NE(error.find(b.message), std::string::npos) << error;
  PlayerRecord base = Base();
  EXPECT_EQ(std::memcmp(&p, &base, sizeof p), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, BadCells,
    testing::Values(
        Bad{Column::Hand, "Lft", "expected Left or Right"}, Bad{Column::Keeper, "y", "yes or no"},
        Bad{Column::Role, "Keeper", "Batsman or Bowler"},
        Bad{Column::BowlerType, "3", "Spin, Medium, Fast or 0 to 2"},
        Bad{Column::BowlerType, "Slow", "Spin, Medium, Fast"},
        Bad{Column::Photo, "72", "0 to 71"}, Bad{Column::Photo, "-1", "0 to 71"},
        Bad{Column::Photo, "1.5", "0 to 71"}, Bad{Column::Photo, "1.", "0 to 71"},
        Bad{Column::Keeper, "2", "yes or no"}, Bad{Column::Hand, "1", "Left or Right"},
        Bad{Column::BattingSkill, "15", "out of range (1.0 to 14.9)"},
        Bad{Column::BattingSkill, "0.5", "out of range"},
        // Just off the step: the values on either side of it.
        Bad{Column::BattingSkill, "1.15", "\"1.15\": skills have one decimal: 1.1 or 1.2"},
        Bad{Column::BattingSkill, "8.95", "skills have one decimal: 8.9 or 9.0"},
        Bad{Column::BattingSkill, "14.95", "skills have one decimal: 14.9"},
        Bad{Column::RunningSkill, "8.85", "skills have one decimal: 8.8"},
        Bad{Column::Hand, "TRUE", "expected Left or Right"},
        Bad{Column::Role, "false", "Batsman or Bowler"},
        Bad{Column::BattingSkill, "abc", "not a skill"},
        Bad{Column::BattingSkill, " 7.5", "not a skill"},
        Bad{Column::BattingSkill, "7.", "not a skill"},
        Bad{Column::BowlingSkill, "+3", "not a skill"},
        Bad{Column::RunningSkill, "14.9", "no tenth of 9"},
        Bad{Column::BattingAverage, "6553.6", "out of range (0.0 to 6553.5)"},
        Bad{Column::BattingAverage, "29.15", "\"29.15\": averages have one decimal: 29.1 or 29.2"},
        Bad{Column::BattingAverage, "6553.55", "averages have one decimal: 6553.5"},
        Bad{Column::BattingAverage, "6553.65", "not an average"},
        Bad{Column::BattingAverage, "x", "not an average: \"x\" (a number from 0.0 to 6553.5 with one decimal)"},
        Bad{Column::BattingAverage, "-1", "not an average"},
        Bad{Column::BowlingAverage, "1e3", "not an average"},
        Bad{Column::BowlingAverage, "99999999999", "not an average"},
        Bad{Column::FieldingPosition, "13", "Wicket-keeper, Slip"},
        Bad{Column::FieldingPosition, "Keeper", "or 0 to 12"},
        Bad{Column::RunningSpeed, "5", "or 0 to 4"},
        Bad{Column::Name, "Bartholomew Quintrell", "21 characters; the game holds 20"},
        Bad{Column::Name, "Ren\xE2\x82\xAC", "character 4 (U+20AC) is not in code page 437"},
        Bad{Column::Name, "Ren\xC3", "character 4 is not UTF-8"},
        Bad{Column::Name, "\xC0\xAE", "character 1 is not UTF-8"},  // overlong
        Bad{Column::Description, "x", "not a player field"}));

TEST(Fields, TextForValuesWithoutANameIsTheirNumber) {
  PlayerRecord p = Base();
  p.bowler_type = 0xFF;  // bowler type 3
  p.field_position = 13;
  p.run_speed = 5;
  p.photo_number = 200;
  p.bat_skill = 47;  // the batting rule's remainder 0
  EXPECT_EQ(FieldText(Column::BowlerType, p), "3");
  EXPECT_EQ(FieldText(Column::FieldingPosition, p), "13");
  EXPECT_EQ(FieldText(Column::RunningSpeed, p), "5");
  EXPECT_EQ(FieldText(Column::Photo, p), "200");
  EXPECT_EQ(FieldText(Column::Description, p), "");
  EXPECT_EQ(FieldText(Column::BattingSkill, p), "14.1");
}

TEST(Fields, TextOfEveryColumnAsTheEditorShowsIt) {
  PlayerRecord p = Base();
  EXPECT_EQ(FieldText(Column::Name, p), "N. Upcott");
  EXPECT_EQ(FieldText(Column::Hand, p), "Right");
  EXPECT_EQ(FieldText(Column::AllRounder, p), "no");
  EXPECT_EQ(FieldText(Column::Role, p), "Bowler");
  EXPECT_EQ(FieldText(Column::Keeper, p), "no");
  EXPECT_EQ(FieldText(Column::BowlerType, p), "Medium");
  EXPECT_EQ(FieldText(Column::Photo, p), "46");
  EXPECT_EQ(FieldText(Column::Description, p), "Big head;Long brown hair");
  EXPECT_EQ(FieldText(Column::BattingSkill, p), "7.5");
  EXPECT_EQ(FieldText(Column::BattingAverage, p), "41.9");
  EXPECT_EQ(FieldText(Column::BowlingSkill, p), "1.9");
  EXPECT_EQ(FieldText(Column::BowlingAverage, p), "0.0");
  EXPECT_EQ(FieldText(Column::FieldingPosition, p), "Point");
  EXPECT_EQ(FieldText(Column::FieldingSkill, p), "13.5");
  EXPECT_EQ(FieldText(Column::RunningSkill, p), "2.5");
  EXPECT_EQ(FieldText(Column::RunningSpeed, p), "Very Slow");
}

// Control bytes as their glyphs and 0xFF as its no-break space, both ways,
// so that every byte but the NUL comes back as itself.
TEST(Fields, NamesConvertBetweenCodePage437AndUtf8BothWays) {
  EXPECT_EQ(NameText("Zo\x89 \x01\xFF"), "Zo\xC3\xAB \xE2\x98\xBA\xC2\xA0");
  for (int b = 1; b < 256; ++b) {
    std::string one(1, char(b)), back, error;
    ASSERT_TRUE(NameBytes(NameText(one), back, error)) << b << ": " << error;
    EXPECT_EQ(back, one) << b;
  }
}

TEST(Fields, NameIsStoredWithNothingOfTheOldOneAfterIt) {
  PlayerRecord p = Base();
  ASSERT_EQ(SetField(Column::Name, "Ab", p), "");
  EXPECT_EQ(std::string(p.name, 24), std::string("Ab") + std::string(22, '\0'));
  ASSERT_EQ(SetField(Column::Name, "Bartholomew Quintrel", p), "");  // exactly 20
  EXPECT_EQ(std::string(p.name, 20), "Bartholomew Quintrel");
}

TEST(Fields, TeamTitles) {
  TeamTitle t{};
  std::strcpy(t.name, "Wombat Downs");
  std::strcpy(t.abbr, "WD ");
  EXPECT_EQ(TeamNameText(t), "Wombat Downs");
  EXPECT_EQ(AbbrText(t), "WD");
  ASSERT_EQ(SetAbbr("a", t), "");
  EXPECT_EQ(std::string(t.abbr, 4), std::string("a  \0", 4));
  EXPECT_NE(SetAbbr("ABCD", t).find("1 to 3"), std::string::npos);
  ASSERT_EQ(SetTeamName("Kangaroo Flat", t), "");
  EXPECT_EQ(TeamNameText(t), "Kangaroo Flat");
  EXPECT_NE(SetTeamName(std::string(71, 'x'), t).find("hold 70"), std::string::npos);
  // The text the player table is found by, ahead of the table, would move it.
  EXPECT_NE(SetTeamName("KaFlVery fastat", t).find("by which the player table is found"),
            std::string::npos);
  EXPECT_EQ(TeamNameText(t), "Kangaroo Flat");
  EXPECT_EQ(SetTeamName("Very Fast", t), "");
}

TEST(Fields, ColumnsByName) {
  EXPECT_EQ(ColumnNamed("running_speed"), Column::RunningSpeed);
  EXPECT_EQ(ColumnNamed(" Name "), Column::Name);
  EXPECT_EQ(ColumnNamed("TEAM"), Column::Team);
  EXPECT_EQ(ColumnNamed("na me"), std::nullopt);
  // A typo is near its column; a short name of the user's own is not.
  EXPECT_EQ(ColumnNear("bating_skill"), Column::BattingSkill);
  EXPECT_EQ(ColumnNear("Batting_Skil"), Column::BattingSkill);
  EXPECT_EQ(ColumnNear("nmae"), Column::Name);
  EXPECT_EQ(ColumnNear("batting_skilled"), Column::BattingSkill);
  EXPECT_EQ(ColumnNear("bat_skill"), std::nullopt);  // four letters off
  EXPECT_EQ(ColumnNear("notes"), std::nullopt);
  EXPECT_EQ(ColumnNear("age"), std::nullopt);
  EXPECT_EQ(ColumnNames(", ").substr(0, 19), "player, team, slot,");
}

// The columns in the order users' sheets and scripts have them: a new
// column goes on the end, and none moves.
TEST(Columns, OrderOfTheSheetsWritten) {
  EXPECT_EQ(ColumnNames(","),
            "player,team,slot,team_name,abbreviation,name,hand,all_rounder,role,keeper,"
            "bowler_type,photo,description,batting_skill,batting_average,bowling_skill,"
            "bowling_average,fielding_position,fielding_skill,running_skill,running_speed");
}

// The table's sorts of column, which export, import and the workbook go by.
TEST(Columns, TextNumbersAndReadOnlyOnes) {
  auto those = [](bool (*is)(Column)) {
    std::string names;
    for (const ColumnRule& rule : kColumns)
      if (is(rule.column)) names += std::string(names.empty() ? "" : ",") + rule.name;
    return names;
  };
  EXPECT_EQ(those(IsTextColumn), "team_name,abbreviation,name,description");
  EXPECT_EQ(those(IsReadOnlyColumn), "player,team,slot,description");
  EXPECT_EQ(those(IsNumberColumn),
            "player,team,slot,photo,batting_skill,batting_average,bowling_skill,"
            "bowling_average,fielding_skill,running_skill");
  EXPECT_EQ(those(IsPlayerField).substr(0, 10), "name,hand,");
}

// No bit of the stored record stands for two columns, and the bits that
// the columns leave are the game's own ones: the bits above the flags and
// the bowler type, and the numbered bytes.
TEST(Columns, EachBitOfTheRecordBelongsToOneColumnAtMost) {
  int owned[kRecordSize] = {};
  for (const ColumnRule& rule : kColumns)
    for (OwnedBits bits : OwnedBytes(rule.column)) {
      ASSERT_TRUE(bits.offset >= 0 && bits.offset < kRecordSize) << rule.name;
      EXPECT_EQ(owned[bits.offset] & bits.mask, 0) << rule.name << " at " << bits.offset;
      owned[bits.offset] |= bits.mask;
    }
  EXPECT_EQ(owned[attr::Flags - 1], kKeeper | kAllRounder | kBatsman | kLeftHanded);
  EXPECT_EQ(owned[attr::BowlerType - 1], kBowlerType);
  for (int n : {1, 2, 4, 8, 12, 14, 16, 18, 20}) EXPECT_EQ(owned[n - 1], 0) << "byte" << n;
  for (int i = attr::kCount; i < kRecordSize; ++i) EXPECT_EQ(owned[i], 0xFF) << "name byte " << i;
}

}  // namespace

// What a message shows of a cell or a file name: nothing raw reaches the
// terminal, escaping twice changes nothing more, and a cell is cut after
// kQuotedMost characters, though never a value the game can store.
TEST(Fields, MessagesShowCellsEscapedAndLongOnesCut) {
  const std::string evil = "evil\x1B]0;OWNED\x07\x1B[2J\xC2\x9B\xFF.csv";
  const std::string shown = "evil\\x1B]0;OWNED\\x07\\x1B[2J\\u009B\\xFF.csv";
  EXPECT_EQ(Escaped(evil), shown);
  EXPECT_EQ(Escaped(shown), shown);
  EXPECT_EQ(Escaped("N. Upc\xC3\xB6tt"), "N. Upc\xC3\xB6tt");

  const std::string longest(kQuotedMost, 'W');  // more than a team name holds
  EXPECT_GE(kQuotedMost, kMaxTeamNames);
  EXPECT_EQ(Quoted(longest), "\"" + longest + "\"");
  EXPECT_EQ(Quoted(longest + "X"), "\"" + longest + "\"\u2026");
  // Characters are counted, not bytes, and a stray byte is cut as one.
  const std::string umlauts = std::string(kQuotedMost - 1, 'W') + "\xC3\xB6\xC3\xB6";
  EXPECT_EQ(Quoted(umlauts), "\"" + std::string(kQuotedMost - 1, 'W') + "\xC3\xB6\"\u2026");
  EXPECT_EQ(Quoted(std::string(kQuotedMost + 1, '\xFF')).size(),
            2 + 4 * size_t(kQuotedMost) + std::string("\u2026").size());
  const std::string huge(1 << 20, 'A');
  EXPECT_LT(Quoted(huge).size(), 100u);
}
