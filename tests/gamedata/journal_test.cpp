// The journal beside the game file, as the next run finds it, and the
// game file changed by another program while the safety copy is made.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "gamedata/storage.h"
#include "gamedata/write_ops.h"
#include "platform/platform.h"
#include "support/disk_failure.h"
#include "support/gamedir.h"
#include "support/old_journal.h"
#include "support/seams.h"

namespace {

namespace fs = std::filesystem;

// A write of player 1 killed once its journal is complete, before the game
// file was written: the journal stays, as after kill -9.
void KilledAfterTheJournal() {
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 151;
  PutPlayer(1, r.player, r.titles);  // the safety copy stands: the next write is the journal's
  ResetLocator();
  r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 152;
  r.player.name[0] = '#';
  int steps = 0;
  plat::SetStepHook([&](plat::Step s) {
    // The journal's creation, write, sync, close and its directory's sync.
    return ++steps > 5 && s == plat::Step::Write ? plat::StepFault::Kill : plat::StepFault::None;
  });
  EXPECT_THROW(PutPlayer(1, r.player, r.titles), plat::Killed);
  plat::SetStepHook({});
  ResetLocator();
}

// What the next start says, and whether it could read the game.
struct Start {
  std::vector<std::string> notices;
  std::optional<DiskError> error;
  PlayerRecord player{};  // player 1 as then read
};
Start NextStart() {
  Start s;
  SetNotice([&](const std::string& line) { s.notices.push_back(line); });
  s.error = Raised([&] { s.player = ReadPlayer(1); });
  SetNotice({});
  return s;
}

TEST(Journal, AChangeCutShortIsUndoneBeforeAnythingIsRead) {
  GameDir g(SmallSpec());
  KilledAfterTheJournal();
  const std::vector<uint8_t> before = g.bytes();
  ASSERT_TRUE(fs::exists("ovalstr.jnl"));
  // The game itself was cut off mid-write: the record is part new.
  std::vector<uint8_t> torn = before;
  torn[kTable + 2] = 152;
  torn[kTable + 22] = '#';
  WriteBytes(g.game(), torn);
  Start s = NextStart();
  EXPECT_FALSE(s.error);
  ASSERT_EQ(s.notices.size(), 1u);
  EXPECT_EQ(s.notices[0], "ovalstr.exe: a change cut short was undone from ovalstr.jnl.");
  EXPECT_EQ(g.bytes(), before);
  EXPECT_EQ(s.player.bat_skill, 151);
  EXPECT_FALSE(fs::exists("ovalstr.jnl"));
}

// A journal cut short never saw the game file touched: it goes, and the
// game stays as it is.
TEST(Journal, AnIncompleteJournalIsRemoved) {
  GameDir g(SmallSpec());
  KilledAfterTheJournal();
  std::vector<uint8_t> j = ReadFileBytes("ovalstr.jnl");
  j.pop_back();
  WriteBytes("ovalstr.jnl", j);
  const std::vector<uint8_t> before = g.bytes();
  Start s = NextStart();
  EXPECT_FALSE(s.error);
  ASSERT_EQ(s.notices.size(), 1u);
  EXPECT_NE(s.notices[0].find("incomplete"), std::string::npos) << s.notices[0];
  EXPECT_EQ(g.bytes(), before);
  EXPECT_FALSE(fs::exists("ovalstr.jnl"));
}

// A journal that cannot belong to the file as it is now (another file of
// another size, or the safety copy copied back over it) is left alone, and
// nothing is read: its old bytes would go into the wrong file.
TEST(Journal, AJournalThatDoesNotFitStopsTheRun) {
  const std::pair<const char*, std::function<std::vector<uint8_t>(const GameDir&)>> cases[] = {
      {"a file of another size",
       [](const GameDir& g) {
         std::vector<uint8_t> b = g.original();
         b.push_back(0);
         return b;
       }},
      {"the safety copy copied back", [](const GameDir&) { return ReadFileBytes("ovalstr.bak"); }},
  };
  for (const auto& [what, other] : cases) {
    SCOPED_TRACE(what);
    GameDir g(SmallSpec());
    KilledAfterTheJournal();
    const std::vector<uint8_t> put = other(g);
    WriteBytes(g.game(), put);
    Start s = NextStart();
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->phase, DiskPhase::Read);
    EXPECT_EQ(s.error->reason, "ovalstr.jnl does not fit the game file as it is now: move it away.");
    EXPECT_EQ(g.bytes(), put);
    EXPECT_TRUE(fs::exists("ovalstr.jnl"));
  }
}

