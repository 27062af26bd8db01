// The two disk error reports. A failure to open or use the game file raises
// DiskError; the full-screen program's outermost frame restores the
// terminal, prints the report on standard output and exits with status 1
// (a command of the command line says the reason on standard error).
#pragma once

#include <cstdio>
#include <string>

enum class DiskPhase { Read, Write };

struct DiskError {
  DiskPhase phase;
  // One line saying what went wrong when the report's own list does not
  // (another program changed the file, a safety copy that cannot be
  // trusted); empty otherwise.
  std::string reason;
};

// The reason when the game file is no longer as this editor last saw it.
inline constexpr char kChangedElsewhere[] =
    "Another program changed the game file; nothing was written.";

[[noreturn]] void DiskFail(DiskPhase phase, std::string reason = {});
// The report's exact text.
const char* DiskReport(DiskPhase phase);
// What the user is shown: the report, then the reason's line if there is one.
std::string DiskReport(const DiskError& e);
