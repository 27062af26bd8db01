// Game tables for the CSV tests: from the generator, or random bytes, and
// the comparison and import the tests share.
#pragma once

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gamedata/locator.h"
#include "batch/batch.h"
#include "support/gamedir.h"

inline std::vector<std::string> Lines(const std::string& text, const std::string& end = "\r\n") {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    size_t e = text.find(end, at);
    if (e == std::string::npos) e = text.size();
    out.push_back(text.substr(at, e - at));
    at = e + end.size();
  }
  return out;
}

// Team names short enough to leave room for longer ones.
inline GameTables Generated(uint32_t seed = 1) {
  GameSpec spec;
  spec.seed = seed;
  spec.names = {"Ash", "Box", "Elm", "Fir", "Oak", "Yew", "Bay", "Kew"};
  GameDir dir(spec);
  return ReadGameTables();
}

// Every attribute byte random, names of random bytes (no NUL), team names
// that fit the block together: what a game file may hold, sane or not.
inline GameTables RandomTables(uint32_t seed) {
  std::mt19937 rng(seed);
  auto byte = [&](int lo = 0) { return char(lo + int(rng() % unsigned(256 - lo))); };
  GameTables g;
  for (int t = 1; t <= kTeams; ++t) {
    for (uint8_t& b : g.blocks[t]) b = uint8_t(byte());
    for (int s = 0; s < kSlots; ++s) {
      uint8_t* rec = g.blocks[t].data() + s * kRecordSize;
      int len = int(rng() % 21);
      for (int i = 0; i < 20; ++i) rec[22 + i] = i < len ? uint8_t(byte(1)) : uint8_t(i == len ? 0 : byte());
    }
    int len = 1 + int(rng() % 8);
    for (int i = 0; i < len; ++i) g.teams[t].name[i] = byte(1);
    int alen = 1 + int(rng() % 3);
    for (int i = 0; i < alen; ++i) g.teams[t].abbr[i] = byte(1);
  }
  return g;
}

inline bool SameTables(const GameTables& a, const GameTables& b) {
  for (int t = 1; t <= kTeams; ++t) {
    if (a.blocks[t] != b.blocks[t]) return false;
    if (std::strncmp(a.teams[t].name, b.teams[t].name, sizeof a.teams[t].name) != 0 ||
        std::memcmp(a.teams[t].abbr, b.teams[t].abbr, 4) != 0)
      return false;
  }
  return true;
}

inline ImportResult Apply(const std::string& csv, const GameTables& before) {
  return ImportCsv(csv, "in.csv", before);
}
