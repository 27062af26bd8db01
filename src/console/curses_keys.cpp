// The terminal backend's key pump: the wait for key bytes, signals and the
// Escape delay, in one poll.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "console/curses_backend.h"
#include "console/terminal.h"

namespace con::curses {

int EscapeDelayMs() {
  const char* env = std::getenv("ESCDELAY");
  if (env && *env) {
    char* end = nullptr;
    long ms = std::strtol(env, &end, 10);
    if (*end == '\0' && ms >= 0 && ms <= 10000) return static_cast<int>(ms);
  }
  return 25;  // fast enough not to be felt, slow enough for remote links
}

// Terminals report presses one at a time; the double clicks are found here.
void CursesBackend::Queue(const std::vector<Event>& events) {
  if (too_small_) return;
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
  for (Event e : events) {
    if (e.is_mouse) e.mouse = double_clicks_.Mark(e.mouse, ms);
    events_.push_back(e);
  }
}

void CursesBackend::HandleWakeups() {
  DrainWakeups();
  if (int signo = g_stop_signal) {
    g_stop_signal = 0;
    throw Interrupted{signo};
  }
  if (g_suspend) {
    g_suspend = 0;
    g_resized = 0;
    Suspend();
  }
  if (g_continued) {
    g_continued = 0;
    g_resized = 0;
    Resume();
  }
  if (g_resized) {
    g_resized = 0;
    CheckSize();
  }
}

void CursesBackend::Read() {
  char buf[256];
  // Never block here: Ctrl+C flushes the terminal's input between the poll
  // and the read, and a blocking read would then wait for the next key.
  int flags = fcntl(STDIN_FILENO, F_GETFL);
  if (flags >= 0) fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
  ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  int err = errno;
  if (flags >= 0) fcntl(STDIN_FILENO, F_SETFL, flags);
  errno = err;
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) throw Interrupted{SIGHUP};  // terminal gone
  if (n < 0) return;
  Queue(OneReportPerNotch(decoder_.feed_events(std::string_view(buf, static_cast<size_t>(n)))));
  if (decoder_.pending()) pending_until_ = Clock::now() + escape_delay_;
}

// Reads keys and handles signals until `until`, or until a key is queued
// when stop_on_key. Sleeps in poll; never spins. Returns whether keys wait.
bool CursesBackend::Pump(Clock::time_point until, bool stop_on_key) {
  for (;;) {
    if (g_stop_signal || g_resized || g_continued || g_suspend) HandleWakeups();
    if (stop_on_key && !events_.empty()) return true;
    Clock::time_point now = Clock::now();
    if (decoder_.pending() && now >= pending_until_) {
      Queue(decoder_.timeout());
      continue;
    }
    if (now >= until) {
      // Time is up, but look once more for bytes already there.
      pollfd fd{STDIN_FILENO, POLLIN, 0};
      if (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) Read();
      return !events_.empty();
    }
    Clock::time_point deadline = decoder_.pending() ? std::min(until, pending_until_) : until;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    timespec ts{}, *tsp = nullptr;
    if (deadline != Clock::time_point::max()) {
      auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(deadline - now, Clock::duration::zero()));
      ts.tv_sec = static_cast<time_t>(ns.count() / 1000000000);
      ts.tv_nsec = static_cast<long>(ns.count() % 1000000000);
      tsp = &ts;
    }
    int r = ppoll(fds, 2, tsp, nullptr);
    if (r < 0) continue;  // EINTR: the wake pipe tells why
    if (fds[1].revents) HandleWakeups();
    if (fds[0].revents & POLLIN) Read();
    else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) throw Interrupted{SIGHUP};
  }
}

}  // namespace con::curses
