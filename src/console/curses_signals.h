// The terminal backend's signals: the handlers only note a signal and wake
// the wait through a pipe, and the wait does the work outside the handler.
// The one exception is a signal that ends the editor while a write to the
// terminal cannot go on (output held by Ctrl+S, or a terminal nobody reads):
// waiting for the write would never end, so the handler puts back what it
// can without blocking and exits at once (the forced-exit rescue).
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <iterator>
#include <string_view>

namespace con::curses {

// The pipe the handlers write to; the waits poll its read end.
extern int g_wake[2];
extern volatile sig_atomic_t g_stop_signal;  // taken by the wait
extern volatile sig_atomic_t g_resized;
extern volatile sig_atomic_t g_continued;
extern volatile sig_atomic_t g_suspend;      // Ctrl+Z: stop once the terminal is put back

// What a forced exit puts back, prepared while nothing blocks.
struct Rescue {
  termios tty{};
  bool have_tty = false;
  int fd = -1;  // the terminal opened once more, non-blocking
  char bytes[512] = {};
  size_t len = 0;
  // The old window size, given back only if the terminal took the new one.
  int asked_rows = 0, asked_cols = 0;
  char size_bytes[32] = {};
  size_t size_len = 0;
};
extern Rescue g_rescue;

// Appends to a rescue buffer, as far as it has room.
void Append(std::string_view s, char* buf, size_t& len, size_t cap);

// Marks the writes to the terminal, for the handler: a signal that ends the
// editor during one exits at once.
struct Writing {
  Writing();
  ~Writing();
  Writing(const Writing&) = delete;
  Writing& operator=(const Writing&) = delete;
};

// Bytes of our own, written when curses has flushed its buffer.
void Send(std::string_view s);

// Empties the wake pipe.
void DrainWakeups();

// Installs the handlers before curses starts, so curses keeps its own off
// them; restores the old ones when it goes.
class SignalGuard {
 public:
  SignalGuard() = default;
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;
  bool Install();
  ~SignalGuard();

 private:
  static constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGALRM, SIGTSTP};
  bool installed_ = false;
  struct sigaction old_[std::size(kSignals)] {};
};

}  // namespace con::curses
