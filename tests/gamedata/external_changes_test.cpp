// The game file while other programs change or replace it: every write
// after a change the editor has not read is refused, on every system.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "gamedata/storage.h"
#include "gamedata/write_ops.h"
#include "support/disk_failure.h"
#include "support/gamedir.h"

namespace {

namespace fs = std::filesystem;

// Rewrites bytes of the file in place, as another program would.
void Patch(const std::string& path, long at, uint8_t byte) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, at, SEEK_SET);
  std::fputc(byte, f);
  std::fclose(f);
}

struct Change {
  const char* what;
  std::function<void(GameDir&)> make;
};

const Change kChanges[] = {
    {"another player rewritten in place", [](GameDir& g) { Patch(g.game(), kTable + 60 * 42 + 22, '#'); }},
    {"a team name rewritten in place", [](GameDir& g) { Patch(g.game(), kTable - 406, '#'); }},
    {"the safety copy copied back over it",
     [](GameDir& g) {
       ASSERT_TRUE(fs::exists(g.dir() + "/ovalstr.bak"));
       WriteBytes(g.game(), ReadFileBytes(g.dir() + "/ovalstr.bak"));  // as cp does, in place
     }},
    {"another file moved onto its name, even one alike",
     [](GameDir& g) {
       WriteBytes(g.dir() + "/other", g.bytes());
       // Windows replaces no file held open, as the editor's lock holds
       // it; "other" then stays.
       std::error_code ec;
       fs::rename(g.dir() + "/other", g.game(), ec);
     }},
};

// Each write after a change the editor has not read is refused with the
// write-phase report and the reason, and the file stays as the other
// program left it.
TEST(ExternalChanges, AreNeverOverwritten) {
  for (const Change& c : kChanges) {
    for (const WriteOp& op : WriteOps()) {
      SCOPED_TRACE(std::string(c.what) + ", then " + op.name);
      GameDir g(SmallSpec());
      PlayerAndTitles r = ReadPlayerAndTitles(1);
      r.player.bat_skill = 151;
      PutPlayer(1, r.player, r.titles);  // the safety copy now holds the file before this change
      std::function<void()> write = op.read();
      c.make(g);
      if (fs::exists(g.dir() + "/other")) continue;  // the system refused the change
      const std::vector<uint8_t> changed = g.bytes();
      std::optional<DiskError> e = Raised(write);
      ASSERT_TRUE(e.has_value());
      EXPECT_EQ(e->phase, DiskPhase::Write);
      EXPECT_EQ(e->reason, kChangedElsewhere);
      EXPECT_EQ(g.bytes(), changed);
      const std::string report = DiskReport(*e);
      EXPECT_EQ(report, std::string(DiskReport(DiskPhase::Write)) + kChangedElsewhere + "\n");
    }
  }
}

// A change the editor has read since is no reason to refuse: it is what
// the user saw and built on.
TEST(ExternalChanges, OnceReadAreWrittenOver) {
  GameDir g(SmallSpec());
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  Patch(g.game(), kTable + 60 * 42 + 22, '#');
  Patch(g.game(), kTable + 22, '#');
  r = ReadPlayerAndTitles(1);
  EXPECT_EQ(r.player.name[0], '#');
  r.player.bat_skill = 151;
  EXPECT_EQ(Failure([&] { PutPlayer(1, r.player, r.titles); }), std::nullopt);
  std::vector<uint8_t> now = g.bytes();
  EXPECT_EQ(now[kTable + 2], 151);
  EXPECT_EQ(now[kTable + 60 * 42 + 22], '#');
}

// ---- one editor per game file -----------------------------------------------------

// The file locked is the file worked on: one moved onto its name before
// the search is not guarded by the lock, so the search refuses it.
TEST(GameLock, AFileMovedInAfterTheLockIsNotSearched) {
  GameDir g(SmallSpec());
  std::string message;
  ASSERT_TRUE(LockGame(message));
  WriteBytes("other", g.original());
  std::error_code ec;
  fs::rename("other", g.game(), ec);
  if (ec) GTEST_SKIP() << "here the system itself keeps an open file from being replaced";
  std::optional<DiskError> e = Raised([] { ReadPlayer(1); });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->phase, DiskPhase::Read);
  EXPECT_EQ(e->reason, kChangedElsewhere);
}

}  // namespace
