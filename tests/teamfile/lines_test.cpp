// The summary line and the raw line of one player.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "teamfile/teamfile.h"

namespace {

// Compares SummaryLine and RawLine with literal text on players built in memory, so no game file
// is needed. Make zeroes a record, which keeps a NUL after the copied name, and sets four skills;
// the tests then set the fields they check.
PlayerRecord Make(const char* name) {
  PlayerRecord p{};
  std::strncpy(p.name, name, sizeof p.name - 1);
  p.bat_skill = 48;    // batting 14.9
  p.bowl_skill = 31;    // bowling 1.0
  p.field_skill = 100;  // fielding 14.5
  p.run_skill = 195;  // running 14.8
  return p;
}

TEST(SummaryLine, FieldsInTheirColumns) {
  PlayerRecord p = Make("Abcdefghijklmnopqrst");  // 20 characters
  // All four bits set give L, A/R, Bat and K; the next test has none set and expects R, Spec, Bowl
  // and a blank.
  p.flags = 8 | 2 | 4 | 1;
  p.bowler_type = 2;
  // Low and high byte form one count of tenths: 196 + 1 * 256 = 452, shown as 45.2.
  p.bat_average_low = 196;  // 45.2
  p.bat_average_high = 1;
  p.field_position = 12;
  p.run_speed = 4;
  EXPECT_EQ(SummaryLine(p),
            "Abcdefghijklmnopqrst      L A/R  Bat  K Fast 14.9  1.0 14.5 14.8 45.2 0.0 "
            "Third man Very Fast");
}

TEST(SummaryLine, OtherFlagsAndExtremeAverages) {
  PlayerRecord p = Make("Smith");
  p.bat_skill = 242;   // 1.0
  p.bowl_skill = 189;   // 14.9
  p.field_skill = 70;   // 1.0
  p.run_skill = 70;   // 1.0
  // 253 has 01 in its two lowest bits, hence Med; the higher bits must not matter.
  p.bowler_type = 1 | 252;
  p.bat_average_low = p.bat_average_high = 255;  // 6553.5
  p.bowl_average_high = 1;             // 25.6
  p.run_speed = 0;
  EXPECT_EQ(SummaryLine(p),
            "Smith                     R Spec Bowl   Med   1.0 14.9  1.0  1.0 6553.5 25.6 "
            "Keeper    Very Slow");
}

TEST(SummaryLine, BowlerTypesByTheirBits) {
  struct Case {
    int bowler_type;
    // For 3 the Fast bit wins over the Med bit.
    const char* text;
  } cases[] = {{0, "Spin "}, {1, "Med  "}, {2, "Fast "}, {3, "Fast "}, {4, "Spin "}};
  for (const Case& c : cases) {
    PlayerRecord p = Make("X");
    p.bowler_type = static_cast<int16_t>(c.bowler_type);
    EXPECT_EQ(SummaryLine(p).substr(40, 5), c.text) << c.bowler_type;
  }
}

// Values without a text leave only the separating blanks.
TEST(SummaryLine, UnnamedPositionAndSpeed) {
  PlayerRecord p = Make("X");
  p.field_position = 13;
  p.run_speed = 5;
  // An unnamed position is not padded to its column, so Medium moves left.
  EXPECT_EQ(SummaryLine(p).substr(45), "14.9  1.0 14.5 14.8 0.0 0.0  ");
  p.run_speed = 2;
  EXPECT_EQ(SummaryLine(p).substr(45), "14.9  1.0 14.5 14.8 0.0 0.0  Medium");
}

TEST(RawLine, NameFieldBlankAndWord) {
  PlayerRecord p = Make("Abcdefghijklmnopqrst");
  std::string line = RawLine(p);
  ASSERT_EQ(line.size(), 71u);
  // 20 name bytes and 21 blanks put the coded word at column 41, where the loading tests expect
  // it.
  EXPECT_EQ(line.substr(0, 41), "Abcdefghijklmnopqrst" + std::string(21, ' '));
  EXPECT_EQ(line.substr(41), EncodeWord(p));
}

// Names are code page 437 bytes, written as they are.
TEST(RawLine, NameBytesUnchanged) {
  PlayerRecord p = Make("H. M\x81ller");
  EXPECT_EQ(RawLine(p).substr(0, 10), "H. M\x81ller ");
  EXPECT_EQ(SummaryLine(p).substr(0, 10), "H. M\x81ller ");
}

}  // namespace
