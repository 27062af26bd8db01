// A game directory (the small game file unless a test needs another) and a
// scripted console for the player editor's tests, with a way to change the
// game file behind the editor's back while it waits for a key.
#pragma once

#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gamedata/records.h"
#include "screens/screens.h"
#include "support/console_fixture.h"
#include "support/gamedir.h"

// Runs a hook just before key read number i (from 0) is answered.
class HookedScript : public con::ScriptBackend {
 public:
  std::map<int, std::function<void()>> before;
  int read_key() override {
    if (auto it = before.find(reads_++); it != before.end()) it->second();
    return ScriptBackend::read_key();
  }
  int reads() const { return reads_; }  // key reads answered so far

 private:
  int reads_ = 0;
};

// An extended key as the console delivers it: 0, then the scan code.
inline std::string Ext(int scan) { return std::string(1, '\0') + char(scan); }

// A test's name made from a case's description: its letters and digits,
// the words joined by underscores.
inline std::string TestName(const std::string& what) {
  std::string name;
  for (char c : what) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    else if (!name.empty() && name.back() != '_') name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

class EditorBench {
 public:
  explicit EditorBench(const GameSpec& spec = SmallSpec()) : dir(spec) { con::attach(&script); }
  ~EditorBench() { con::attach(nullptr); }

  long RecordAt(int n) const { return dir.table() + long(n - 1) * kRecordSize; }
  long NamesAt() const { return dir.table() - 406; }
  long AbbrAt(int t) const { return dir.table() - 328 + (t - 1) * 4; }

  PlayerRecord Record(int n) const {
    std::vector<uint8_t> b = dir.bytes();
    PlayerRecord p{};
    UnpackRecord(b.data() + RecordAt(n), p);
    return p;
  }
  void SetRecord(int n, const PlayerRecord& p) {
    uint8_t rec[kRecordSize];
    PackRecord(p, rec);
    Write(RecordAt(n), rec, sizeof rec);
  }
  // Sets attributes of player n in the file, leaving the rest.
  void SetAttrs(int n, const std::vector<std::pair<int, int>>& attrs) {
    PlayerRecord p = Record(n);
    for (auto [a, v] : attrs) Attr(p, a) = int16_t(v);
    SetRecord(n, p);
  }
  void Poke(long at, uint8_t byte) { Write(at, &byte, 1); }

  // Runs the editor on player n with the given key codes.
  void Run(int n, const std::string& keys) {
    session.player = n;
    script.keys(keys);
    PlayerEditor(session);
  }

  ScriptConsole screen;  // attaches its own backend; ours replaces it
  HookedScript script;
  GameDir dir;
  Session session;  // what the editor leaves: the player and team it ends on

 private:
  void Write(long at, const void* data, size_t n) {
    std::FILE* f = std::fopen(dir.game().c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, at, SEEK_SET);
    std::fwrite(data, 1, n, f);
    std::fclose(f);
  }
};
