// The game-data work behind two screens a user waits on: the comparison
// screen's 128 player reads and the browser's change of team.
#include <benchmark/benchmark.h>

#include <memory>

#include "common.h"
#include "console/console.h"
#include "console/script_backend.h"
#include "gamedata/locator.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "gamegen.h"
#include "screens/screens.h"
#include "sections.h"
#include "support/seams.h"

namespace bench {
namespace {

constexpr int kTeamChanges = 16;
// The response time below which a screen change feels instant.
constexpr double kInstantMs = 100;

std::unique_ptr<TempDir> dir;

// Runs a screen on a script console in the game directory.
class ScriptRun {
 public:
  ScriptRun() : in_(dir->path()) {
    ResetLocator();
    con::attach(&script_);
  }
  ~ScriptRun() { con::attach(nullptr); }
  con::ScriptBackend& script() { return script_; }

 private:
  InDir in_;
  con::ScriptBackend script_;
};

void ReadAllPlayers(benchmark::State& st) {
  ScriptRun run;
  for (auto _ : st)
    for (int n = 1; n <= 128; ++n) benchmark::DoNotOptimize(ReadPlayerAndTitles(n));
}

void CompareTeams(benchmark::State& st) {
  ScriptRun run;
  Session session;
  for (auto _ : st) {
    run.script().key(13);
    TeamComparison(session);
  }
}

// One browser run that changes team kTeamChanges times before it quits.
void ChangeTeams(benchmark::State& st) {
  ScriptRun run;
  for (auto _ : st) {
    Session session;
    for (int i = 0; i < kTeamChanges; ++i) run.script().ext(con::key::Right);
    run.script().key(con::key::Esc);
    TeamBrowser(session);
  }
}

void AddTimeRow(const std::string& what, double ms, double per) {
  if (ms < 0) return;
  AddRow({what, Fmt("%.3f ms", ms / per), Fmt("< %.0f ms (instant)", kInstantMs),
          ms / per < kInstantMs});
}

}  // namespace

void SetUpData() {
  dir = std::make_unique<TempDir>("data");
  WriteGame(dir->file("ovalstr.exe"));
  benchmark::RegisterBenchmark("data/ReadPlayerAndTitles x128", ReadAllPlayers)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("data/TeamComparison", CompareTeams)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("data/TeamBrowser 16 team changes", ChangeTeams)
      ->Unit(benchmark::kMillisecond);
}

void ReportData() {
  AddTimeRow("comparison: 128 player reads", TimeMs("data/ReadPlayerAndTitles x128"), 1);
  AddTimeRow("comparison screen (TeamComparison)", TimeMs("data/TeamComparison"), 1);
  // The first pass of the run and its closing PutTeam are shared out over the changes.
  AddTimeRow("browser team change (read + draw)",
             TimeMs("data/TeamBrowser 16 team changes"), kTeamChanges + 1);
}

void TearDownData() {
  dir.reset();
  ResetLocator();
}

}  // namespace bench