// A journal left by a crash of the editor before, whose checksums were
// another kind and which names no file, is still put back into the game
// executable it lies beside; cut short it still goes. That editor only
// wrote one beside the game it changed, so beside the safety copy it is
// never applied. One of a later version is left
// alone: whether it is whole cannot be told, and removing a whole one
// would leave the change half made.
TEST(Journal, JournalsOfOtherVersions) {
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>& j, const std::vector<uint8_t>& game)> make;
    const char* notice;  // empty: the run stops
    bool undone;
    const char* game = "ovalstr.exe";  // the file the next run opens
    const char* reason = " does not fit the game file as it is now: move it away.";
  };
  const Case cases[] = {
      {"the first version", AsFirstVersion, "ovalstr.exe: a change cut short was undone from ovalstr.jnl.", true},
      {"the first version cut short",
       [](const std::vector<uint8_t>& j, const std::vector<uint8_t>& game) {
         std::vector<uint8_t> v1 = AsFirstVersion(j, game);
         v1.resize(v1.size() - 3);
         return v1;
       },
       "ovalstr.exe: an incomplete ovalstr.jnl was removed; nothing had changed.", false},
      {"the first version beside the safety copy", AsFirstVersion,
       "ovalstr.bak: ovalstr.jnl is the journal of ovalstr.exe beside it and was left alone.", false,
       "ovalstr.bak"},
      {"a later version",
       [](std::vector<uint8_t> j, const std::vector<uint8_t>&) {
         j[6] = '9';
         return j;
       },
       "", false, "ovalstr.exe",
       " was written by a later version of ovsedit, which this one cannot check: move it away."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir g(SmallSpec());
    KilledAfterTheJournal();
    const std::vector<uint8_t> before = g.bytes();
    const std::vector<uint8_t> journal = c.make(ReadFileBytes("ovalstr.jnl"), before);
    const std::string path = "ovalstr.jnl";
    WriteBytes(path, journal);
    std::vector<uint8_t> torn = before;
    torn[kTable + 2] = 152;
    WriteBytes(g.game(), torn);
    UseGamePath(c.game);
    Start s = NextStart();
    UseGamePath("");
    if (*c.notice) {
      EXPECT_FALSE(s.error) << s.error->reason;
      EXPECT_EQ(s.notices, std::vector<std::string>{c.notice});
      EXPECT_EQ(g.bytes(), c.undone ? before : torn);
      EXPECT_EQ(fs::exists(path), !c.undone && std::string(c.game) != "ovalstr.exe");
    } else {
      ASSERT_TRUE(s.error);
      EXPECT_EQ(s.error->reason, path + c.reason);
      EXPECT_EQ(g.bytes(), torn);
      EXPECT_EQ(ReadFileBytes(path), journal);
    }
  }
}

// A journal of the editor before beside another file of the stem, with no
// game executable there whose it could be, is nobody's here: it stays,
// and the run stops.
TEST(Journal, AJournalOfTheEditorBeforeWithoutItsGameStopsTheRun) {
  GameDir g(SmallSpec());
  KilledAfterTheJournal();
  const std::vector<uint8_t> journal = AsFirstVersion(ReadFileBytes("ovalstr.jnl"), g.bytes());
  fs::create_directory("other");
  WriteBytes("other/ovalstr.jnl", journal);
  fs::copy_file("ovalstr.bak", "other/ovalstr.dat");
  UseGamePath("other/ovalstr.dat");
  Start s = NextStart();
  UseGamePath("");
  ASSERT_TRUE(s.error);
  EXPECT_EQ(s.error->reason, "ovalstr.jnl is the journal of a file that is not in its folder: move it away.");
  EXPECT_EQ(ReadFileBytes("other/ovalstr.jnl"), journal);
}

