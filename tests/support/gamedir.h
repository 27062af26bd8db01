// A temporary directory made the current directory for one test, holding a
// game file from the generator. The directory and the locator's cached
// offset are reset when it goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamegen.h"
#include "platform/platform.h"

class GameDir {
 public:
  explicit GameDir(const GameSpec& spec = {}, const std::string& file = "ovalstr.exe");
  ~GameDir();
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;

  const std::string& dir() const { return dir_; }
  std::string game() const { return dir_ + "/" + file_; }   // the game file's path
  std::vector<uint8_t> bytes() const;                        // the game file now
  const std::vector<uint8_t>& original() const { return original_; }
  int32_t table() const { return spec_.table; }

 private:
  std::string dir_, file_, old_cwd_;
  GameSpec spec_;
  std::vector<uint8_t> original_;
};

// As the end of a run's process would: the locks the editor keeps of the
// files in `dir` (and its folders) released.
void EndOfRun(const std::string& dir);

// A small game file for quick tests: the table at 1000, 7000 bytes in all.
GameSpec SmallSpec(uint32_t seed = 1);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
// The game file the search finds first, opened in the fopen `mode` when it
// is a regular file; null when there is none.
plat::File OpenGame(const char* mode);
// The names in a directory, sorted.
std::vector<std::string> Listing(const std::string& dir);
