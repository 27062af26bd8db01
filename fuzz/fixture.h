// What the fuzz targets share: a game directory that lives for the whole
// process and is put back to its first state before each input, and the
// checks on a game file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/gamedir.h"

// For one input: a small fixture game (the table near the start, a short
// file, made once per process) with its original bytes and its safety copy
// beside it, its directory the current one and the locator's offset
// forgotten. The old current directory
// comes back afterwards, so relative paths given to the fuzzer stay valid.
class FreshGame {
 public:
  FreshGame();
  ~FreshGame();
  FreshGame(const FreshGame&) = delete;
  FreshGame& operator=(const FreshGame&) = delete;
  const GameDir& game() const { return game_; }

 private:
  std::string old_cwd_;  // first: making the fixture enters its directory
  const GameDir& game_;
};
// Writes bytes to a file in the current directory; false on failure.
bool WriteBytes(const std::string& path, const uint8_t* data, size_t size);

// Loads F.OVS into team slot `slot` through the File/Open dialog on a
// script that types the name, Return and one key; `result` gets LoadTeam's
// value. Empty, or why the dialog did not finish.
std::string LoadFromScript(int slot, int& result);

// The reference models and checks below live in reference.cpp.

// The search as the game's own editor made it: a 9-byte window moved one
// byte at a time, the window at offset 0 never compared; the table starts
// one byte after the anchor, and must lie wholly inside the file together
// with the name block before it. -1 when there is none. The windows before
// `from` are not compared: for bytes that cannot begin the anchor.
int32_t ReferenceTable(const std::vector<uint8_t>& file, size_t from = 1);

// Empty when the team-name block at `base` holds eight NUL-terminated names
// within its 78 bytes.
std::string CheckNameBlock(const std::vector<uint8_t>& game, int32_t base);
// Empty when every byte that differs lies in the name block, the
// abbreviation table or the player table of `team`.
std::string CheckOwnedChanges(const std::vector<uint8_t>& before,
                              const std::vector<uint8_t>& after, int32_t base,
                              int team);

// The line entry's rules over a list of key codes: Return ends, Escape
// ends with an empty text, Backspace and 0 followed by Left erase, other
// extended keys and control codes are dropped, every other code is a
// character up to `max`. `used` is the count of codes read,
// Return included; `done` is false when the codes ran out before Return.
std::string ModelLineInput(const std::vector<int>& codes, int max, bool& done,
                           size_t& used);
