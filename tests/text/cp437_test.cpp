// Code page 437 against Unicode, byte by byte.
#include <gtest/gtest.h>

#include "text/cp437.h"

// Checks chosen bytes against their characters, then the way back for bytes 1 to 255, and -1 for
// characters the page lacks.
TEST(Cp437, BothWays) {
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U' ');
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(Cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode(0x1F), U'\u25BC');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0xB0), U'\u2591');
  EXPECT_EQ(Cp437ToUnicode(0xC9), U'\u2554');
  EXPECT_EQ(Cp437ToUnicode(0xE1), U'\u00DF');
  EXPECT_EQ(Cp437ToUnicode(0xFE), U'\u25A0');
  // 0x00 and 0xFF both read as a space, so 0 is skipped and 0xFF is reached from the no-break
  // space.
  for (int b = 1; b < 256; ++b) {
    char32_t u = b == 0xFF ? U'\u00A0' : Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_EQ(UnicodeToCp437(u), b) << b;
  }
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\u00C0'), -1);
}
