// What the stress tests share: a script backend that notes which team
// slots were loaded from a team file, and the checks on a game file after
// a long run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/script_backend.h"
#include "gamedata/diskerror.h"
#include "support/gamedir.h"

// Notes, before every key read, the slots whose team file load has just
// succeeded: their players then come from the file. The game file as the
// load dialog asked for the name is compared with the file under its
// closing message; a slot whose block changed was loaded.
// Can also do harm at a chosen moment: `fault` runs just before the key
// with index `at` (from 0) is read.
class WatchedScript : public con::ScriptBackend {
 public:
  explicit WatchedScript(const GameDir& game) : game_(game) {}
  int read_key() override;
  const std::set<int>& loaded() const { return loaded_; }
  void inject(size_t at, std::function<void()> fault) {
    fault_at_ = at;
    fault_ = std::move(fault);
  }
  bool injected() const { return !fault_ && fault_at_ != 0; }

 private:
  const GameDir& game_;
  std::vector<uint8_t> before_load_;  // the game file while a load dialog waits
  std::set<int> loaded_;
  size_t reads_ = 0, fault_at_ = 0;
  std::function<void()> fault_;
};

// The backend attached to the console for the life of the object.
class Attached {
 public:
  explicit Attached(con::Backend& b);
  ~Attached();
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;
};

// Bytes outside the name block, the abbreviation table and the player
// table that differ; empty when none.
std::string ChangesOutsideOwned(const std::vector<uint8_t>& before,
                                const std::vector<uint8_t>& after, int32_t base);
// Empty when the name block holds eight NUL-terminated names within its
// 78 bytes and every abbreviation ends with its NUL.
std::string CheckTitles(const std::vector<uint8_t>& game, int32_t base);
// Empty when every team not in `loaded` holds the same players'
// uninterpreted bytes as before (the nine game bytes, bits 2-7 of bowler_type and
// bits 4-7 of flags), compared as a multiset since players move within
// their team; a loaded team's players carry those of some earlier player.
std::string CheckGameBytes(const std::vector<uint8_t>& before,
                           const std::vector<uint8_t>& after, int32_t base,
                           const std::set<int>& loaded);

struct Step {
  bool pause;
  long value;  // a key code, or idle polls
};

// `count` random key codes (and idle pauses) from `seed`, in a mix that
// reaches every screen.
std::vector<Step> RandomKeys(uint32_t seed, size_t count);

struct Outcome {
  int runs = 0;                   // times the program reached its end
  std::optional<DiskPhase> error;  // the disk error that ended the session
};

// Queues the steps and runs the program again each time it ends, until the
// keys run out or a disk error ends it as it would end the program;
// `after_run` is called after each end.
Outcome RunSession(WatchedScript& script, const std::vector<Step>& steps,
                   const std::function<void()>& after_run);
