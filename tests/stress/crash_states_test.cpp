// Every state a power cut can leave, after the rules by which a file system
// keeps what it was given: at each point of a change (before each call that
// changes a file), what was synced stays; what was not may be lost, kept, or
// torn at 512- or 4096-byte sectors; names made or removed since the folder
// was last synced may be lost. From every such state the next start leaves
// the game file old or new, whole, and no journal.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "gamedata/storage.h"
#include "platform/platform.h"
#include "support/gamedir.h"
#include "support/seams.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// What the folder holds at one point: the game and the journal (none when
// it has no name).
struct Disk {
  Bytes game;
  std::optional<Bytes> journal;
};

Disk Look(const GameDir& g) {
  Disk d{g.bytes(), std::nullopt};
  if (fs::exists("ovalstr.jnl")) d.journal = ReadFileBytes("ovalstr.jnl");
  return d;
}

constexpr size_t kSectors[] = {512, 4096};

// A file written in place, torn: each side of every sector boundary from
// the one state, the rest from the other; and each state whole.
std::vector<Bytes> Torn(const Bytes& synced, const Bytes& now) {
  std::vector<Bytes> out = {synced, now};
  if (synced == now || synced.size() != now.size()) return out;
  for (size_t sector : kSectors)
    for (size_t b = sector; b < now.size(); b += sector) {
      Bytes head_new = synced, head_old = now;
      std::copy(now.begin(), now.begin() + long(b), head_new.begin());
      std::copy(synced.begin(), synced.begin() + long(b), head_old.begin());
      if (head_new != synced && head_new != now) out.push_back(head_new);
      if (head_old != synced && head_old != now) out.push_back(head_old);
    }
  return out;
}

// A new file not yet synced: empty, its first sectors only, or of its whole
// length with zeros where its data did not arrive.
std::vector<Bytes> Unsynced(const Bytes& now) {
  std::vector<Bytes> out = {Bytes{}, now};
  for (size_t sector : kSectors)
    for (size_t b = sector; b < now.size(); b += sector) {
      out.emplace_back(now.begin(), now.begin() + long(b));
      Bytes zeros(now.size(), 0);
      std::copy(now.begin(), now.begin() + long(b), zeros.begin());
      out.push_back(zeros);
    }
  return out;
}

// What lasts for certain and what the calls have made so far, and the
// crash states between them.
struct Model {
  Bytes game_synced;
  std::optional<Bytes> journal_synced;  // the journal's data that lasts, if its name does
  bool name_synced_present = false;     // the journal's name as it lasts
  Disk now;

  std::vector<Disk> CrashStates() const {
    std::vector<std::optional<Bytes>> journals;
    for (bool named : {name_synced_present, now.journal.has_value()}) {
      if (!named) {
        journals.push_back(std::nullopt);
      } else if (!now.journal) {
        journals.push_back(journal_synced);  // removed, but the removal lost
      } else if (journal_synced == now.journal) {
        journals.push_back(now.journal);
      } else {
        for (const Bytes& j : Unsynced(*now.journal)) journals.push_back(j);
      }
      if (name_synced_present == now.journal.has_value()) break;
    }
    std::vector<Disk> out;
    for (const Bytes& game : Torn(game_synced, now.game))
      for (const std::optional<Bytes>& j : journals) out.push_back({game, j});
    return out;
  }

  // A sync: of a file's data when a file's data changed since the last one
  // (they come before the folder's in every change), else of the folder's
  // names.
  void Sync() {
    if (game_synced != now.game) {
      game_synced = now.game;
    } else if (now.journal && journal_synced != now.journal) {
      journal_synced = now.journal;
    } else {
      name_synced_present = now.journal.has_value();
      if (!now.journal) journal_synced.reset();
    }
  }
};

void WriteAll(const std::string& path, const Bytes& b) {
  ASSERT_TRUE(plat::WriteWholeFile(path, b.data(), b.size()));
}

// Each crash state put into the folder, the game file rewritten in place
// (the journal names the file itself), and the next start run on it.
void ExpectWholeAfterEveryState(const GameDir& g, const std::vector<Disk>& states, const Bytes& old_bytes,
                                const Bytes& new_bytes, int& tried) {
  for (const Disk& d : states) {
    WriteAll(g.game(), d.game);
    fs::remove("ovalstr.jnl");
    if (d.journal) WriteAll("ovalstr.jnl", *d.journal);
    ++tried;
    ResetLocator();
    SetNotice([](const std::string&) {});
    std::string message;
    bool locked = LockGame(message);
    std::string error;
    try {
      ReadAllTeams();
    } catch (const DiskError& e) {
      error = e.reason.empty() ? "a disk error" : e.reason;
    }
    SetNotice({});
    const Bytes then = g.bytes();
    const bool ok = locked && error.empty() && (then == old_bytes || then == new_bytes) && !fs::exists("ovalstr.jnl");
    EXPECT_TRUE(ok) << "state " << tried << (d.journal ? ", a journal of " + std::to_string(d.journal->size()) + " bytes" : ", no journal")
                    << ": " << message << error << (then == old_bytes || then == new_bytes ? "" : " a mixture");
    if (!ok) return;  // one state shown is enough
  }
}

struct Change {
  const char* name;
  std::function<void()> make;
};

TEST(CrashStates, EveryStateAPowerCutLeavesIsWholeAfterTheNextStart) {
  const Change changes[] = {
      {"all teams and titles at once",
       [] {
         AllTeams all = ReadAllTeams();
         bool changed[9] = {};
         for (int t = 1; t <= kTeams; ++t) {
           SwapPlayersInBlock(1, 16, all.blocks[t]);
           changed[t] = true;
         }
         std::strcpy(all.titles[2].name, "Renamed");
         PutAllTeams(all.blocks, changed, all.titles);
       }},
      {"one player",
       [] {
         PlayerAndTitles p = ReadPlayerAndTitles(70);
         p.player.bat_skill = 3;
         PutPlayer(70, p.player, p.titles);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    Bytes old_bytes, new_bytes;
    std::vector<Disk> states;
    GameDir g(SmallSpec(1));
    {
      // A first change makes the safety copy, which lasts before any later one.
      PlayerAndTitles p = ReadPlayerAndTitles(1);
      p.player.bat_skill = 150;
      PutPlayer(1, p.player, p.titles);
      ResetLocator();
      old_bytes = g.bytes();
      Model m;
      m.now = Look(g);
      m.game_synced = m.now.game;
      plat::SetStepHook([&](plat::Step s) {
        m.now = Look(g);
        for (Disk& d : m.CrashStates()) states.push_back(std::move(d));
        if (s == plat::Step::Sync) m.Sync();
        return plat::StepFault::None;
      });
      c.make();
      plat::SetStepHook({});
      new_bytes = g.bytes();
    }
    ASSERT_NE(old_bytes, new_bytes);
    ASSERT_GT(states.size(), 20u);
    int tried = 0;
    ExpectWholeAfterEveryState(g, states, old_bytes, new_bytes, tried);
    EXPECT_EQ(tried, int(states.size()));
  }
}

}  // namespace
