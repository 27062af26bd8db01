// The bulk-editing commands as a user runs them: `ovsedit export` and
// `ovsedit import` of all 128 players, timed as the processor time of the
// whole process, start-up included; and the CSV work alone, in process.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common.h"
#include "gamedata/locator.h"
#include "gamegen.h"
#include "sections.h"
#include "batch/batch.h"

extern char** environ;

namespace bench {
namespace {

// "A few milliseconds, most of it process start".
constexpr double kGoalMs = 10;

std::unique_ptr<TempDir> dir;

// Runs the built ovsedit in the game directory with stdout to /dev/null;
// the child's processor time in seconds, or -1 when it failed.
double CpuSeconds(std::vector<std::string> args) {
  std::vector<char*> argv{const_cast<char*>(OVSEDIT_BIN)};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawn(&pid, OVSEDIT_BIN, &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  rusage ru{};
  if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  auto secs = [](timeval t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return secs(ru.ru_utime) + secs(ru.ru_stime);
}

void Timed(benchmark::State& st, const std::vector<std::string>& args) {
  for (auto _ : st) {
    double s = CpuSeconds(args);
    if (s < 0) {
      st.SkipWithError("ovsedit failed");
      return;
    }
    st.SetIterationTime(s);
  }
}

// What every run costs before it does anything.
void StartProcess(benchmark::State& st) { Timed(st, {"--version"}); }

void ExportProcess(benchmark::State& st) {
  Timed(st, {"--game", dir->path(), "export", dir->file("out.csv")});
}

// Two squads by turns, so that every run changes all 128 players.
void ImportProcess(benchmark::State& st) {
  bool second = false;
  for (auto _ : st) {
    second = !second;
    double s = CpuSeconds({"--game", dir->path(), "import", dir->file(second ? "b.csv" : "a.csv")});
    if (s < 0) {
      st.SkipWithError("ovsedit import failed");
      return;
    }
    st.SetIterationTime(s);
  }
}

void ExportInProcess(benchmark::State& st) {
  UseGamePath(dir->path());
  GameTables g = ReadGameTables();
  for (auto _ : st) benchmark::DoNotOptimize(ExportCsv(g));
  UseGamePath("");
}

void ImportInProcess(benchmark::State& st) {
  UseGamePath(dir->path());
  GameTables g = ReadGameTables();
  std::ifstream in(dir->file("b.csv"), std::ios::binary);
  std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : st) benchmark::DoNotOptimize(ImportCsv(csv, "b.csv", g));
  UseGamePath("");
}

// The CSV of another invented game: every player differs from ours.
std::string OtherSquad() {
  TempDir other("cli-other");
  GameSpec spec;
  spec.seed = 2;
  WriteGame(other.file("ovalstr.exe"), spec);
  UseGamePath(other.path());
  std::string csv = ExportCsv(ReadGameTables());
  UseGamePath(dir->path());
  return csv;
}

void AddCpuRow(const std::string& what, const std::string& name) {
  double ms = TimeMs(name + "/manual_time");
  if (ms < 0) return;
  AddRow({what, Fmt("%.2f ms", ms), Fmt("< %.0f ms (a few)", kGoalMs), ms < kGoalMs});
}

}  // namespace

void SetUpCli() {
  dir = std::make_unique<TempDir>("cli");
  WriteGame(dir->file("ovalstr.exe"));
  UseGamePath(dir->path());
  std::ofstream(dir->file("a.csv"), std::ios::binary) << ExportCsv(ReadGameTables());
  std::ofstream(dir->file("b.csv"), std::ios::binary) << OtherSquad();
  // The other sections find their games by the search path.
  UseGamePath("");
  benchmark::RegisterBenchmark("cli/start process", StartProcess)
      ->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cli/export process", ExportProcess)
      ->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cli/import process", ImportProcess)
      ->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cli/ExportCsv", ExportInProcess)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("cli/ImportCsv", ImportInProcess)->Unit(benchmark::kMillisecond);
}

void ReportCli() {
  double start = TimeMs("cli/start process/manual_time");
  if (start >= 0) AddRow({"ovsedit --version: process start (CPU)", Fmt("%.2f ms", start), "-", -1});
  AddCpuRow("ovsedit export, 128 players (CPU)", "cli/export process");
  AddCpuRow("ovsedit import, 128 players changed (CPU)", "cli/import process");
  for (const char* name : {"cli/ExportCsv", "cli/ImportCsv"}) {
    double ms = TimeMs(name);
    if (ms >= 0) AddRow({std::string(name + 4) + " alone, in process", Fmt("%.3f ms", ms), "-", -1});
  }
}

void TearDownCli() {
  dir.reset();
  UseGamePath("");
}

}  // namespace bench
