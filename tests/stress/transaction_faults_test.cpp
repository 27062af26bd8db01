// Every change to the game file is whole or absent, wherever a run ends or
// a disk refuses: for every N, the Nth call that changes a file (a write, a
// sync, a link, a removal, a close) fails or ends the run there, and after
// the next run's start the game file holds the old bytes or the new ones,
// never a mixture; a failure's message says which.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "gamedata/storage.h"
#include "platform/platform.h"
#include "screens/screens.h"
#include "batch/batch.h"
#include "gamedata/random.h"
#include "support/console_fixture.h"
#include "support/gamedir.h"
#include "teamfile/teamfile.h"
#include "support/seams.h"

namespace fs = std::filesystem;

namespace {

// What another game holds, to be brought into this one: its whole CSV and
// its team 3 as a team file.
struct Other {
  std::string csv;
  std::string team_file;
};
const Other& OtherGame() {
  static const Other other = [] {
    GameDir g(SmallSpec(2));
    Other o;
    o.csv = ExportCsv(ReadGameTables());
    EXPECT_TRUE(SaveTeamFile(3, "T3.OVS"));
    std::vector<uint8_t> b = ReadFileBytes("T3.OVS");
    o.team_file.assign(b.begin(), b.end());
    return o;
  }();
  return other;
}

// Each change as a user makes it: the reading part first (as the screens
// and commands read before they write), then the write that is tried.
struct Scenario {
  const char* name;
  std::function<std::function<void()>()> prepare;
};

const Scenario kScenarios[] = {
    {"an import of all eight teams",
     [] {
       GameTables before = ReadGameTables();
       ImportResult r = ImportCsv(OtherGame().csv, "all.csv", before);
       EXPECT_TRUE(r.problems.empty());
       EXPECT_EQ(r.teams, 8);
       return std::function<void()>([=] { WriteGameTables(before, r.after); });
     }},
    {"a team file loaded",
     [] {
       std::FILE* f = std::fopen("T3.OVS", "wb");
       std::fwrite(OtherGame().team_file.data(), 1, OtherGame().team_file.size(), f);
       std::fclose(f);
       return std::function<void()>([] { EXPECT_TRUE(LoadTeamFile(5, "T3.OVS")); });
     }},
    {"a randomised team",
     [] {
       Session read;
       read.team = 2;
       read.player = 17;
       ReadPlayerInto(read, 17);
       return std::function<void()>([read] {
         Session s = read;
         ScriptConsole console;
         console.script().keys("9\r4\r");
         SetRandomState(7);
         RandomiseTeam(s);
       });
     }},
    {"a player edited",
     [] {
       PlayerAndTitles p = ReadPlayerAndTitles(40);
       p.player.bat_skill = 77;
       std::strcpy(p.titles[3].name, "Renamed");
       return std::function<void()>([p] { PutPlayer(40, p.player, p.titles); });
     }},
    {"players moved in the browser",
     [] {
       TeamBlock b = ReadTeam(8);
       SwapPlayersInBlock(1, 16, b);
       return std::function<void()>([b] { PutTeam(8, b); });
     }},
};

struct Outcome {
  bool killed = false;
  std::optional<DiskError> error;
  int steps = 0;
};

// Runs the write with the nth step failing or killed (n 0: none), and
// counts the steps it took.
Outcome Try(const std::function<void()>& write, int n, plat::StepFault fault) {
  Outcome r;
  plat::SetStepHook([&](plat::Step) { return ++r.steps == n ? fault : plat::StepFault::None; });
  try {
    write();
  } catch (const DiskError& e) {
    r.error = e;
  } catch (const plat::Killed&) {
    r.killed = true;
  }
  plat::SetStepHook({});
  return r;
}

// The game file as the next run finds it, after its start has undone what
// a run left unfinished; `notices` gets what that start says.
std::vector<uint8_t> AfterNextStart(const GameDir& g, std::vector<std::string>& notices) {
  ResetLocator();
  SetNotice([&](const std::string& line) { notices.push_back(line); });
  std::string message;
  EXPECT_TRUE(LockGame(message)) << message;
  ReadPlayerAndTitles(1);
  SetNotice({});
  ResetLocator();
  return g.bytes();
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

TEST(TransactionFaults, EveryChangeIsWholeOrAbsentWhereverItStops) {
  OtherGame();  // made first: its own game directory starts a new run
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    std::vector<uint8_t> old_bytes, new_bytes;
    int steps = 0;
    {
      GameDir g(SmallSpec(1));
      old_bytes = g.original();
      Outcome clean = Try(s.prepare(), 0, plat::StepFault::None);
      ASSERT_FALSE(clean.error) << clean.error->reason;
      new_bytes = g.bytes();
      steps = clean.steps;
    }
    ASSERT_NE(new_bytes, old_bytes);
    ASSERT_GT(steps, 5);
    for (plat::StepFault fault : {plat::StepFault::Kill, plat::StepFault::Fail}) {
      for (int n = 1; n <= steps; ++n) {
        SCOPED_TRACE((fault == plat::StepFault::Kill ? "killed at step " : "failed at step ") +
                     std::to_string(n) + " of " + std::to_string(steps));
        GameDir g(SmallSpec(1));
        Outcome r = Try(s.prepare(), n, fault);
        const std::vector<uint8_t> at_end = g.bytes();
        std::vector<std::string> notices;
        const std::vector<uint8_t> then = AfterNextStart(g, notices);
        EXPECT_TRUE(then == old_bytes || then == new_bytes) << "a mixture of old and new";
        EXPECT_FALSE(fs::exists(g.dir() + "/ovalstr.jnl")) << "the journal is gone after a start";
        if (fault == plat::StepFault::Kill) {
          EXPECT_TRUE(r.killed);
          continue;
        }
        // A failed step ends in a message that tells the file's state.
        if (!r.error) {
          EXPECT_EQ(at_end, new_bytes) << "no error, so the change is made";
          EXPECT_TRUE(notices.empty());
          continue;
        }
        EXPECT_EQ(r.error->phase, DiskPhase::Write);
        const std::string& why = r.error->reason;
        if (Has(why, "nothing was")) {
          EXPECT_EQ(at_end, old_bytes) << why;
          EXPECT_TRUE(notices.empty()) << why;
        } else if (Has(why, "next start")) {
          EXPECT_EQ(then, old_bytes) << why;
          ASSERT_EQ(notices.size(), 1u) << why;
          EXPECT_TRUE(Has(notices[0], "was undone from ovalstr.jnl")) << notices[0];
        } else {
          ADD_FAILURE() << "a reason that does not say the file's state: " << why;
        }
      }
    }
  }
}

// Another program changes a player of the last team after the import has
// read the game: nothing at all is written, as the message says; the other
// program's change stays.
TEST(TransactionFaults, AChangeBeforeTheWriteStopsAllTeams) {
  OtherGame();
  GameDir g(SmallSpec(1));
  GameTables before = ReadGameTables();
  ImportResult r = ImportCsv(OtherGame().csv, "all.csv", before);
  {
    std::FILE* f = std::fopen(g.game().c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 1000 + 127 * 42 + 22, SEEK_SET);
    std::fputc('#', f);
    std::fclose(f);
  }
  const std::vector<uint8_t> changed = g.bytes();
  try {
    WriteGameTables(before, r.after);
    ADD_FAILURE() << "written over another program's change";
  } catch (const DiskError& e) {
    EXPECT_EQ(e.reason, kChangedElsewhere);
  }
  EXPECT_EQ(g.bytes(), changed);
}

}  // namespace
