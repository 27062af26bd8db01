/*
 * Flattens the emulator's screen into a list of cells, compares two such lists and prices the
 * difference in bytes; separately it reads a process's time from /proc. Settle is built on
 * ReadSome, whose wait also takes in the output, so a snapshot shows only what was read before it.
 * Index i in a snapshot is row i / 80 + 1, column i % 80 + 1.
 */
#include "terminal_measure.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

}  // namespace

Snapshot TakeSnapshot(const Pty& t) {
  Snapshot s;
  s.reserve(25 * 80);
  for (int y = 1; y <= 25; ++y) {
    for (int x = 1; x <= 80; ++x) {
      VTermScreenCell c = t.cell(x, y);
      // A cell without a character holds 0 and is stored as a space, so it compares equal to a
      // written blank.
      s.push_back(ShownCell{c.chars[0] ? c.chars[0] : ' ', t.fg(x, y), t.bg(x, y)});
    }
  }
  return s;
}

long ReadSome(Pty& t, int timeout_ms) {
  size_t before = t.output().size();
  t.wait_for([&] { return t.output().size() != before; }, timeout_ms);
  // Growth is tested first, so output that arrives together with the close is still counted; -1
  // comes only from a call that got nothing.
  if (t.output().size() == before && t.closed()) return -1;
  return long(t.output().size() - before);
}

void Settle(Pty& t, int quiet_ms, int max_ms) {
  auto t0 = Clock::now();
  while (MsSince(t0) < max_ms) {
    // Ends on quiet (0) and on close (-1). The total is checked only between reads, so the last
    // wait may overrun max_ms by up to quiet_ms.
    if (ReadSome(t, quiet_ms) <= 0) return;
  }
}

// A blank's text colour cannot be seen, and emulators differ in what they
// keep there after an erase: blanks compare by background only.
static bool LooksSame(const ShownCell& a, const ShownCell& b) {
  if (a.ch == ' ' && b.ch == ' ') return a.bg == b.bg;
  return a == b;
}

std::vector<int> Changed(const Snapshot& a, const Snapshot& b) {
  std::vector<int> idx;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (!LooksSame(a[i], b[i])) idx.push_back(int(i));
  return idx;
}

size_t MinimalBytes(const Snapshot& s, const std::vector<int>& idx) {
  if (idx.empty()) return 0;
  size_t n = 0;
  for (int i : idx) {
    uint32_t c = s[size_t(i)].ch;
    n += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  }
  char move[32];
  // Index 1961 gives row 25, column 42: the move takes 8 bytes, so one ASCII character there costs
  // 9.
  n += size_t(std::snprintf(move, sizeof move, "\x1b[%d;%dH", idx[0] / 80 + 1, idx[0] % 80 + 1));
  return n;
}

double CpuSeconds(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The command name may itself contain spaces or ')', so fields are counted from the last ')'.
  size_t close = all.rfind(')');
  if (close == std::string::npos) return -1;
  // Fields after the command: state is field 3, utime 14 and stime 15.
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace bench

namespace bench {

double RunSeconds(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/schedstat");
  unsigned long long ns = 0;
  if (!(f >> ns)) return -1;
  return double(ns) / 1e9;
}

}  // namespace bench
