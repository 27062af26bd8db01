// The measured sections. A section with Google Benchmark runs registers them
// in its SetUp (making its files) and turns their times into table rows in
// its Report; the terminal section measures a running editor by itself.
#pragma once

#include <cstddef>

namespace bench {

void SetUpLocator(size_t big_mib, size_t huge_mib);
void CheckLocator();   // results against the byte-by-byte search
void ReportLocator();
void TearDownLocator();

// A change to a big game file: the first (the safety copy made) and a
// later one (the copy checked), beside a copy with fsync and a read; timed
// by itself in rounds, not by Google Benchmark.
void SetUpBigGame(size_t mib);
void ReportBigGame();
void TearDownBigGame();

void SetUpData();
void ReportData();
void TearDownData();

void SetUpHistory();
void ReportHistory();
void TearDownHistory();

void SetUpCli();
void ReportCli();
void TearDownCli();

void RunTerminal(int idle_seconds);

}  // namespace bench
