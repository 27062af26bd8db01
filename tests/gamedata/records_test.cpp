// The shared records and the conversions between stored bytes and what the
// user sees and types.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>

#include "gamedata/records.h"

namespace {

// Checks the arithmetic between the bytes of a stored player record and the values a user reads or
// types. Tables of cases pair a function pointer with its input and expected result, so one loop
// can run several skill rules and name the rule and value when a case fails. Round trips then join
// each storing function to its showing function. The remaining tests cover averages split over two
// bytes, the packing of whole records and the name lookups, which answer null outside their range.
struct ShownCase {
  const char* rule;
  Skill (*shown)(int);
  int stored;
  Skill skill;
};

TEST(SkillDisplay, StoredBytesShowAsTheGameShowsThem) {
  // Batting runs downwards: 242 less 5 is 16 steps of 14 with 13 left over, and 17 - 16 gives the
  // whole part 1, shown as 1.0. Whole parts are held within 1 to 14 while the tenth still follows
  // the remainder, so 255 shows 1.1 and 19 shows 14.1.
  const ShownCase cases[] = {
      {"bat", BatShown, 48, {14, 9}},   {"bat", BatShown, 242, {1, 0}},
      {"bat", BatShown, 151, {7, 5}},   {"bat", BatShown, 47, {14, 1}},
      {"bat", BatShown, 19, {14, 1}},   {"bat", BatShown, 0, {14, 1}},
      {"bat", BatShown, 255, {1, 1}},
      {"bowl", BowlShown, 31, {1, 0}},  {"bowl", BowlShown, 32, {2, 1}},
      {"bowl", BowlShown, 189, {14, 9}}, {"bowl", BowlShown, 200, {14, 0}},
      {"bowl", BowlShown, 0, {1, 1}},   {"bowl", BowlShown, 33, {2, 9}},
      {"bowl", BowlShown, 44, {2, 0}},  {"bowl", BowlShown, 45, {3, 1}},
      {"bowl", BowlShown, 46, {3, 9}},  {"bowl", BowlShown, 255, {14, 8}},
      {"field", FieldShown, 70, {1, 0}}, {"field", FieldShown, 73, {1, 0}},
      {"field", FieldShown, 100, {14, 5}}, {"field", FieldShown, 101, {14, 0}},
      {"field", FieldShown, 0, {1, 0}},  {"field", FieldShown, 98, {13, 5}},
      {"run", RunShown, 70, {1, 0}},    {"run", RunShown, 195, {14, 8}},
      {"run", RunShown, 196, {14, 0}},  {"run", RunShown, 0, {1, 0}},
      {"run", RunShown, 60, {1, 0}},    {"run", RunShown, 61, {1, 0}},
  };
  for (const ShownCase& c : cases) {
    EXPECT_EQ(c.shown(c.stored), c.skill) << c.rule << " " << c.stored;
  }
}

// Within one whole step the tenths fall as the stored value grows, and a
// remainder of 0 shows as tenth 1 rather than carrying.
TEST(SkillDisplay, TenthsWithinOneStep) {
  // Fourteen remainders share ten tenths, so 8, 5, 2 and 1 each appear twice. The stored value 5 +
  // 14 * 6 + 1 = 90 shows 11.9 and 102, the last of the step, shows 11.0.
  const int bat[14] = {1, 9, 8, 8, 7, 6, 5, 5, 4, 3, 2, 2, 1, 0};
  for (int r = 0; r < 14; ++r) {
    EXPECT_EQ(BatShown(5 + 14 * 6 + r), (Skill{11, bat[r]})) << "remainder " << r;
  }
  // Bowling steps are 13 wide and start from 6, and the whole part rises with the byte where
  // batting's falls: 97 to 109 all show a whole part of 7.
  const int bowl[13] = {1, 9, 8, 8, 7, 6, 5, 4, 3, 3, 2, 1, 0};
  for (int r = 0; r < 13; ++r) {
    EXPECT_EQ(BowlShown(6 + 13 * 7 + r), (Skill{7, bowl[r]})) << "remainder " << r;
  }
}

TEST(SkillEntry, TypedValuesStoreByTheRules) {
  struct Case {
    const char* rule;
    int (*stored)(int, int);
    int whole, tenth, byte;
  };
  // Where two bytes show the same value, storing must settle on one of them: batting 7.5 becomes
  // 151, with remainder 6, although remainder 7 also shows tenth 5. Fielding keeps halves only, so
  // 13.6 is stored as 98 and 13.4 as 97.
  const Case cases[] = {
      {"bat", BatStored, 14, 9, 48},    {"bat", BatStored, 1, 0, 242},
      {"bat", BatStored, 7, 5, 151},    {"bowl", BowlStored, 1, 9, 20},
      {"bowl", BowlStored, 1, 0, 31},   {"bowl", BowlStored, 14, 9, 189},
      {"bowl", BowlStored, 14, 0, 200}, {"field", FieldStored, 13, 6, 98},
      {"field", FieldStored, 13, 4, 97}, {"field", FieldStored, 1, 0, 73},
      {"run", RunStored, 1, 0, 70},     {"run", RunStored, 14, 8, 195},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.stored(c.whole, c.tenth), c.byte) << c.rule << " " << c.whole << "." << c.tenth;
}

// Every value the dialogs accept shows again exactly as typed (fielding:
// as the half it is kept as).
TEST(SkillEntry, EveryEntryShowsAsTyped) {
  for (int a = 1; a <= 14; ++a) {
    for (int b = 0; b <= 9; ++b) {
      EXPECT_EQ(BatShown(BatStored(a, b)), (Skill{a, b})) << a << "." << b;
      EXPECT_EQ(BowlShown(BowlStored(a, b)), (Skill{a, b})) << a << "." << b;
      EXPECT_EQ(FieldShown(FieldStored(a, b)), (Skill{a, b >= 5 ? 5 : 0})) << a << "." << b;
      // A running step has nine values, tenths 0 to 8, so a tenth of 9 has no byte of its own:
      // 14.0 is 187, 14.8 is 195 and 196 already belongs to the next step.
      if (b <= 8) {
        EXPECT_EQ(RunShown(RunStored(a, b)), (Skill{a, b})) << a << "." << b;
      }
    }
  }
}

TEST(Averages, TenthsInTwoBytes) {
  // Starting both halves at -1 shows that AverageStore sets each of them. 452 is 1 * 256 + 196,
  // and a half of 255 must stay 255 in its int16_t rather than turn negative.
  int16_t low = -1, high = -1;
  AverageStore(452, low, high);
  EXPECT_EQ(high, 1);
  EXPECT_EQ(low, 196);
  EXPECT_EQ(AverageTenths(low, high), 452u);
  AverageStore(65535, low, high);
  EXPECT_EQ(high, 255);
  EXPECT_EQ(low, 255);
  EXPECT_EQ(AverageTenths(255, 255), 65535u);
  AverageStore(0, low, high);
  EXPECT_EQ(AverageTenths(low, high), 0u);
}

// The typed text is a float; its product with ten is formed exactly, so a
// 45.3 held as slightly less than 45.3 loses its last tenth.
TEST(Averages, TypedAverageTruncatesTheExactProduct) {
  // The nearest float to 45.3 lies just below it, so ten times it is about 452.99999 and truncates
  // to 452. A product rounded back to float would give 453.
  EXPECT_EQ(TypedTenths(45.3f), 452);
  EXPECT_EQ(TypedTenths(45.5f), 455);
  EXPECT_EQ(TypedTenths(45.2f), 452);
  EXPECT_EQ(TypedTenths(0.0f), 0);
  EXPECT_EQ(TypedTenths(6553.5f), 65535);
  EXPECT_EQ(TypedTenths(0.09f), 0);
  // Truncation goes towards zero, so -25.7 becomes -25 and not -26.
  EXPECT_EQ(TypedTenths(-2.57f), -25);
}

// Four characters such as "1e30" or "inf" make floats no long can hold.
TEST(Averages, TypedAverageOutOfRangeSaturates) {
  EXPECT_EQ(TypedTenths(1e30f), LONG_MAX);
  EXPECT_EQ(TypedTenths(-1e30f), LONG_MIN);
  EXPECT_EQ(TypedTenths(std::numeric_limits<float>::infinity()), LONG_MAX);
  EXPECT_EQ(TypedTenths(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(StoredRecord, UnpackTakesEveryByteAndTerminatesTheName) {
  uint8_t rec[kRecordSize];
  for (int i = 0; i < 22; ++i) rec[i] = uint8_t(200 + i);
  std::memcpy(rec + 22, "Bartholomew Quintrel", 20);  // 20 characters, no NUL
  PlayerRecord p;
  // The 0x7F fill leaves no zero in the record, so the name can end properly only if UnpackRecord
  // writes the NUL itself.
  std::memset(&p, 0x7F, sizeof p);
  p.bat_skill = -5;
  UnpackRecord(rec, p);
  for (int n = 1; n <= 22; ++n) EXPECT_EQ(Attr(p, n), 199 + n) << "byte" << n;
  EXPECT_EQ(p.bat_skill, 202);
  EXPECT_STREQ(p.name, "Bartholomew Quintrel");
}

TEST(StoredRecord, PackKeepsLowBitsInFieldOrder) {
  PlayerRecord p{};
  for (int n = 1; n <= 22; ++n) Attr(p, n) = int16_t(n);
  // 300 does not fit a byte and is stored as 44, its low eight bits; the flags of -1 become 255 in
  // the same way.
  p.bat_skill = 300;
  p.flags = -1;
  std::strcpy(p.name, "J. Ormsby");
  uint8_t rec[kRecordSize];
  std::memset(rec, 0xEE, sizeof rec);
  PackRecord(p, rec);
  EXPECT_EQ(rec[0], 1);
  EXPECT_EQ(rec[2], 300 & 0xFF);
  EXPECT_EQ(rec[20], 21);
  EXPECT_EQ(rec[21], 255);
  // Ten bytes take in the NUL after the nine characters of the name.
  EXPECT_EQ(std::memcmp(rec + 22, "J. Ormsby\0", 10), 0);
  PlayerRecord back{};
  UnpackRecord(rec, back);
  EXPECT_EQ(back.bowler_type, 21);
  EXPECT_STREQ(back.name, "J. Ormsby");
}

TEST(NameTables, PositionsAndSpeeds) {
  EXPECT_STREQ(FieldPositionName(0), "Wicket-keeper");
  EXPECT_STREQ(FieldPositionName(11), "Silly mid off");
  EXPECT_STREQ(FieldPositionName(12), "Third man");
  EXPECT_STREQ(FieldPositionShort(3), "S leg    ");
  EXPECT_STREQ(FieldPositionShort(4), "M wicket ");
  // Short names are padded with blanks to nine characters, and a new one must keep that width.
  for (int v = 0; v <= 12; ++v) EXPECT_EQ(std::strlen(FieldPositionShort(v)), 9u) << v;
  EXPECT_STREQ(SpeedName(0), "Very Slow");
  EXPECT_STREQ(SpeedName(4), "Very Fast");
  for (int v : {-1, 13, 255}) {
    EXPECT_EQ(FieldPositionName(v), nullptr);
    EXPECT_EQ(FieldPositionShort(v), nullptr);
  }
  EXPECT_EQ(SpeedName(5), nullptr);
}

}  // namespace
