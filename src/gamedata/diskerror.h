// The two disk error reports. A failure to open or use the game file raises
// DiskError; the program's outermost frame restores the terminal, prints the
// report on standard output and exits with status 1.
#pragma once

#include <cstdio>

enum class DiskPhase { Read, Write };

struct DiskError {
  DiskPhase phase;
};

[[noreturn]] void DiskFail(DiskPhase phase);
// The report's exact text.
const char* DiskReport(DiskPhase phase);
