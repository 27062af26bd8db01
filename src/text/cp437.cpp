/*
 * Converts between code page 437 bytes and Unicode, and between names stored as such bytes and
 * UTF-8 text. Both directions rest on the same two glyph tables: the reverse lookup searches a
 * sorted list built from them on first use. Names go out byte by byte through the glyph lookup and
 * come in character by character through the UTF-8 decoder and the reverse lookup. The same
 * decoder drives the escaping of message text.
 */
#include "text/cp437.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <array>
#include <utility>

namespace {

// Bytes 0x00..0x1F, then 0x7F..0xFF; 0x20..0x7E are ASCII.
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Index 0 is byte 0x7F, so byte b stands at b - 0x7F: 0x82 is at index 3, which is 0x00E9.
constexpr char16_t kHigh[129] = {
    0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// The table as written, with 0xFF as its no-break space rather than a blank.
char32_t Glyph(int b) {
  if (b < 0x20) return kLow[b];
  if (b < 0x7F) return static_cast<char32_t>(b);
  return kHigh[b - 0x7F];
}

using Reverse = std::array<std::pair<char32_t, uint8_t>, 255>;

// Every byte but 0x00 (a blank, not a character one can type), sorted.
Reverse BuildReverse() {
  // Byte 0x00 has the glyph 0x0020 as well; with it in the list, a typed space would be found as
  // 0x00 instead of 0x20.
  Reverse r{};
  for (int b = 1; b < 256; ++b) r[b - 1] = {Glyph(b), static_cast<uint8_t>(b)};
  std::sort(r.begin(), r.end());
  return r;
}

}  // namespace

char32_t Cp437ToUnicode(uint8_t b) { return (b == 0 || b == 0xFF) ? U' ' : Glyph(b); }

int UnicodeToCp437(char32_t u) {
  static const Reverse reverse = BuildReverse();
  // Byte 0 sorts ahead of any byte paired with the same character, so the search stops at u's own
  // entry if there is one.
  auto it = std::lower_bound(reverse.begin(), reverse.end(), std::make_pair(u, uint8_t{0}));
  return (it != reverse.end() && it->first == u) ? it->second : -1;
}

// --- names and messages as UTF-8 ---------------------------------------------

namespace {

constexpr int kNoBreakSpace = 0xFF;

// Writes three bytes at most, so u must be below 0x10000, as the char16_t tables ensure. U+00E9
// becomes 0xC3 0xA9.
void PutUtf8(char32_t u, std::string& out) {
  if (u < 0x80) {
    out += char(u);
  } else if (u < 0x800) {
    out += char(0xC0 | (u >> 6));
    out += char(0x80 | (u & 0x3F));
  } else {
    out += char(0xE0 | (u >> 12));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
}

std::string UnicodeName(char32_t u) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", unsigned(u));
  return buf;
}

}  // namespace

// i must be below text.size() on entry. After a failure it may stand anywhere past the first byte,
// so a caller that goes on must work from the offset it kept.
long TakeUtf8(std::string_view text, size_t& i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned c = b(i++);
  if (c < 0x80) return c;
  int more = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
  if (more < 0 || i + size_t(more) > text.size()) return -1;
  unsigned u = c & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if ((b(i) & 0xC0) != 0x80) return -1;
    u = (u << 6) | (b(i++) & 0x3F);
  }
  static const unsigned kLeast[4] = {0, 0x80, 0x800, 0x10000};
  // A value below the least for its length is an overlong form: 0xE0 0x80 0x80 gives 0, under
  // 0x800.
  if (u < kLeast[more] || u > 0x10FFFF || (u >= 0xD800 && u < 0xE000)) return -1;
  return long(u);
}

std::string NameText(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    auto b = static_cast<uint8_t>(c);
    // Cp437ToUnicode would turn 0xFF into a plain space, which reads back as 0x20.
    PutUtf8(b == kNoBreakSpace ? U'\u00A0' : Cp437ToUnicode(b), out);
  }
  return out;
}

bool NameBytes(std::string_view utf8, std::string& cp437, std::string& error) {
  cp437.clear();
  // i counts bytes and n characters, so a message gives the place as a reader counts it: two é
  // move i by 4 and n by 2.
  for (size_t i = 0, n = 1; i < utf8.size(); ++n) {
    long u = TakeUtf8(utf8, i);
    if (u < 0) {
      error = "character " + std::to_string(n) + " is not UTF-8";
      return false;
    }
    int b = UnicodeToCp437(char32_t(u));
    if (b < 0) {
      error = "character " + std::to_string(n) + " (" + UnicodeName(char32_t(u)) +
              ") is not in code page 437";
      return false;
    }
    cp437 += char(b);
  }
  return true;
}

std::string Escaped(std::string_view text) {
  std::string out;
  char buf[16];
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    long u = TakeUtf8(text, i);
    if (u < 0) {
      // Only one byte is escaped and reading resumes right behind it, so a good character after a
      // broken one is kept: 0xC3 0x41 gives \xC3A.
      i = at + 1;
      std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(static_cast<unsigned char>(text[at])));
      out += buf;
    } else if (u < 0x20 || u == 0x7F) {
      std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(u));
      out += buf;
    } else if (u >= 0x80 && u < 0xA0) {
      std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(u));
      out += buf;
    } else {
      out.append(text.substr(at, i - at));
    }
  }
  return out;
}

size_t NotUtf8At(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    if (TakeUtf8(text, i) < 0) return at;
  }
  return text.size();
}
