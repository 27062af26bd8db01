// `make bench`: times the locator, the game-data work and the running
// editor, then prints one table of figures against their goals.
//
// Options (the rest go to Google Benchmark):
//   --idle-seconds=N   how long each idle screen is watched (default 10)
//   --big-mib=N        size of the file without anchor (default 256)
//   --huge-mib=N       size of the second one (default 1024)
//   --game-mib=N       size of the big game file changed (default 1024, 0: none)
//   --no-terminal      skip the pseudo-terminal measurements
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common.h"
#include "sections.h"

namespace {

struct Options {
  int idle_seconds = 10;
  size_t big_mib = 256;
  size_t huge_mib = 1024;
  size_t game_mib = 1024;
  bool terminal = true;
};

// Keeps our own options and leaves the rest in argv for Google Benchmark.
Options TakeOptions(int& argc, char** argv) {
  Options o;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "--idle-seconds=", 15) == 0) o.idle_seconds = std::atoi(a + 15);
    else if (std::strncmp(a, "--big-mib=", 10) == 0) o.big_mib = size_t(std::atol(a + 10));
    else if (std::strncmp(a, "--huge-mib=", 11) == 0) o.huge_mib = size_t(std::atol(a + 11));
    else if (std::strncmp(a, "--game-mib=", 11) == 0) o.game_mib = size_t(std::atol(a + 11));
    else if (std::strcmp(a, "--no-terminal") == 0) o.terminal = false;
    else argv[out++] = argv[i];
  }
  argc = out;
  return o;
}

// Shows Google Benchmark's own lines and keeps each run's time for the table.
class Capture : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      double ms = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
      std::string name = r.benchmark_name();
      // UseRealTime() adds this to the name; the table looks runs up without it.
      const std::string suffix = "/real_time";
      if (name.ends_with(suffix)) name.resize(name.size() - suffix.size());
      bench::RecordTime(name, ms);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options opt = TakeOptions(argc, argv);
  benchmark::Initialize(&argc, argv);

  bench::SetUpLocator(opt.big_mib, opt.huge_mib);
  bench::SetUpData();
  bench::SetUpCli();
  bench::SetUpHistory();
  Capture capture;
  benchmark::RunSpecifiedBenchmarks(&capture);
  bench::ReportLocator();
  bench::CheckLocator();
  bench::ReportData();
  bench::TearDownData();
  bench::ReportCli();
  bench::TearDownCli();
  bench::ReportHistory();
  bench::TearDownHistory();
  bench::TearDownLocator();
  if (opt.game_mib > 0) {
    std::printf("\nChanging a %zu MiB game file...\n", opt.game_mib);
    std::fflush(stdout);
    bench::SetUpBigGame(opt.game_mib);
    bench::ReportBigGame();
    bench::TearDownBigGame();
  }

  if (opt.terminal) {
    std::printf("\nWatching the editor in a pseudo-terminal (%d s per idle screen)...\n",
                opt.idle_seconds);
    std::fflush(stdout);
    bench::RunTerminal(opt.idle_seconds);
  }
  bench::PrintTable();
  if (!bench::AllMet()) std::printf("\nSome goals are not met (NO above).\n");
  return 0;
}
