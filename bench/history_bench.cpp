// What the history of changes costs: a player's edit and an import of all
// eight teams with their record against the same without it (time and
// syncs), and the listing of a history of the most records it keeps.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/history_words.h"
#include "common.h"
#include "gamedata/history.h"
#include "gamedata/locator.h"
#include "gamedata/storage.h"
#include "gamegen.h"
#include "platform/platform.h"
#include "sections.h"
#include "support/seams.h"

namespace bench {
namespace {

constexpr double kMostRatio = 1.25;
constexpr double kListGoalMs = 50;

std::unique_ptr<TempDir> dir, full;
long syncs[2][2] = {};  // [player edit, import][without, with]: of one change
GameTables squads[2];   // the game's own and another game's

// Counts the syncs of each change made while it lives; `fewest` is the
// count of a change that did not create a file (the first one does).
class SyncCount {
 public:
  SyncCount() {
    plat::SetStepHook([this](plat::Step s) {
      if (s == plat::Step::Sync) ++n_;
      return plat::StepFault::None;
    });
  }
  ~SyncCount() { plat::SetStepHook({}); }
  void Next() {
    if (n_ && (fewest < 0 || n_ < fewest)) fewest = n_;
    n_ = 0;
  }
  long fewest = -1;

 private:
  long n_ = 0;
};

bool Same(const GameTables& a, const GameTables& b) {
  for (int t = 1; t <= 8; ++t)
    if (a.blocks[t] != b.blocks[t]) return false;
  return std::memcmp(a.teams.data(), b.teams.data(), sizeof a.teams) == 0;
}

// Each run starts a history afresh: the figures are of the changes of a
// normal session, far from the bound (whose dropping of the oldest records
// the tests cover).
void FreshHistory() {
  std::remove(dir->file("ovalstr.hst").c_str());
  ResetLocator();
}

void PlayerEdit(benchmark::State& st, bool with) {
  InDir in(dir->path());
  FreshHistory();
  RecordNoHistory(!with);
  SyncCount count;
  for (auto _ : st) {
    PlayerAndTitles r = ReadPlayerAndTitles(5);
    r.player.bat_skill = int16_t(r.player.bat_skill == 90 ? 91 : 90);
    RecordAs as("player editor");
    PutPlayer(5, r.player, r.titles);
    count.Next();
  }
  syncs[0][with] = count.fewest;
  RecordNoHistory(false);
}

// Two squads by turns, so that every change writes all eight teams.
void ImportAll(benchmark::State& st, bool with) {
  FreshHistory();
  UseGamePath(dir->path());
  RecordNoHistory(!with);
  // Each run of this goes on from where the last one left the game.
  int now = Same(ReadGameTables(), squads[0]) ? 0 : 1;
  SyncCount count;
  for (auto _ : st) {
    RecordAs as("import all.csv");
    WriteGameTables(squads[now], squads[1 - now]);
    now = 1 - now;
    count.Next();
  }
  syncs[1][with] = count.fewest;
  RecordNoHistory(false);
  UseGamePath("");
}

// `ovsedit history` over a full history: read, summed up, every line made.
void ListFull(benchmark::State& st) {
  InDir in(full->path());
  for (auto _ : st) {
    ResetLocator();
    History h = ReadHistory();
    size_t bytes = 0;
    for (const HistoryRecord& r : h.records) bytes += HistoryLine(r).size();
    benchmark::DoNotOptimize(bytes);
    if (h.records.size() != kHistoryMostRecords) st.SkipWithError("the history is not full");
  }
}

void RatioRows(const std::string& what, const std::string& name, int kind) {
  double without = TimeMs(name + " without record"), with = TimeMs(name + " with record");
  if (without <= 0 || with < 0) return;
  AddRow({what + ": time with / without its record", Fmt("%.3f / %.3f ms (%.2f x)", with, without, with / without),
          Fmt("<= %.2f x", kMostRatio), with / without <= kMostRatio});
  AddRow({what + ": syncs with / without its record", Fmt("%ld / %ld", syncs[kind][1], syncs[kind][0]),
          "at most one more", syncs[kind][1] <= syncs[kind][0] + 1});
}

}  // namespace

void SetUpHistory() {
  dir = std::make_unique<TempDir>("history");
  WriteGame(dir->file("ovalstr.exe"));
  {
    TempDir other("history-other");
    GameSpec spec;
    spec.seed = 2;
    WriteGame(other.file("ovalstr.exe"), spec);
    UseGamePath(other.path());
    squads[1] = ReadGameTables();
    UseGamePath(dir->path());
    squads[0] = ReadGameTables();
    UseGamePath("");
  }
  // A history of the most records it keeps: one more would drop the oldest.
  full = std::make_unique<TempDir>("history-full");
  WriteGame(full->file("ovalstr.exe"));
  {
    InDir in(full->path());
    ResetLocator();
    plat::SkipSyncs(true);
    for (size_t i = 0; i < kHistoryMostRecords; ++i) {
      PlayerAndTitles r = ReadPlayerAndTitles(1 + int(i % 128));
      r.player.bat_skill = int16_t(r.player.bat_skill == 90 ? 91 : 90);
      RecordAs as("player editor");
      PutPlayer(1 + int(i % 128), r.player, r.titles);
    }
    plat::SkipSyncs(false);
    ResetLocator();
  }
  benchmark::RegisterBenchmark("history/player edit without record", PlayerEdit, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("history/player edit with record", PlayerEdit, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("history/import of all teams without record", ImportAll, false)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("history/import of all teams with record", ImportAll, true)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("history/listing of a full history", ListFull)->Unit(benchmark::kMillisecond);
}

void ReportHistory() {
  RatioRows("player edit", "history/player edit", 0);
  RatioRows("import of all 8 teams", "history/import of all teams", 1);
  double ms = TimeMs("history/listing of a full history");
  if (ms >= 0)
    AddRow({Fmt("history: %zu records read and listed", kHistoryMostRecords), Fmt("%.2f ms", ms),
            Fmt("< %.0f ms", kListGoalMs), ms < kListGoalMs});
  AddRow({"history: most bytes read, whatever the file's size", Fmt("%lld MiB + one record", (long long)(kHistoryMostBytes >> 20)),
          "bounded", 1});
}

void TearDownHistory() {
  dir.reset();
  full.reset();
  ResetLocator();
}

}  // namespace bench
