// The six-bit code of the raw data lines: every attribute byte is carried as
// its six low bits in one character, and its two high bits in one of eight
// carrier characters, so a coded word never holds a blank.
#include "teamfile/teamfile.h"

namespace {

constexpr int kAttrs = attr::kCount;
constexpr int kCarriers = 8;
constexpr int kWordSize = kCarriers + kAttrs;

// Carrier holding bit 7 (high) or bit 6 of attribute n (1..22), and the bit
// within it.
int CarrierIndex(int n, bool bit7) { return (n - 1) / 6 + (bit7 ? 0 : 4); }
int CarrierBit(int n) { return 1 << ((n - 1) % 6); }

}  // namespace

char SixBitChar(int value) {
  value &= 63;
  if (value < 26) return static_cast<char>('A' + value);
  if (value < 52) return static_cast<char>('a' + value - 26);
  if (value < 62) return static_cast<char>('0' + value - 52);
  return value == 62 ? '{' : '}';
}

int SixBitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '{') return 62;
  if (c == '}') return 63;
  return -1;
}

std::string EncodeWord(const PlayerRecord& p) {
  int carrier[kCarriers] = {};
  for (int n = 1; n <= kAttrs; ++n) {
    int v = Attr(p, n) & 255;
    if (v & 128) carrier[CarrierIndex(n, true)] += CarrierBit(n);
    if (v & 64) carrier[CarrierIndex(n, false)] += CarrierBit(n);
  }
  std::string word;
  for (int c : carrier) word += SixBitChar(c);
  for (int n = 1; n <= kAttrs; ++n) word += SixBitChar(Attr(p, n) & 63);
  return word;
}

bool DecodeWord(const std::string& word, PlayerRecord& p) {
  if (word.size() != kWordSize) return false;
  int value[kWordSize];
  for (int i = 0; i < kWordSize; ++i) {
    value[i] = SixBitValue(word[i]);
    if (value[i] < 0) return false;
  }
  for (int n = 1; n <= kAttrs; ++n) {
    int v = value[kCarriers + n - 1];
    if (value[CarrierIndex(n, true)] & CarrierBit(n)) v += 128;
    if (value[CarrierIndex(n, false)] & CarrierBit(n)) v += 64;
    Attr(p, n) = static_cast<int16_t>(v);
  }
  return true;
}
