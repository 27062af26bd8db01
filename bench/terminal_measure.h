// What the terminal measurements are read from: the editor's screen as the
// user sees it, compared cell by cell, and the processor time it uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace bench {

// One emulator cell as the user sees it: the character and PC colours.
struct ShownCell {
  uint32_t ch = ' ';
  int fg = -1, bg = -1;  // PC colour numbers 0..15, -1 for the default
  bool operator==(const ShownCell&) const = default;
};
using Snapshot = std::vector<ShownCell>;  // 25 rows of 80, row-major

Snapshot TakeSnapshot(const Pty& t);
// Cells that look different in two snapshots, as indexes into them.
std::vector<int> Changed(const Snapshot& a, const Snapshot& b);
// Bytes a terminal needs at the least to show the cells `idx` of `s`:
// each character's UTF-8 length plus one cursor move to the first of them.
size_t MinimalBytes(const Snapshot& s, const std::vector<int>& idx);

// Waits up to timeout_ms for output and reads what has come: its size in
// bytes, 0 when nothing came, -1 once no more can come.
long ReadSome(Pty& t, int timeout_ms);
// Reads until quiet_ms pass without output (or max_ms in all).
void Settle(Pty& t, int quiet_ms, int max_ms = 2000);

// Processor time (user + system) the process has used so far, in seconds,
// from /proc/PID/stat: counted in clock ticks of 10 ms.
double CpuSeconds(int pid);
// The same to the nanosecond from /proc/PID/schedstat; negative without it.
double RunSeconds(int pid);

}  // namespace bench
