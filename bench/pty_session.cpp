/*
 * Starts a program on a pseudo-terminal and plays the terminal's part: pump() moves output from
 * the pty into libvterm, and keys and emulator replies travel back through ToPty. The screen
 * advances only while something pumps, so each wait is built on pump() and a snapshot shows the
 * state as of the last chunk read. Free functions compare snapshots and read a process's processor
 * time from /proc.
 */
#include "pty_session.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

// ANSI colour numbers swap the red and blue bits of the PC ones.
int PcColour(const VTermColor& c, bool is_fg) {
  // Defaults give -1; RGB colours and palette entries above 15 give -2, which matches no PC
  // colour.
  if (is_fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&c) || c.indexed.idx > 15) return -2;
  int i = c.indexed.idx;
  // Bits 8 and 2 stay, 1 and 4 trade places: ANSI 1 (red) becomes 4, ANSI 12 (bright blue) becomes
  // 9.
  return (i & 8) | ((i & 1) << 2) | (i & 2) | ((i & 4) >> 2);
}

void WriteAll(int fd, const char* s, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, s, len);
    if (n <= 0) return;
    s += n;
    len -= size_t(n);
  }
}

void ToPty(const char* s, size_t len, void* user) {
  WriteAll(*static_cast<int*>(user), s, len);
}

// Handles code points of up to three bytes: U+2550 becomes E2 95 90.
void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

[[noreturn]] void ExecChild(const std::string& dir, const std::string& program) {
  // _exit skips the exit handlers and stdio buffers that the forked child inherited from the
  // bench.
  if (chdir(dir.c_str()) != 0) _exit(126);
  const char* env[] = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "ESCDELAY=25",
                       "HOME=/tmp", nullptr};
  const char* argv[] = {program.c_str(), nullptr};
  execve(program.c_str(), const_cast<char**>(argv), const_cast<char**>(env));
  _exit(127);
}

}  // namespace

PtySession::PtySession(const std::string& dir, const std::string& program) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) ExecChild(dir, program);
  vt_ = vterm_new(25, 80);
  vterm_set_utf8(vt_, 1);
  // The callback keeps a pointer to fd_, so the session must stay at one address; its copy
  // operations are deleted.
  vterm_output_set_callback(vt_, ToPty, &fd_);
  vs_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(vs_, 1);
  vterm_screen_reset(vs_, 1);
}

PtySession::~PtySession() {
  // A negative status_ means the child has not been reaped. After wait_exit() has reaped it, the
  // pid may belong to another process and must not be signalled.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
  if (vt_) vterm_free(vt_);
}

long PtySession::pump(int timeout_ms) {
  pollfd p{fd_, POLLIN, 0};
  // A timeout and a failed poll both count as no output.
  if (poll(&p, 1, timeout_ms) <= 0) return 0;
  char buf[65536];
  ssize_t n = read(fd_, buf, sizeof buf);
  if (n <= 0) return -1;
  total_ += size_t(n);
  vterm_input_write(vt_, buf, size_t(n));
  return n;
}

bool PtySession::wait_for(const std::function<bool()>& cond, int timeout_ms) {
  auto t0 = Clock::now();
  while (!cond()) {
    long left = timeout_ms - MsSince(t0);
    if (left <= 0) return false;
    // Slices of at most 50 ms let cond() be tested again even when the child is silent. Once the
    // pty is closed, the last screen decides.
    if (pump(int(std::min(left, 50L))) < 0) return cond();
  }
  return true;
}

bool PtySession::wait_text(const std::string& utf8, int y, int timeout_ms) {
  return wait_for([&] { return row(y).find(utf8) != std::string::npos; }, timeout_ms);
}

void PtySession::settle(int quiet_ms, int max_ms) {
  auto t0 = Clock::now();
  while (MsSince(t0) < max_ms) {
    long n = pump(quiet_ms);
    if (n <= 0) return;
  }
}

void PtySession::drain_for(int ms) {
  auto t0 = Clock::now();
  for (long left; (left = ms - MsSince(t0)) > 0;)
    if (pump(int(left)) < 0) return;
}

ShownCell PtySession::cell(int x, int y) const {
  VTermScreenCell c{};
  // Callers count x and y from 1; VTermPos takes row before column, both from 0.
  vterm_screen_get_cell(vs_, VTermPos{y - 1, x - 1}, &c);
  ShownCell s;
  // An empty cell holds 0 and is shown as a space.
  s.ch = c.chars[0] ? c.chars[0] : ' ';
  s.fg = PcColour(c.fg, true);
  s.bg = PcColour(c.bg, false);
  return s;
}

std::string PtySession::row(int y) const {
  std::string out;
  for (int x = 1; x <= 80; ++x) AppendUtf8(out, cell(x, y).ch);
  return out;
}

Snapshot PtySession::snapshot() const {
  Snapshot s;
  s.reserve(25 * 80);
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) s.push_back(cell(x, y));
  return s;
}

void PtySession::key(VTermKey k) { vterm_keyboard_key(vt_, k, VTERM_MOD_NONE); }
void PtySession::chr(uint32_t c) { vterm_keyboard_unichar(vt_, c, VTERM_MOD_NONE); }

int PtySession::wait_exit(int timeout_ms) {
  auto t0 = Clock::now();
  while (status_ < 0) {
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      // Death by signal is reported as 128 plus its number, so SIGKILL gives 137.
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
    if (MsSince(t0) > timeout_ms) return -1;
    // Reading on keeps a child with output left from blocking before it can exit. On a closed pty
    // pump() returns at once, and the sleep stops this loop from spinning.
    if (pump(20) < 0) usleep(1000);
  }
  return status_;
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
  // Index 85 is row 2, column 6, so the move is 6 bytes long; with one ASCII character there the
  // result is 7.
  n += size_t(std::snprintf(move, sizeof move, "\x1b[%d;%dH", idx[0] / 80 + 1, idx[0] % 80 + 1));
  return n;
}

double CpuSeconds(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself contain spaces or a ')', so fields are
  // counted from the last one.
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
  // The first number in schedstat is the time spent on a processor, in nanoseconds.
  if (!(f >> ns)) return -1;
  return double(ns) / 1e9;
}

}  // namespace bench
