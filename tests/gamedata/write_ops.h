// What the game-file safety tests share: the small fixture's table, files
// written whole, and the editor's three kinds of write.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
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
    std::shared_ptr<TeamBlock> b = GetTeam(t);
    MemSwapPlayers(1, 2, *b);
    return std::function<void()>([=] { whole ? PutWholeTeam(t, *b) : PutTeam(t, *b); });
  };
  return {
      {"PutPlayer", [] { GetPlayer(1); Player.bat_skill = 100; return std::function<void()>([] { PutPlayer(1); }); }},
      {"PutTeam", [=] { return team_write(1, false); }},
      {"PutWholeTeam", [=] { return team_write(2, true); }},
  };
}
