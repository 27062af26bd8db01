// The six-bit code and the coded word of the raw data lines.
#include <gtest/gtest.h>

#include <string>

#include "teamfile/teamfile.h"

namespace {

// Checks the word that packs a player's 22 attribute bytes into 30 six-bit characters. The first
// four characters carry bit 7 of the attributes, six to a character and four in the last; the next
// four carry bit 6 likewise, and the other 22 hold the low six bits in attribute order. Attr
// counts attributes from 1.
PlayerRecord WithAllBytes(int v) {
  PlayerRecord p{};
  for (int n = 1; n <= 22; ++n) Attr(p, n) = static_cast<int16_t>(v);
  return p;
}

TEST(SixBit, CodeIsItsOwnInverseOverItsCharacters) {
  const std::string code = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789{}";
  for (int v = 0; v < 64; ++v) {
    EXPECT_EQ(SixBitChar(v), code[v]) << v;
    EXPECT_EQ(SixBitValue(code[v]), v) << code[v];
  }
  // Covers NUL and the values that are negative where char is signed.
  for (int c = 0; c < 256; ++c) {
    if (code.find(static_cast<char>(c)) != std::string::npos) continue;
    EXPECT_EQ(SixBitValue(static_cast<char>(c)), -1) << c;
  }
}

// 64 has only bit 6 set, so the second carrier group reads 63, 63, 63, 15, written }}}P, and the
// rest is A.
TEST(SixBit, CodedWordsOfUniformPlayers) {
  struct Case {
    int value;
    std::string word;
  } cases[] = {
      {0, std::string(30, 'A')},
      {255, "}}}P}}}P" + std::string(22, '}')},
      {64, "AAAA}}}P" + std::string(22, 'A')},
      {128, "}}}P" + std::string(26, 'A')},
      {63, std::string(8, 'A') + std::string(22, '}')},
      {62, std::string(8, 'A') + std::string(22, '{')},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeWord(WithAllBytes(c.value)), c.word) << c.value;
}

TEST(SixBit, CodedWordOfCountingBytes) {
  PlayerRecord p{};
  for (int n = 1; n <= 22; ++n) Attr(p, n) = static_cast<int16_t>(n);
  // Values below 64 leave the eight carriers at A; attribute 1 gives B and 22 gives W, which fixes
  // the order.
  EXPECT_EQ(EncodeWord(p), "AAAAAAAABCDEFGHIJKLMNOPQRSTUVW");
}

// Each byte value in each position, the others holding a different value,
// so a bit carried to the wrong attribute shows.
TEST(SixBit, EveryByteValueInEveryPositionComesBack) {
  for (int n = 1; n <= 22; ++n) {
    for (int v = 0; v < 256; ++v) {
      // 255 - v flips all eight bits of v.
      PlayerRecord p = WithAllBytes(255 - v);
      Attr(p, n) = static_cast<int16_t>(v);
      std::string word = EncodeWord(p);
      ASSERT_EQ(word.size(), 30u);
      // No byte decodes to -1, so an attribute left unwritten shows.
      PlayerRecord back = WithAllBytes(-1);
      ASSERT_TRUE(DecodeWord(word, back));
      for (int m = 1; m <= 22; ++m)
        ASSERT_EQ(Attr(back, m), Attr(p, m)) << "byte" << n << " = " << v << ", byte" << m;
    }
  }
}

TEST(SixBit, DecodeRefusesWordsThatAreNotThirtyCodeCharacters) {
  const std::string good = EncodeWord(WithAllBytes(200));
  const std::string bad[] = {
      good.substr(0, 29), good + "A", "", good.substr(0, 15) + "*" + good.substr(16),
      good.substr(0, 29) + " ", std::string(200, 'A'),
  };
  for (const std::string& word : bad) {
    PlayerRecord p = WithAllBytes(7);
    EXPECT_FALSE(DecodeWord(word, p)) << word;
    // A refused word must leave the record untouched, even when the bad character follows valid
    // ones.
    for (int n = 1; n <= 22; ++n) EXPECT_EQ(Attr(p, n), 7);
  }
}

// Bits 4 and 5 of the last carriers carry nothing.
TEST(SixBit, DecodeIgnoresUnusedCarrierBits) {
  std::string word = std::string(30, 'A');
  // 48 sets just bits 4 and 5; bits 0 to 3 serve the last four attributes.
  word[3] = SixBitChar(48);
  word[7] = SixBitChar(48);
  PlayerRecord p = WithAllBytes(9);
  ASSERT_TRUE(DecodeWord(word, p));
  for (int n = 1; n <= 22; ++n) EXPECT_EQ(Attr(p, n), 0);
}

}  // namespace
