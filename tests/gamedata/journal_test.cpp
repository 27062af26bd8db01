// The journal beside the game file, as the next run finds it, and the
// game file changed by another program while the safety copy is made.
#include <gtest/gtest.h>

#include <algorithm>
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

// Player 1 written once, so that the safety copy stands and the next write
// begins with its journal; then read again as by a new run, for a second
// write.
PlayerAndTitles ReadForASecondWrite() {
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 151;
  PutPlayer(1, r.player, r.titles);
  ResetLocator();
  r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 152;
  return r;
}

// A write of player 1 killed once its journal is complete, before the game
// file was written: the journal stays, as after kill -9.
void KilledAfterTheJournal() {
  PlayerAndTitles r = ReadForASecondWrite();
  r.player.name[0] = '#';
  int steps = 0;
  plat::SetStepHook([&](plat::Step s) {
    // The journal's creation, write, sync, close, rename and its
    // directory's sync.
    return ++steps > 6 && s == plat::Step::Write ? plat::StepFault::Kill : plat::StepFault::None;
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
  PlayerAndTitles r = ReadForASecondWrite();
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

// The name the journal of `game` is written under until it is whole.
std::string TempJournalOf(const std::string& game, const std::string& journal = "ovalstr.jnl") {
  std::optional<plat::FileId> id = plat::IdOfPath(game);
  return id ? journal + "." + std::to_string(id->device) + "-" + std::to_string(id->inode) : "";
}

// Every file under the journal's names, with what it holds.
std::vector<std::pair<std::string, std::vector<uint8_t>>> JournalFiles(const GameDir& g) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  for (const std::string& name : Listing(g.dir()))
    if (name.rfind("ovalstr.jnl", 0) == 0) out.emplace_back(name, ReadFileBytes(name));
  return out;
}

// A run on the safety copy, whose journal has the game's journal's name,
// holds the copy's locks, not the game's. Made at every step of a change of
// the game (between its journal's write and its rename too), it finds no
// journal of its own and takes nothing away, and the change ends whole.
TEST(Journal, ARunOnTheSafetyCopyDuringAChangeOfTheGameTakesNothing) {
  GameDir g(SmallSpec());
  PlayerAndTitles r = ReadForASecondWrite();
  int runs = 0;
  bool inside = false, temp_seen = false;
  plat::SetStepHook([&](plat::Step) {
    if (inside) return plat::StepFault::None;
    inside = true;
    const auto before = JournalFiles(g);
    for (const auto& [name, bytes] : before) temp_seen = temp_seen || name != "ovalstr.jnl";
    UseGamePath("ovalstr.bak");
    Start s = NextStart();
    UseGamePath("");
    EXPECT_FALSE(s.error) << s.error->reason;
    EXPECT_EQ(s.notices, std::vector<std::string>{});
    EXPECT_EQ(JournalFiles(g), before) << "at step " << runs;
    ++runs;
    inside = false;
    return plat::StepFault::None;
  });
  std::optional<DiskError> e = Raised([&] { PutPlayer(1, r.player, r.titles); });
  plat::SetStepHook({});
  EXPECT_FALSE(e) << e->reason;
  EXPECT_GT(runs, 6);
  EXPECT_TRUE(temp_seen);
  ResetLocator();
  EXPECT_EQ(ReadPlayer(1).bat_skill, 152);
  EXPECT_EQ(Listing(g.dir()), (std::vector<std::string>{"ovalstr.bak", "ovalstr.exe", "ovalstr.hst"}));
}

// A run killed before its journal had its name leaves it under the
// temporary name: the game was never touched, so it is never applied. The
// next start of that game removes it without a word, as it removes one cut
// short or of zeros only; a file there that cannot be part of a journal of
// this game stays, and so does the temporary journal of another file beside
// it (the safety copy's, which only a run on the copy may remove).
TEST(Journal, AJournalLeftUnderItsTemporaryNameIsNeverApplied) {
  struct Case {
    const char* what;
    std::function<void(const std::string& temp)> make;  // from the whole journal at `temp`
    bool removed;
  };
  const Case cases[] = {
      {"whole", [](const std::string&) {}, true},
      {"cut short", [](const std::string& t) { std::vector<uint8_t> j = ReadFileBytes(t); j.resize(20); WriteBytes(t, j); }, true},
      {"zeros", [](const std::string& t) { WriteBytes(t, std::vector<uint8_t>(ReadFileBytes(t).size(), 0)); }, true},
      {"its first sector lost",
       [](const std::string& t) {
         std::vector<uint8_t> j = ReadFileBytes(t);
         std::fill(j.begin(), j.begin() + long(std::min<size_t>(j.size() / 2, 512)), 0);
         WriteBytes(t, j);
       },
       true},
      {"empty", [](const std::string& t) { WriteBytes(t, {}); }, true},
      {"no journal", [](const std::string& t) { WriteBytes(t, {'n', 'o', 't', 'e', 's'}); }, false},
      {"the safety copy's",
       [](const std::string& t) {
         fs::rename(t, TempJournalOf("ovalstr.bak"));
         WriteBytes(TempJournalOf("ovalstr.bak"), {});
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir g(SmallSpec());
    PlayerAndTitles r = ReadForASecondWrite();
    int links = 0;
    plat::SetStepHook([&](plat::Step s) {
      // The journal's creation, then its rename: killed there.
      return s == plat::Step::Link && ++links == 2 ? plat::StepFault::Kill : plat::StepFault::None;
    });
    EXPECT_THROW(PutPlayer(1, r.player, r.titles), plat::Killed);
    plat::SetStepHook({});
    ResetLocator();
    const std::string temp = TempJournalOf(g.game());
    ASSERT_TRUE(fs::exists(temp));
    ASSERT_FALSE(fs::exists("ovalstr.jnl"));
    c.make(temp);
    const auto left = JournalFiles(g);
    // A byte of the change in the game as if written: applying the journal
    // would put the old one back.
    std::vector<uint8_t> half = g.bytes();
    half[kTable + 2] = 152;
    WriteBytes(g.game(), half);
    Start s = NextStart();
    EXPECT_FALSE(s.error) << s.error->reason;
    EXPECT_EQ(s.notices, std::vector<std::string>{});
    EXPECT_EQ(g.bytes(), half);
    EXPECT_EQ(JournalFiles(g), c.removed ? decltype(left){} : left);
  }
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
