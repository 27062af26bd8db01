// Every state a power cut can leave, after the rules by which a file system
// keeps what it was given: at each point of a change (before each call that
// changes a file), what was synced stays; what was not may be lost, kept, or
// torn at 512- or 4096-byte sectors; names made, renamed or removed since
// the folder was last synced may be lost. From every such state the next
// start leaves the game file old or new, whole, and no journal under its
// own name or the temporary one it is written under.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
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

// The journal's names: its own and the temporary one it is written under.
bool IsJournalName(const std::string& name) { return name.rfind("ovalstr.jnl", 0) == 0; }

// What the folder holds at one point: the game and the files under the
// journal's names.
struct Disk {
  Bytes game;
  std::map<std::string, Bytes> journals;
};

// A journal's name and the file it names, by its identity.
struct Named {
  uint64_t file = 0;
  Bytes bytes;
};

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
// crash states between them. The journal's files are new files, each
// written once: its data lasts once synced; a name made, renamed or removed
// lasts once the folder is synced, and until then the folder may come back
// with all its names as last synced.
struct Model {
  Bytes game_synced;
  std::map<uint64_t, Bytes> data_synced;         // of each journal file
  std::map<std::string, uint64_t> names_synced;  // the journal's names as they last
  std::map<uint64_t, Bytes> last;                // each journal file as last seen
  Bytes game;
  std::map<std::string, Named> now;

  void Look(const GameDir& g) {
    game = g.bytes();
    now.clear();
    for (const auto& entry : fs::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      if (!IsJournalName(name)) continue;
      std::optional<plat::FileId> id = plat::IdOfPath(name);
      ASSERT_TRUE(id) << name;
      now[name] = {id->inode, ReadFileBytes(name)};
      last[id->inode] = now[name].bytes;
    }
  }

  std::map<std::string, uint64_t> NamesNow() const {
    std::map<std::string, uint64_t> names;
    for (const auto& [name, f] : now) names[name] = f.file;
    return names;
  }

  // What a journal file may hold after a crash now.
  std::vector<Bytes> Contents(uint64_t file) const {
    const Bytes& b = last.at(file);
    auto synced = data_synced.find(file);
    if (synced != data_synced.end() && synced->second == b) return {b};
    return Unsynced(b);
  }

  std::vector<Disk> CrashStates() const {
    std::vector<std::map<std::string, uint64_t>> folders = {names_synced};
    if (NamesNow() != names_synced) folders.push_back(NamesNow());
    std::vector<std::map<std::string, Bytes>> journals;
    for (const auto& names : folders) {
      // Every choice of contents for each name.
      std::vector<std::map<std::string, Bytes>> partial = {{}};
      for (const auto& [name, file] : names) {
        std::vector<std::map<std::string, Bytes>> more;
        for (const auto& p : partial)
          for (const Bytes& b : Contents(file)) {
            auto next = p;
            next[name] = b;
            more.push_back(std::move(next));
          }
        partial = std::move(more);
      }
      journals.insert(journals.end(), partial.begin(), partial.end());
    }
    std::vector<Disk> out;
    for (const Bytes& g : Torn(game_synced, game))
      for (const auto& j : journals) out.push_back({g, j});
    return out;
  }

  // A sync: of a file's data when a file's data changed since the last one
  // (they come before the folder's in every change), else of the folder's
  // names.
  void Sync() {
    if (game_synced != game) {
      game_synced = game;
      return;
    }
    for (const auto& [name, f] : now)
      if (data_synced.count(f.file) == 0 || data_synced[f.file] != f.bytes) {
        data_synced[f.file] = f.bytes;
        return;
      }
    names_synced = NamesNow();
  }
};

std::vector<std::string> JournalNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator("."))
    if (IsJournalName(entry.path().filename().string())) names.push_back(entry.path().filename().string());
  return names;
}

void WriteAll(const std::string& path, const Bytes& b) {
  ASSERT_TRUE(plat::WriteWholeFile(path, b.data(), b.size()));
}

// Each crash state put into the folder, the game file rewritten in place
// (the journal names the file itself), and the next start run on it.
void ExpectWholeAfterEveryState(const GameDir& g, const std::vector<Disk>& states, const Bytes& old_bytes,
                                const Bytes& new_bytes, int& tried) {
  for (const Disk& d : states) {
    WriteAll(g.game(), d.game);
    for (const std::string& name : JournalNames()) fs::remove(name);
    for (const auto& [name, bytes] : d.journals) WriteAll(name, bytes);
    ++tried;
    EndOfRun(g.dir());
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
    const bool ok = locked && error.empty() && (then == old_bytes || then == new_bytes) && JournalNames().empty();
    std::string names;
    for (const auto& [name, bytes] : d.journals) names += ", " + name + " of " + std::to_string(bytes.size()) + " bytes";
    EXPECT_TRUE(ok) << "state " << tried << (names.empty() ? ", no journal" : names) << ": " << message << error
                    << (then == old_bytes || then == new_bytes ? "" : " a mixture");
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
    std::vector<plat::Step> steps;
    GameDir g(SmallSpec(1));
    {
      // A first change makes the safety copy, which lasts before any later one.
      PlayerAndTitles p = ReadPlayerAndTitles(1);
      p.player.bat_skill = 150;
      PutPlayer(1, p.player, p.titles);
      ResetLocator();
      old_bytes = g.bytes();
      Model m;
      m.Look(g);
      m.game_synced = m.game;
      plat::SetStepHook([&](plat::Step s) {
        steps.push_back(s);
        m.Look(g);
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
    // The journal is renamed into place (a second Link after its creation),
    // and some states hold it under its temporary name alone.
    EXPECT_GE(std::count(steps.begin(), steps.end(), plat::Step::Link), 2);
    EXPECT_TRUE(std::any_of(states.begin(), states.end(), [](const Disk& d) {
      return d.journals.size() == 1 && d.journals.count("ovalstr.jnl") == 0 && !d.journals.begin()->second.empty();
    }));
    int tried = 0;
    ExpectWholeAfterEveryState(g, states, old_bytes, new_bytes, tried);
    EXPECT_EQ(tried, int(states.size()));
  }
}

}  // namespace
