// Makes synthetic game files with the layout the editor relies on (filler,
// the anchor text, the team-name block, the abbreviations and the player
// table) and nothing of any real game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameSpec {
  int32_t table = 441237;   // offset of the first player record
  size_t size = 450000;     // whole file size (at least table + 128 * 42)
  uint32_t seed = 1;        // varies the invented players
  // Team names and abbreviations; empty means the built-in invented ones.
  std::vector<std::string> names;
  std::vector<std::string> abbrs;
};

// The file's bytes. Filler never contains the anchor text.
std::vector<uint8_t> MakeGame(const GameSpec& spec = {});
// Writes MakeGame(spec) to path; false on failure.
bool WriteGame(const std::string& path, const GameSpec& spec = {});
