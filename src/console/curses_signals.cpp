// Signals of the terminal backend and the forced-exit rescue.
#include "console/curses_signals.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace con::curses {

int g_wake[2] = {-1, -1};
volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
volatile sig_atomic_t g_suspend = 0;
Rescue g_rescue;

namespace {

volatile sig_atomic_t g_exit_signal = 0;  // the first one, kept for a forced exit
volatile sig_atomic_t g_writing = 0;      // a write to the terminal is under way
// After a signal that ends the editor, the orderly restore of the terminal
// gets this long before the forced exit takes over.
constexpr unsigned kRestoreSeconds = 1;

// Async-signal-safe: tcsetattr, tcflush, ioctl, write and _exit only.
// Output held by Ctrl+S is let go, as Ctrl+C itself does (switching flow
// control off restarts it; the user's modes then come back), and the rest of
// the frame that waited is dropped, so the restore reaches the screen.
[[noreturn]] void ForcedExit(int signo) {
  if (g_rescue.have_tty) {
    termios go = g_rescue.tty;
    go.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDIN_FILENO, TCSANOW, &go);
    tcsetattr(STDIN_FILENO, TCSANOW, &g_rescue.tty);
  }
  if (g_rescue.fd >= 0) {
    tcflush(g_rescue.fd, TCOFLUSH);
    // The size first, on the alternate screen, as the orderly end does.
    struct winsize ws {};
    [[maybe_unused]] ssize_t n = 0;
    if (g_rescue.size_len > 0 && ioctl(g_rescue.fd, TIOCGWINSZ, &ws) == 0 &&
        ws.ws_row == g_rescue.asked_rows && ws.ws_col == g_rescue.asked_cols)
      n = write(g_rescue.fd, g_rescue.size_bytes, g_rescue.size_len);
    n = write(g_rescue.fd, g_rescue.bytes, g_rescue.len);  // EAGAIN when full
  }
  _exit(128 + signo);
}

extern "C" void OnSignal(int signo) {
  int saved = errno;
  switch (signo) {
    case SIGWINCH:
      g_resized = 1;
      break;
    case SIGCONT:
      g_continued = 1;
      break;
    case SIGTSTP:
      g_suspend = 1;
      break;
    case SIGALRM:
      if (g_exit_signal) ForcedExit(g_exit_signal);  // the restore is stuck
      break;
    default:
      if (g_writing) ForcedExit(signo);
      g_stop_signal = signo;
      if (!g_exit_signal) {
        g_exit_signal = signo;
        alarm(kRestoreSeconds);
      }
      break;
  }
  char c = 0;
  [[maybe_unused]] ssize_t n = write(g_wake[1], &c, 1);
  errno = saved;
}

}  // namespace

void Append(std::string_view s, char* buf, size_t& len, size_t cap) {
  size_t n = std::min(s.size(), cap - len);
  std::memcpy(buf + len, s.data(), n);
  len += n;
}

Writing::Writing() { g_writing = 1; }
Writing::~Writing() { g_writing = 0; }

void Send(std::string_view s) {
  Writing w;
  while (!s.empty()) {
    ssize_t n = write(STDOUT_FILENO, s.data(), s.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    s.remove_prefix(static_cast<size_t>(n));
  }
}

void DrainWakeups() {
  char buf[64];
  while (read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

bool SignalGuard::Install() {
  if (pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  g_stop_signal = 0;
  g_exit_signal = 0;
  g_resized = 0;
  g_continued = 0;
  g_suspend = 0;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // file reads elsewhere need not see EINTR
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &old_[i]);
  installed_ = true;
  return true;
}

SignalGuard::~SignalGuard() {
  if (!installed_) return;
  alarm(0);
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &old_[i], nullptr);
  close(g_wake[0]);
  close(g_wake[1]);
  g_wake[0] = g_wake[1] = -1;
  if (g_rescue.fd >= 0) close(g_rescue.fd);
  g_rescue = Rescue{};
}

}  // namespace con::curses
