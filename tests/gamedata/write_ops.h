// What the game-file safety tests share: the small fixture's table, files
// written whole, and the editor's three kinds of write.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gamedata/storage.h"

constexpr long kTable = 1000;  // the small fixture's table offset

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size()));
  std::fclose(f);
}

// Each write operation: `read` takes what it writes from the game file, as
// the screens do, and gives back the write.
struct WriteOp {
  const char* name;
  std::function<std::function<void()>()> read;
};
inline std::vector<WriteOp> WriteOps() {
  auto team_write = [](int t, bool whole) {
    TeamAndTitles read = ReadTeamAndTitles(t);
    SwapPlayersInBlock(1, 2, read.block);
    return std::function<void()>(
        [=] { whole ? PutWholeTeam(t, read.block, read.titles) : PutTeam(t, read.block); });
  };
  auto player_write = [] {
    PlayerAndTitles read = ReadPlayerAndTitles(1);
    read.player.bat_skill = 100;
    return std::function<void()>([=] { PutPlayer(1, read.player, read.titles); });
  };
  return {
      {"PutPlayer", player_write},
      {"PutTeam", [=] { return team_write(1, false); }},
      {"PutWholeTeam", [=] { return team_write(2, true); }},
  };
}
