// The key decoder against the bytes real terminals sent for every key the
// editor uses and for clicks and the wheel (data/recorded_keys.tsv and
// recorded_mouse.tsv, written by tools/record-keys.py under Xvfb; the tests
// read only the files).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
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
  for (const char* t : {"xterm", "xterm metaSendsEscape", "xterm CSI?1036h", "urxvt", "st", "tmux in xterm",
                        "screen in xterm", "xfce4-terminal", "lxterminal", "kitty", "alacritty", "mlterm",
                        "zutty", "linux console"}) {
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

// --- the mouse ------------------------------------------------------------------

struct MouseRow {
  std::string terminal, action, bytes, note;
  std::vector<con::Event> events;
};

// "press 10 5 1", "wheel-up 40 20": an event as the file writes it.
con::Event ParseEvent(const std::string& text) {
  std::istringstream in(text);
  std::string kind;
  con::Mouse m;
  in >> kind >> m.x >> m.y;
  m.button = 0;
  in >> m.button;
  m.kind = kind == "press" ? con::Mouse::Press : kind == "release" ? con::Mouse::Release
         : kind == "wheel-up" ? con::Mouse::WheelUp : con::Mouse::WheelDown;
  EXPECT_TRUE(kind == "press" || kind == "release" || kind == "wheel-up" || kind == "wheel-down") << text;
  return con::Event::Of(m);
}

std::vector<MouseRow> LoadMouseRows() {
  std::ifstream in(OVS_CONSOLE_DATA "/recorded_mouse.tsv");
  EXPECT_TRUE(in) << "cannot open " OVS_CONSOLE_DATA "/recorded_mouse.tsv";
  std::vector<MouseRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f = Split(line, '\t');
    EXPECT_GE(f.size(), 4u) << line;
    if (f.size() < 4) continue;
    MouseRow r{f[0], f[1], "", f.size() > 4 ? f[4] : "", {}};
    for (const std::string& hex : Split(f[2], ' '))
      if (!hex.empty()) r.bytes.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
    for (std::string e : Split(f[3], ',')) {
      e.erase(0, e.find_first_not_of(' '));
      if (!e.empty()) r.events.push_back(ParseEvent(e));
    }
    rows.push_back(r);
  }
  return rows;
}

// Every recorded mouse action, read whole and one byte per read, gives its
// events, and no key code: a report is never typed text.
TEST(RecordedMouse, EveryRowDecodesToItsEvents) {
  std::map<std::string, int> per_terminal;
  for (const MouseRow& r : LoadMouseRows()) {
    ++per_terminal[r.terminal];
    const std::string where = r.terminal + ": " + r.action + " " + r.note;
    KeyDecoder whole, split;
    std::vector<con::Event> got = whole.feed_events(r.bytes), one_by_one;
    for (char c : r.bytes) {
      std::vector<con::Event> part = split.feed_events(std::string(1, c));
      one_by_one.insert(one_by_one.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(got == r.events) << where;
    EXPECT_TRUE(one_by_one == r.events) << where;
    EXPECT_TRUE(whole.timeout().empty() && split.timeout().empty()) << where;
    KeyDecoder keys;
    EXPECT_TRUE(keys.feed(r.bytes).empty()) << where;
  }
  for (const char* t : {"xterm", "urxvt", "st", "tmux in xterm", "screen in xterm"}) EXPECT_GE(per_terminal[t], 8) << t;
}

}  // namespace
