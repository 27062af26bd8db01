// The built editor in a pseudo-terminal of 80 x 25, its output fed to
// libvterm, with every chunk it writes counted: what the figures of the
// terminal measurements are read from.
#pragma once

#include <vterm.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// One emulator cell as the user sees it: the character and PC colours.
struct ShownCell {
  uint32_t ch = ' ';
  int fg = -1, bg = -1;  // PC colour numbers 0..15, -1 for the default
  bool operator==(const ShownCell&) const = default;
};
using Snapshot = std::vector<ShownCell>;  // 25 rows of 80, row-major

class PtySession {
 public:
  PtySession(const std::string& dir, const std::string& program);
  ~PtySession();  // kills the child if still running
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Waits up to timeout_ms for output and feeds one chunk to the emulator.
  // Returns the chunk's size, 0 when nothing came, -1 once the child's side
  // is closed.
  long pump(int timeout_ms);
  // Pumps until cond() holds; false after timeout_ms.
  bool wait_for(const std::function<bool()>& cond, int timeout_ms = 20000);
  bool wait_text(const std::string& utf8, int y, int timeout_ms = 20000);
  // Pumps until quiet_ms pass without output (or max_ms in all).
  void settle(int quiet_ms, int max_ms = 2000);
  // Keeps reading for ms milliseconds so the child never blocks on output.
  void drain_for(int ms);

  std::string row(int y) const;  // UTF-8, trailing blanks kept
  ShownCell cell(int x, int y) const;
  Snapshot snapshot() const;

  void key(VTermKey k);
  void chr(uint32_t c);
  size_t bytes() const { return total_; }  // everything the child wrote
  int pid() const { return pid_; }
  // Waits for the child's end; its exit status, or -1 on timeout.
  int wait_exit(int timeout_ms = 20000);

 private:
  int fd_ = -1;
  int pid_ = -1;
  int status_ = -1;
  size_t total_ = 0;
  VTerm* vt_ = nullptr;
  VTermScreen* vs_ = nullptr;
};

// Cells that look different in two snapshots, as indexes into them.
std::vector<int> Changed(const Snapshot& a, const Snapshot& b);
// Bytes a terminal needs at the least to show the cells `idx` of `s`:
// each character's UTF-8 length plus one cursor move to the first of them.
size_t MinimalBytes(const Snapshot& s, const std::vector<int>& idx);

// Processor time (user + system) the process has used so far, in seconds,
// from /proc/PID/stat: counted in clock ticks of 10 ms.
double CpuSeconds(int pid);
// The same to the nanosecond from /proc/PID/schedstat; negative without it.
double RunSeconds(int pid);

}  // namespace bench