// The journal's name follows the game's letter case.
TEST(Journal, NamedInTheCaseOfTheGameFile) {
  GameDir g(SmallSpec(), "OVALSTR.EXE");
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 151;
  PutPlayer(1, r.player, r.titles);
  ResetLocator();
  r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 152;
  std::vector<std::string> names;
  plat::SetStepHook([&](plat::Step s) {
    if (s == plat::Step::Write) names = Listing(g.dir());
    return plat::StepFault::None;
  });
  PutPlayer(1, r.player, r.titles);
  plat::SetStepHook({});
  EXPECT_EQ(names, (std::vector<std::string>{"OVALSTR.BAK", "OVALSTR.EXE", "OVALSTR.HST", "OVALSTR.JNL"}));
  EXPECT_EQ(Listing(g.dir()), (std::vector<std::string>{"OVALSTR.BAK", "OVALSTR.EXE", "OVALSTR.HST"}));
}

// Another program rewrites the game while its safety copy is being made,
// in a byte the editor owns or in one it never touches, or cuts it short:
// the copy would be of no state the game was in, or of one that later runs
// could never trust, so it gets no name and nothing is written.
TEST(SafetyCopyRace, AChangeDuringTheCopyWritesNothing) {
  const std::pair<const char*, std::function<void(std::vector<uint8_t>&)>> changes[] = {
      {"a player rewritten", [](std::vector<uint8_t>& b) { b[kTable + 5 * 42] ^= 0x55; }},
      {"a byte of the game's code rewritten", [](std::vector<uint8_t>& b) { b[20] ^= 0x55; }},
      {"the file cut to nothing", [](std::vector<uint8_t>& b) { b.clear(); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    GameDir g(SmallSpec());
    PlayerAndTitles r = ReadPlayerAndTitles(1);
    r.player.bat_skill = 151;
    std::vector<uint8_t> want = g.original();
    change(want);
    bool patched = false;
    plat::SetStepHook([&](plat::Step) {
      if (!patched) WriteBytes(g.game(), want);
      patched = true;
      return plat::StepFault::None;
    });
    std::optional<DiskError> e = Raised([&] { PutPlayer(1, r.player, r.titles); });
    plat::SetStepHook({});
    ASSERT_TRUE(e);
    EXPECT_EQ(e->reason, "The game file changed while ovalstr.bak was made; nothing was written.");
    EXPECT_EQ(Listing(g.dir()), std::vector<std::string>{"ovalstr.exe"});
    EXPECT_EQ(g.bytes(), want);
  }
}

// A game already cut short gets no copy: it would be cut short too.
TEST(SafetyCopyRace, NoCopyOfAGameCutShort) {
  GameDir g(SmallSpec());
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  std::vector<uint8_t> b = g.original();
  b.resize(kTable + 100);
  WriteBytes(g.game(), b);
  std::optional<DiskError> e = Raised([&] { PutPlayer(1, r.player, r.titles); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->phase, DiskPhase::Write);
  EXPECT_EQ(Listing(g.dir()), std::vector<std::string>{"ovalstr.exe"});
  EXPECT_EQ(g.bytes(), b);
}

// Offsets past 4 GiB reach the file as they are (a 32-bit offset would
// wrap round to the start), in a sparse file.
TEST(RawFile, SixtyFourBitOffsets) {
  GameDir g(SmallSpec());
  const int64_t far = (int64_t(5) << 30) + 7;
  {
    plat::RawFile f = plat::RawFile::Open(g.game(), true);
    ASSERT_TRUE(f.is_open());
    ASSERT_TRUE(f.WriteAt(far, "far", 3));
    char back[3] = {};
    EXPECT_EQ(f.ReadAt(far, back, 3), 3);
    EXPECT_EQ(std::string(back, 3), "far");
    EXPECT_EQ(f.Id()->size, far + 3);
    char start = 0;
    EXPECT_EQ(f.ReadAt(0, &start, 1), 1);
    EXPECT_EQ(uint8_t(start), g.original()[0]);
    EXPECT_TRUE(f.Close());
  }
  fs::remove(g.game());
}

}  // namespace
