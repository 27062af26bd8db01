// Random sessions in which the game file is harmed at a random moment: the
// program ends with a disk error report at the first access that needs the
// lost part, and the file keeps what it held when the harm was done.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "session_fixture.h"
#include "support/gamedir.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kKeys = 4000;

size_t FaultMoment(uint32_t seed) { return 200 + std::mt19937(seed)() % (kKeys / 2); }

// The bytes the game file had when the fault came.
struct Snapshot {
  std::vector<uint8_t> bytes;
  bool taken = false;
};

// Cut below the player table: the teams that are gone cannot be read, and
// no write may grow the file back.
TEST(SessionFaults, GameFileCutShort) {
  for (uint32_t seed : {11u, 12u, 13u}) {
    GameDir game;
    WatchedScript script(game);
    Snapshot at_fault;
    script.inject(FaultMoment(seed), [&] {
      fs::resize_file(game.game(), size_t(game.table()) + 1000);
      at_fault = {game.bytes(), true};
    });
    Outcome out = RunSession(script, RandomKeys(seed, kKeys), [] {});
    ASSERT_TRUE(at_fault.taken) << "seed " << seed << ": the session ended before the fault";
    // A read of a lost team, or a refused write (a player's is write-phase).
    EXPECT_TRUE(out.error.has_value()) << "seed " << seed;
    EXPECT_TRUE(game.bytes() == at_fault.bytes) << "seed " << seed << ": written after the cut";
  }
}

// Removed: the next access fails and no new game file appears.
TEST(SessionFaults, GameFileRemoved) {
  for (uint32_t seed : {21u, 22u, 23u}) {
    GameDir game;
    WatchedScript script(game);
    script.inject(FaultMoment(seed), [&] { fs::remove(game.game()); });
    Outcome out = RunSession(script, RandomKeys(seed, kKeys), [] {});
    EXPECT_TRUE(script.injected()) << "seed " << seed;
    EXPECT_TRUE(out.error.has_value()) << "seed " << seed;
    EXPECT_FALSE(fs::exists(game.game())) << "seed " << seed;
  }
}

// Made read-only, as an ordinary user (root writes through permissions):
// the first write ends the program and nothing is written after the fault.
TEST(SessionFaults, GameFileMadeReadOnly) {
  for (uint32_t seed : {31u, 32u, 33u}) {
    GameDir game;
    ASSERT_EQ(chmod(game.dir().c_str(), 0777), 0);
    EXPECT_EXIT(
        {
          if (geteuid() == 0 && (chown(game.dir().c_str(), 65534, 65534) != 0 ||
                                 chown(game.game().c_str(), 65534, 65534) != 0 ||
                                 setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
                                 setuid(65534) != 0))
            _exit(2);
          WatchedScript script(game);
          Snapshot at_fault;
          script.inject(FaultMoment(seed), [&] {
            chmod(game.game().c_str(), 0444);
            at_fault = {game.bytes(), true};
          });
          Outcome out = RunSession(script, RandomKeys(seed, kKeys), [] {});
          if (!at_fault.taken) _exit(3);
          if (!out.error) _exit(4);
          _exit(game.bytes() == at_fault.bytes ? 0 : 5);
        },
        testing::ExitedWithCode(0), "")
        << "seed " << seed << " (2: no user, 3: no fault, 4: no error, 5: written)";
  }
}

}  // namespace
