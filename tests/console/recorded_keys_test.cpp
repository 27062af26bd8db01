// The key decoder against the bytes real terminals sent for every key the
// editor uses (data/recorded_keys.tsv, written by tools/record-keys.py under
// Xvfb; the tests read only the file).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/keydecode.h"

using con::KeyDecoder;
using Codes = std::vector<int>;

namespace {

struct Row {
  std::string terminal, key, bytes, note;
  Codes codes;
};

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!line.empty() && line.back() == sep) parts.emplace_back();
  return parts;
}

std::vector<Row> LoadRows() {
  std::ifstream in(OVS_CONSOLE_DATA "/recorded_keys.tsv");
  EXPECT_TRUE(in) << "cannot open " OVS_CONSOLE_DATA "/recorded_keys.tsv";
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = Split(line, '\t');
    EXPECT_GE(f.size(), 4u) << line;
    if (f.size() < 4) continue;
    Row r{f[0], f[1], "", f.size() > 4 ? f[4] : "", {}};
    for (const std::string& hex : Split(f[2], ' '))
      if (!hex.empty()) r.bytes.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
    for (const std::string& code : Split(f[3], ' '))
      if (!code.empty()) r.codes.push_back(std::stoi(code));
    rows.push_back(r);
  }
  return rows;
}

Codes Decode(KeyDecoder& d, const std::string& bytes, bool one_by_one) {
  Codes out;
  if (one_by_one) {
    for (char c : bytes) {
      Codes got = d.feed(static_cast<uint8_t>(c));
      out.insert(out.end(), got.begin(), got.end());
    }
  } else {
    out = d.feed(bytes);
  }
  Codes rest = d.timeout();
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

std::string Where(const Row& r) {
  std::string hex;
  for (unsigned char c : r.bytes) hex += (hex.empty() ? "" : " ") + std::to_string(c);
  return r.terminal + ": " + r.key + " [" + hex + "] " + r.note;
}

// Every recorded key, read whole (as it arrives) and one byte per read.
TEST(RecordedKeys, EveryRowDecodesToItsPcCode) {
  std::vector<Row> rows = LoadRows();
  std::map<std::string, int> per_terminal;
  for (const Row& r : rows) {
    ++per_terminal[r.terminal];
    KeyDecoder whole, split;
    EXPECT_EQ(Decode(whole, r.bytes, false), r.codes) << Where(r);
    EXPECT_EQ(Decode(split, r.bytes, true), r.codes) << Where(r);
  }
  // A shortened or emptied table would make the test pass on nothing.
  for (const char* t : {"xterm", "xterm metaSendsEscape", "xterm CSI?1036h", "urxvt", "st",
                        "tmux in xterm", "screen in xterm", "linux console"}) {
    EXPECT_GE(per_terminal[t], 60) << t;
  }
}

// All of a terminal's keys typed faster than the reads: each sequence ends
// where the next begins. A lone Escape is left out, since Escape and a
// following letter are Alt+letter.
TEST(RecordedKeys, KeysTypedTogetherStaySeparate) {
  std::map<std::string, std::vector<Row>> by_terminal;
  for (const Row& r : LoadRows())
    if (r.bytes != "\x1b") by_terminal[r.terminal].push_back(r);
  ASSERT_FALSE(by_terminal.empty());
  for (const auto& [terminal, rows] : by_terminal) {
    // Grown one key at a time, so a failure names the key where it starts.
    std::string bytes;
    Codes codes;
    for (const Row& r : rows) {
      bytes += r.bytes;
      codes.insert(codes.end(), r.codes.begin(), r.codes.end());
      KeyDecoder d;
      if (Decode(d, bytes, false) != codes) {
        ADD_FAILURE() << "after " << Where(r);
        break;
      }
    }
  }
}

}  // namespace
