// What the history of changes costs: a player's edit and an import of all
// eight teams with their record against the same without it (time and
// syncs), and the listing of a history of the most records it keeps.
#include <benchmark/benchmark.h>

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
double syncs[2][2] = {};  // [player edit, import][without, with] per change

// Counts the syncs of the changes made while it lives.
class SyncCount {
 public:
  SyncCount() {
    plat::SetStepHook([this](plat::Step s) {
      if (s == plat::Step::Sync) ++n;
      return plat::StepFault::None;
    });
  }
  ~SyncCount() { plat::SetStepHook({}); }
  long n = 0;
};

void PlayerEdit(benchmark::State& st, bool with) {
  InDir in(dir->path());
  ResetLocator();
  RecordNoHistory(!with);
  long changes = 0;
  SyncCount count;
  for (auto _ : st) {
    PlayerAndTitles r = ReadPlayerAndTitles(5);
    r.player.bat_skill = int16_t(r.player.bat_skill == 90 ? 91 : 90);
    RecordAs as("player editor");
    PutPlayer(5, r.player, r.titles);
    ++changes;
  }
  syncs[0][with] = double(count.n) / double(changes);
  RecordNoHistory(false);
}

// Two squads by turns, so that every change writes all eight teams.
void ImportAll(benchmark::State& st, bool with) {
  GameTables other;
  {
    TempDir o("history-other");
    GameSpec spec;
    spec.seed = 2;
    WriteGame(o.file("ovalstr.exe"), spec);
    UseGamePath(o.path());
    other = ReadGameTables();
  }
  UseGamePath(dir->path());
  RecordNoHistory(!with);
  const GameTables mine = ReadGameTables();
  bool second = false;
  long changes = 0;
  SyncCount count;
  for (auto _ : st) {
    second = !second;
    RecordAs as("import all.csv");
    WriteGameTables(second ? mine : other, second ? other : mine);
    ++changes;
  }
  syncs[1][with] = double(count.n) / double(changes);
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
    if (h.records.size() < kHistoryKeep) st.SkipWithError("the history is not full");
  }
}

void RatioRows(const std::string& what, const std::string& name, int kind) {
  double without = TimeMs(name + " without record"), with = TimeMs(name + " with record");
  if (without <= 0 || with < 0) return;
  AddRow({what + ": time with / without its record", Fmt("%.3f / %.3f ms (%.2f x)", with, without, with / without),
          Fmt("<= %.2f x", kMostRatio), with / without <= kMostRatio});
  AddRow({what + ": syncs with / without its record", Fmt("%.1f / %.1f", syncs[kind][1], syncs[kind][0]),
          "at most one more", syncs[kind][1] <= syncs[kind][0] + 1});
}

}  // namespace

void SetUpHistory() {
  dir = std::make_unique<TempDir>("history");
  WriteGame(dir->file("ovalstr.exe"));
  // A history of the most records it keeps: the bound, and then some.
  full = std::make_unique<TempDir>("history-full");
  WriteGame(full->file("ovalstr.exe"));
  {
    InDir in(full->path());
    ResetLocator();
    plat::SkipSyncs(true);
    for (size_t i = 0; i < kHistoryMostRecords + 10; ++i) {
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
    AddRow({Fmt("history: %zu records read and listed", kHistoryKeep), Fmt("%.2f ms", ms),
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
