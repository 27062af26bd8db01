// The history beside the game: it agrees with the game file wherever a run
// ends, what cannot belong to the game is never applied, and undo and redo
// follow a model of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "gamedata/diskerror.h"
#include "gamedata/history.h"
#include "gamedata/locator.h"
#include "gamedata/storage.h"
#include "gamedata/write_ops.h"
#include "platform/platform.h"
#include "support/disk_failure.h"
#include "support/gamedir.h"
#include "support/seams.h"

namespace {

namespace fs = std::filesystem;

constexpr char kHistory[] = "ovalstr.hst";

History Read() {
  ResetLocator();
  return ReadHistory();
}

// The game as its history says it is: the first record's old bytes and
// then every record's new ones, over the original game.
std::vector<uint8_t> Replayed(std::vector<uint8_t> game, const History& h) {
  for (const HistoryRecord& r : h.records)
    for (const HistoryPart& p : r.parts)
      std::copy(p.after.begin(), p.after.end(), game.begin() + kTable + p.at);
  return game;
}

void EditPlayer(int n, int skill, const char* what = "player editor") {
  PlayerAndTitles r = ReadPlayerAndTitles(n);
  r.player.bat_skill = uint8_t(skill);
  RecordAs as(what);
  PutPlayer(n, r.player, r.titles);
}

int Undo(int n = 1) {
  HistoryRefusal refusal;
  int done = int(UndoChanges(n, refusal).size());
  EXPECT_EQ(refusal.line, "");
  return done;
}

int Redo(int n = 1) {
  HistoryRefusal refusal;
  int done = int(RedoChanges(n, refusal).size());
  EXPECT_EQ(refusal.line, "");
  return done;
}

TEST(History, RecordsEachChangeWithWhatMadeItAndBothSidesOfItsBytes) {
  GameDir g(SmallSpec());
  EXPECT_TRUE(Read().records.empty());
  EditPlayer(3, 99, "player editor");
  std::vector<WriteOp> ops = WriteOps();
  ops[1].read()();  // the browser's moves in team 1
  History h = Read();
  ASSERT_EQ(h.records.size(), 2u);
  EXPECT_EQ(h.records[0].what, "player editor");
  EXPECT_EQ(h.records[1].what, "change");
  EXPECT_EQ(h.records[0].seq, 1u);
  EXPECT_EQ(h.records[1].seq, 2u);
  EXPECT_EQ(Replayed(g.original(), h), g.bytes());
  EXPECT_EQ(h.done, (std::vector<uint64_t>{1, 2}));
  EXPECT_TRUE(fs::is_regular_file(kHistory));
}

TEST(History, NamedInTheCaseOfTheGameFile) {
  GameDir g(SmallSpec(), "OVALSTR.EXE");
  EditPlayer(1, 90);
  EXPECT_TRUE(fs::exists(g.dir() + "/OVALSTR.HST"));
  EXPECT_EQ(HistoryPath("/x/Ovalstr.Exe"), "/x/Ovalstr.Hst");
}

// Undo takes back the newest change first, redo puts it back, a new change
// ends what could be put back.
TEST(History, UndoRedoAndANewChangeEndsTheRedoChain) {
  GameDir g(SmallSpec());
  const std::vector<uint8_t> s0 = g.bytes();
  EditPlayer(1, 90);
  const std::vector<uint8_t> s1 = g.bytes();
  EditPlayer(2, 91);
  const std::vector<uint8_t> s2 = g.bytes();
  EXPECT_EQ(Undo(), 1);
  EXPECT_EQ(g.bytes(), s1);
  EXPECT_EQ(Undo(), 1);
  EXPECT_EQ(g.bytes(), s0);
  EXPECT_EQ(Redo(2), 2);
  EXPECT_EQ(g.bytes(), s2);
  EXPECT_EQ(Undo(2), 2);
  EditPlayer(5, 92);
  HistoryRefusal refusal;
  EXPECT_TRUE(RedoChanges(1, refusal).empty());
  EXPECT_EQ(refusal.line, "There is no change to put back.");
  History h = Read();
  EXPECT_EQ(h.records.back().kind, HistoryKind::Change);
  EXPECT_EQ(h.records[2].kind, HistoryKind::Undo);
  EXPECT_EQ(h.records[2].target, 2u);
  EXPECT_EQ(Replayed(g.original(), h), g.bytes());
}

TEST(History, UndoToAChosenChangeTakesBackEveryOneAfterIt) {
  GameDir g(SmallSpec());
  const std::vector<uint8_t> s0 = g.bytes();
  for (int i = 1; i <= 4; ++i) EditPlayer(i, 80 + i);
  HistoryRefusal refusal;
  EXPECT_EQ(UndoTo(2, refusal).size(), 3u);
  EditPlayer(1, 70);
  EXPECT_EQ(Undo(), 1);
  EXPECT_EQ(Undo(), 1);
  EXPECT_EQ(g.bytes(), s0);
}

// Another program changed the bytes a change wrote: undo refuses, names
// the place and writes nothing, to the game or the history.
TEST(History, UndoRefusedWhenAnotherProgramChangedTheBytes) {
  GameDir g(SmallSpec());
  EditPlayer(20, 90);
  std::vector<uint8_t> other = g.bytes();
  other[kTable + 19 * kRecordSize + 2] ^= 0x11;
  WriteBytes(g.game(), other);
  const std::vector<uint8_t> history = ReadFileBytes(kHistory);
  ResetLocator();
  HistoryRefusal refusal;
  EXPECT_TRUE(UndoChanges(1, refusal).empty());
  EXPECT_TRUE(refusal.mismatch);
  EXPECT_EQ(refusal.line, "Another program changed team 2 slot 4 since it was written; nothing was written.");
  EXPECT_EQ(refusal.at, 19 * kRecordSize);
  EXPECT_EQ(g.bytes(), other);
  EXPECT_EQ(ReadFileBytes(kHistory), history);
  // A change beside the edit's bytes, in the same player, is no reason to
  // refuse, and it stays.
  other[kTable + 19 * kRecordSize + 2] ^= 0x11;
  other[kTable + 19 * kRecordSize + 5] ^= 0x22;
  WriteBytes(g.game(), other);
  ResetLocator();
  EXPECT_EQ(Undo(), 1);
  std::vector<uint8_t> now = g.bytes();
  EXPECT_EQ(now[size_t(kTable + 19 * kRecordSize + 5)], other[size_t(kTable + 19 * kRecordSize + 5)]);
  EXPECT_EQ(now[size_t(kTable + 19 * kRecordSize + 2)], g.original()[size_t(kTable + 19 * kRecordSize + 2)]);
}

// What the history's file holds, damaged in the ways a disk or a person can.
struct Damage {
  const char* name;
  std::function<void(std::vector<uint8_t>&)> apply;
  size_t records;  // readable after it, of 3
  const char* problem;
};

TEST(History, DamagedRecordsAndACutTailAreReportedAndSkipped) {
  GameDir g(SmallSpec());
  for (int i = 1; i <= 3; ++i) EditPlayer(i, 80 + i);
  std::vector<uint8_t> good = ReadFileBytes(kHistory);
  const std::vector<uint8_t> game = g.bytes();
  const size_t header = 48;
  const size_t rec = good[header + 4] | (good[header + 5] << 8);  // the three are alike in size
  ASSERT_TRUE(std::all_of(good.begin() + long(header + 3 * rec), good.end(), [](uint8_t b) { return b == 0; }));
  good.resize(header + 3 * rec);  // without the room for more
  const uint64_t seed = [&] {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(good[8 + 16 + size_t(i)]) << (8 * i);
    return v;
  }();
  const Damage cases[] = {
      {"a tail cut short", [&](auto& b) { b.resize(b.size() - 10); }, 2,
       "ovalstr.hst: the end, from record 3 on, is cut short or damaged and was skipped."},
      {"a byte of the middle record", [&](auto& b) { b[header + rec + 60] ^= 1; }, 2,
       "ovalstr.hst: record 2 was skipped: its checksum is wrong."},
      {"a range moved outside the editor's bytes, checksum made anew",
       [&](auto& b) {
         size_t at = header + rec;
         size_t what = b[at + 33] | (b[at + 34] << 8);
         size_t part = at + 35 + what + 2;
         b[part + 0] = 0x10;  // far past the table
         b[part + 1] = 0x27;
         uint64_t sum = Checksum(b.data() + at, rec - 8, seed);
         for (int i = 0; i < 8; ++i) b[at + rec - 8 + size_t(i)] = uint8_t(sum >> (8 * i));
       },
       2, "ovalstr.hst: record 2 was skipped: it names bytes the editor does not own."},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    std::vector<uint8_t> bad = good;
    d.apply(bad);
    WriteBytes(kHistory, bad);
    WriteBytes(g.game(), game);
    History h = Read();
    EXPECT_EQ(h.records.size(), d.records);
    ASSERT_EQ(h.problems.size(), 1u);
    EXPECT_EQ(h.problems[0], d.problem);
    // What is left stays usable, and nothing forged is ever written.
    EXPECT_EQ(Undo(), 1);
    std::vector<uint8_t> now = g.bytes();
    for (size_t i = 0; i < now.size(); ++i) {
      const bool owned = i >= size_t(kTable) && i < size_t(kTable) + 3 * kRecordSize;
      ASSERT_TRUE(now[i] == game[i] || owned) << i;
    }
  }
}

// Another game's history, or something else of that name, is never applied
// nor added to: the undo and every change are refused and write nothing.
TEST(History, AnotherGamesHistoryIsNeverUsed) {
  std::vector<uint8_t> theirs;
  {
    GameDir other(SmallSpec(7));
    EditPlayer(1, 90);
    theirs = ReadFileBytes(kHistory);
  }
  GameDir g(SmallSpec(1));
  WriteBytes(kHistory, theirs);
  HistoryRefusal refusal;
  ResetLocator();
  EXPECT_TRUE(UndoChanges(1, refusal).empty());
  EXPECT_EQ(refusal.line, "ovalstr.hst is the history of another game file: move it away.");
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 91;
  std::optional<DiskError> e = Raised([&] { PutPlayer(1, r.player, r.titles); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->reason, "ovalstr.hst is the history of another game file: move it away.");
  EXPECT_EQ(g.bytes(), g.original());
  EXPECT_EQ(ReadFileBytes(kHistory), theirs);
  EXPECT_FALSE(fs::exists("ovalstr.jnl"));
}

TEST(History, AHistoryThatCannotBeWrittenRefusesTheChange) {
  GameDir g(SmallSpec());
  fs::create_directory(kHistory);
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 91;
  std::optional<DiskError> e = Raised([&] { PutPlayer(1, r.player, r.titles); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->phase, DiskPhase::Write);
  EXPECT_EQ(e->reason, "ovalstr.hst is not a history file that can be read: move it away.");
  EXPECT_EQ(g.bytes(), g.original());
}

// Past the bound the oldest records go, and what is left still undoes.
TEST(History, BoundedByDroppingTheOldest) {
  GameDir g(SmallSpec());
  plat::SkipSyncs(true);
  for (size_t i = 0; i < kHistoryMostRecords + 5; ++i) EditPlayer(1 + int(i % 2), int(i % 200));
  plat::SkipSyncs(false);
  History h = Read();
  EXPECT_LE(h.records.size(), kHistoryMostRecords);
  EXPECT_EQ(h.records.size() + h.dropped, kHistoryMostRecords + 5);
  EXPECT_EQ(h.records.back().seq, kHistoryMostRecords + 5);
  EXPECT_TRUE(h.problems.empty());
  const std::vector<uint8_t> before = g.bytes();
  EditPlayer(3, 7);
  EXPECT_EQ(Undo(), 1);
  EXPECT_EQ(g.bytes(), before);
}

// Killed, or failed, at every step of a change and of an undo: after the
// next start the game is as before or after, and the history has the
// change exactly when the game does.
TEST(History, AgreesWithTheGameWhereverAChangeOrAnUndoStops) {
  struct Case {
    const char* name;
    std::function<void()> setup, op;
  };
  const Case cases[] = {
      {"a player edited", [] {}, [] { EditPlayer(7, 99); }},
      {"an undo", [] { EditPlayer(7, 99); }, [] { Undo(); }},
      {"a redo", [] { EditPlayer(7, 99); Undo(); }, [] { Redo(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int steps = 0;
    {
      GameDir g(SmallSpec());
      c.setup();
      ResetLocator();
      plat::SetStepHook([&](plat::Step) { ++steps; return plat::StepFault::None; });
      c.op();
      plat::SetStepHook({});
    }
    for (plat::StepFault fault : {plat::StepFault::Kill, plat::StepFault::Fail})
      for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE((fault == plat::StepFault::Kill ? "killed at step " : "failed at step ") + std::to_string(n));
        GameDir g(SmallSpec());
        c.setup();
        ResetLocator();
        const std::vector<uint8_t> before = g.bytes();
        const size_t records = Read().records.size();
        ResetLocator();
        int k = 0;
        plat::SetStepHook([&](plat::Step) { return ++k == n ? fault : plat::StepFault::None; });
        try {
          c.op();
        } catch (const DiskError&) {
        } catch (const plat::Killed&) {
        }
        plat::SetStepHook({});
        ResetLocator();
        std::string message;
        SetNotice([](const std::string&) {});
        EXPECT_TRUE(LockGame(message)) << message;
        SetNotice({});
        History h = Read();
        EXPECT_TRUE(h.problems.empty()) << h.problems[0];
        EXPECT_EQ(h.unusable, "");
        EXPECT_EQ(Replayed(g.original(), h), g.bytes());
        EXPECT_EQ(h.records.size(), records + (g.bytes() == before ? 0 : 1));
        // And the next change is recorded as any other.
        EditPlayer(9, 33);
        EXPECT_EQ(Replayed(g.original(), Read()), g.bytes());
      }
  }
}

// Random changes, undos and redos against a model of them: after each step
// the game is the model's state.
TEST(History, RandomChangesUndosAndRedosFollowTheModel) {
  GameDir g(SmallSpec());
  plat::SkipSyncs(true);
  std::vector<std::vector<uint8_t>> done{g.bytes()}, undone;
  std::mt19937 rng(12345);
  for (int step = 0; step < 300; ++step) {
    int op = int(rng() % 4);
    if (op <= 1) {
      if (op == 0) {
        EditPlayer(1 + int(rng() % 128), int(rng() % 256));
      } else {
        int t = 1 + int(rng() % 8);
        TeamBlock b = ReadTeam(t);
        SwapPlayersInBlock(1 + int(rng() % kSlots), 1 + int(rng() % kSlots), b);
        PutTeam(t, b);
      }
      if (g.bytes() != done.back()) {
        done.push_back(g.bytes());
        undone.clear();
      }
    } else if (op == 2) {
      HistoryRefusal refusal;
      size_t n = UndoChanges(1, refusal).size();
      ASSERT_EQ(n, done.size() > 1 ? 1u : 0u) << step;
      if (n) undone.push_back(done.back()), done.pop_back();
    } else {
      HistoryRefusal refusal;
      size_t n = RedoChanges(1, refusal).size();
      ASSERT_EQ(n, undone.empty() ? 0u : 1u) << step;
      if (n) done.push_back(undone.back()), undone.pop_back();
    }
    ASSERT_EQ(g.bytes(), done.back()) << "step " << step;
  }
  plat::SkipSyncs(false);
  EXPECT_EQ(Replayed(g.original(), Read()), g.bytes());
}

}  // namespace
