// Golden screens (the format is described in golden_screen.h).
#include "support/golden_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "console/console.h"
#include "text/cp437.h"

namespace fs = std::filesystem;

namespace {

// Made absolute before main: the tests enter temporary directories, and
// under wine a path from the root means the current directory's drive.
const fs::path kGoldenDir = fs::absolute(OVS_GOLDEN_DIR);

// Both code points lie between U+0800 and U+FFFF, so PutUtf8 writes each in three bytes: U+2400
// becomes E2 90 80.
constexpr char32_t kNulGlyph = U'\u2400', kFfGlyph = U'\u237D';

char32_t Glyph(uint8_t b) {
  if (b == 0x00) return kNulGlyph;
  if (b == 0xFF) return kFfGlyph;
  return Cp437ToUnicode(b);
}

// Appends one code point in one, two or three bytes. There is no four-byte form, so `c` must stay
// below 0x10000. U+2500, for example, becomes E2 94 80.
void PutUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// The code points of a UTF-8 line (glyphs are at most three bytes long).
std::u32string Utf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte alone gives the length: below 0x80 one byte, below 0xE0 two, otherwise three.
    // A sequence cut off by the end of the line gives one code point from the bytes that are
    // there, since the loop below stops at the end of `s`.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
    char32_t u = n == 1 ? c : n == 2 ? (c & 0x1F) : (c & 0x0F);
    for (int k = 1; k < n && i + size_t(k) < s.size(); ++k) u = (u << 6) | (s[i + size_t(k)] & 0x3F);
    out += u;
    i += size_t(n);
  }
  return out;
}

// The mask keeps the index within the sixteen digits whatever `v` is.
char Hex(int v) { return "0123456789abcdef"[v & 15]; }

using Rows = GoldenRows;
// The header spells out 25 rows without including the console. Read and Diff handle the same
// arrays as kRows long, so the two numbers must agree.
static_assert(std::tuple_size_v<decltype(Rows::text)> == con::kRows);

// Screen coordinates count from 1, the rows of the arrays from 0. The text rows carry no closing
// '|': Write adds it and Read takes it off, so rows from either source compare directly.
Rows FromScreen() {
  Rows r;
  const con::Screen& s = con::screen();
  for (int y = 1; y <= con::kRows; ++y) {
    std::string& t = r.text[size_t(y - 1)];
    for (int x = 1; x <= con::kCols; ++x) {
      const con::Cell& c = s.at(x, y);
      PutUtf8(t, Glyph(c.ch));
      r.fg[size_t(y - 1)] += Hex(c.fg);
      r.bg[size_t(y - 1)] += Hex(c.bg);
    }
  }
  return r;
}

// One line without its end, which a checkout on Windows may have made CR LF.
bool GetLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Reads the file: its comment lines and its rows, or why it cannot be read.
std::string Read(const fs::path& path, std::vector<std::string>& comments, Rows& rows) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open " + path.string();
  std::string line;
  // Empty lines here are kept along with the comments, so a rewrite puts them back. A file without
  // a "text" line runs to its end here and is then reported as a text block that ends early.
  while (GetLine(in, line) && line != "text") {
    if (!line.empty() && line[0] != '#') return "a line before \"text\" that is no comment: " + line;
    comments.push_back(line);
  }
  const char* names[] = {"text", "fg", "bg"};
  std::array<std::string, con::kRows>* blocks[] = {&rows.text, &rows.fg, &rows.bg};
  for (int b = 0; b < 3; ++b) {
    // The line "text" was already consumed by the loop above, so only the later two blocks look
    // for their name.
    if (b > 0 && (!GetLine(in, line) || line != names[b]))
      return std::string("no \"") + names[b] + "\" line after the " + names[b - 1] + " rows";
    for (int y = 0; y < con::kRows; ++y) {
      if (!GetLine(in, line)) return std::string("the ") + names[b] + " block ends early";
      if (b == 0) {
        std::u32string g = Utf8(line);
        // Counted in glyphs, not bytes, because a line-drawing character takes three bytes: 80
        // glyphs and the '|' make 81.
        if (g.size() != size_t(con::kCols) + 1 || g.back() != U'|')
          return "text row " + std::to_string(y + 1) + " is not 80 glyphs and a '|'";
        line = line.substr(0, line.size() - 1);
      } else if (line.size() != size_t(con::kCols)) {
        return std::string(names[b]) + " row " + std::to_string(y + 1) + " is not 80 digits";
      }
      (*blocks[b])[size_t(y)] = line;
    }
  }
  return "";
}

bool Write(const fs::path& path, const std::vector<std::string>& comments, const Rows& rows) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& c : comments) out << c << '\n';
  out << "text\n";
  for (const std::string& t : rows.text) out << t << "|\n";
  out << "fg\n";
  for (const std::string& t : rows.fg) out << t << '\n';
  out << "bg\n";
  for (const std::string& t : rows.bg) out << t << '\n';
  return bool(out);
}

// The rows of one block that differ, wanted above got, with '^' under each
// differing column.
void Diff(std::ostringstream& report, const char* block, const std::array<std::string, con::kRows>& want,
          const std::array<std::string, con::kRows>& got) {
  for (int y = 0; y < con::kRows; ++y) {
    // Decoded so that one position is one screen column and the marks line up under the glyphs.
    std::u32string w = Utf8(want[size_t(y)]);
    std::u32string g = Utf8(got[size_t(y)]);
    if (w == g) continue;
    std::string marks;
    // A column that only one of the two rows has counts as different.
    for (size_t x = 0; x < std::max(w.size(), g.size()); ++x)
      marks += x < w.size() && x < g.size() && w[x] == g[x] ? ' ' : '^';
    while (!marks.empty() && marks.back() == ' ') marks.pop_back();
    char head[32];
    // The head is 12 characters wide (4 + 5 + 2 + 1), which the "got" line repeats as blanks. With
    // the six of "want |" that makes the 18 before the marks.
    std::snprintf(head, sizeof head, "%-4s row %2d ", block, y + 1);
    report << head << "want |" << want[size_t(y)] << "|\n"
           << std::string(12, ' ') << "got  |" << got[size_t(y)] << "|\n"
           << std::string(18, ' ') << marks << '\n';
  }
}

bool Updating() {
  const char* v = std::getenv("OVS_UPDATE_GOLDEN");
  return v && std::string(v) == "1";
}

}  // namespace

testing::AssertionResult ScreenIs(const std::string& name) { return RowsAre(name, FromScreen()); }

testing::AssertionResult RowsAre(const std::string& name, const GoldenRows& shown, const std::set<int>& left_out) {
  const fs::path path = kGoldenDir / (name + ".txt");
  Rows got = shown;
  std::vector<std::string> comments;
  Rows want;
  const std::string unreadable = Read(path, comments, want);
  // Reading comes first even for an update, because the file's comment lines have to survive the
  // rewrite. A missing or malformed file is no failure here: it is written anew, headed by the
  // running test's name.
  if (Updating()) {
    if (!unreadable.empty()) {
      comments.clear();
      const testing::TestInfo* t = testing::UnitTest::GetInstance()->current_test_info();
      if (t) comments.push_back(std::string("# ") + t->test_suite_name() + "." + t->name());
    }
    if (!Write(path, comments, got)) return testing::AssertionFailure() << "cannot write " << path.string();
    std::printf("rewrote %s\n", path.string().c_str());
    return testing::AssertionSuccess();
  }
  if (!unreadable.empty())
    return testing::AssertionFailure() << "golden screen " << name << ": " << unreadable
                                       << " (OVS_UPDATE_GOLDEN=1 writes it from the screen shown)";
  for (int y : left_out) {
    // A row number outside the screen would index outside the arrays.
    if (y < 1 || y > con::kRows) continue;
    const size_t i = size_t(y - 1);
    // With the wanted rows copied over the shown ones, Diff finds them equal. An update returns
    // before this point and writes these rows as shown.
    got.text[i] = want.text[i], got.fg[i] = want.fg[i], got.bg[i] = want.bg[i];
  }
  std::ostringstream report;
  Diff(report, "text", want.text, got.text);
  Diff(report, "fg", want.fg, got.fg);
  Diff(report, "bg", want.bg, got.bg);
  // Diff adds text only for rows that differ, so an empty report means all three blocks match.
  if (!report.str().empty())
    return testing::AssertionFailure() << "screen differs from " << path.string() << ":\n" << report.str();
  return testing::AssertionSuccess();
}
