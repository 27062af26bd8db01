// The editor in a pseudo-terminal, its output read back through libvterm.
#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

std::string EnvName(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The child's environment: a known terminal and locale, a short Escape wait,
// what the sanitizers and the shell need, then the test's own entries. An
// entry without "=" removes that variable.
std::vector<std::string> ChildEnv(const std::vector<std::string>& extra) {
  std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "ESCDELAY=25",
                                  "OVS_TEST_CLOCK=1"};
  for (const char* name : {"HOME", "PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
  }
  for (const std::string& e : extra) {
    std::string name = EnvName(e);
    std::erase_if(env, [&](const std::string& have) { return EnvName(have) == name; });
    if (e.find('=') != std::string::npos) env.push_back(e);
  }
  return env;
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

// ANSI numbering to the PC's: swap the red and blue bits, keep brightness.
int PcColour(int ansi) {
  if (ansi < 0 || ansi > 15) return ansi;
  return (ansi & 0xA) | ((ansi & 1) << 2) | ((ansi & 4) >> 2);
}

// The DOS colours of a 256-colour terminal, by PC colour number: the
// nearest of its cube and grey ramp.
constexpr int kDos256[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// ANSI numbering, the DOS colours of the 256 read as the ANSI colour of
// the same PC number.
int PaletteIndex(const VTermColor& c) {
  if (!VTERM_COLOR_IS_INDEXED(&c)) return -2;  // RGB: the program never sends it
  for (int pc = 0; pc < 16; ++pc)
    if (c.indexed.idx == kDos256[pc]) return PcColour(pc);
  return c.indexed.idx;
}

int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? int(left.count()) : 0;
}

}  // namespace

struct PtyEvents {
  // libvterm's screen passes terminal properties on after acting on them.
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* p = static_cast<Pty*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) p->cursor_visible_ = val->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) p->alt_screen_ = val->boolean;
    return 1;
  }
  // The emulator's answers and our key encodings go back to the program.
  static void Output(const char* s, size_t len, void* user) {
    auto* p = static_cast<Pty*>(user);
    while (len > 0 && p->fd_ >= 0) {
      ssize_t n = write(p->fd_, s, len);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      s += n;
      len -= size_t(n);
    }
  }
  // Sequences libvterm leaves alone; the window-size request is one.
  static int Csi(const char* leader, const long args[], int argcount, const char* intermed,
                 char command, void* user) {
    auto* p = static_cast<Pty*>(user);
    if (command != 't' || leader || intermed || argcount < 3 || CSI_ARG(args[0]) != 8) return 0;
    p->requests_.push_back(WinSize{int(CSI_ARG(args[1])), int(CSI_ARG(args[2]))});
    p->resize_asked_ = true;  // carried out once libvterm is done with the input
    return 1;
  }
};

namespace {
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, PtyEvents::SetTermProp, nullptr, nullptr, nullptr, nullptr};
const VTermParserCallbacks kFallbacks = {nullptr, nullptr, nullptr, PtyEvents::Csi,
                                         nullptr, nullptr, nullptr};
}

Pty::Pty(const std::string& dir, std::vector<std::string> env, const std::string& program,
         WinSize size, std::vector<std::string> args)
    : size_(size) {
  std::vector<std::string> envs = ChildEnv(env);
  // Everything the child needs is built before the fork.
  std::vector<char*> envp;
  for (std::string& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string prog = program;
  std::vector<char*> argv = {prog.data()};
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(size_.rows);
  ws.ws_col = static_cast<unsigned short>(size_.cols);
  pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(prog.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  fcntl(fd_, F_SETFD, FD_CLOEXEC);

  vt_ = vterm_new(size_.rows, size_.cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, PtyEvents::Output, this);
  vs_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(vs_, &kScreenCallbacks, this);
  vterm_screen_set_unrecognised_fallbacks(vs_, &kFallbacks, this);
  vterm_screen_enable_altscreen(vs_, 1);
  vterm_screen_reset(vs_, 1);
}

Pty::~Pty() {
  if (status_ < 0 && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (vt_) vterm_free(vt_);
}

// Reads what has come, and then everything that is already there, so a
// frame the program wrote at once is seldom seen half drawn.
bool Pty::pump(int timeout_ms) {
  if (fd_ < 0 || closed_) return false;
  if (held_) {
    poll(nullptr, 0, timeout_ms);
    return false;
  }
  bool got = false;
  // Bounded, so a program that never stops writing cannot hold us here.
  for (int reads = 0, wait = timeout_ms; reads < 16; ++reads, wait = 0) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, wait) <= 0) return got;
    char buf[8192];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // EIO: every holder of the terminal's other side has closed it.
      closed_ = true;
      return got;
    }
    out_.append(buf, size_t(n));
    vterm_input_write(vt_, buf, size_t(n));
    got = true;
    if (resize_asked_ && grow_) resize(requests_.back());
    resize_asked_ = false;
  }
  return got;
}

bool Pty::wait_for(const std::function<bool()>& cond, int timeout_ms,
                   const std::function<bool()>& hopeless) {
  if (failed_) timeout_ms = std::min(timeout_ms, kAfterFailureMs);
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  bool ended = false;
  for (;;) {
    if (cond()) return true;
    if (!ended && exited()) {
      // What draws for it may still finish (wine's console does, after the
      // program has gone); here the terminal closes at once.
      ended = true;
      deadline = std::min(deadline, Clock::now() + std::chrono::milliseconds(kAfterExitMs));
    }
    int left = MsLeft(deadline);
    bool timed_out = left == 0 && !ended;
    if (left == 0 || (hopeless && hopeless())) {
      // A wait that ran out ends its followers early too.
      if (timed_out) failed_ = true;
      return false;
    }
    if (!pump(std::min(left, 50)) && closed_) {
      // Nothing more will come; the screen is as final as it gets.
      return cond();
    }
  }
}

bool Pty::exited() {
  if (status_ >= 0) return true;
  int st = 0;
  if (waitpid(pid_, &st, WNOHANG) != pid_) return false;
  status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return true;
}

bool Pty::wait_text(const std::string& utf8, int y, int timeout_ms) {
  return wait_for(
      [&] {
        if (y > 0) return row(y).find(utf8) != std::string::npos;
        return screen().find(utf8) != std::string::npos;
      },
      timeout_ms);
}

VTermScreenCell Pty::cell(int x, int y) const {
  VTermScreenCell c{};
  vterm_screen_get_cell(vs_, VTermPos{y - 1, x - 1}, &c);
  return c;
}

std::string Pty::row(int y) const {
  std::string out;
  for (int x = 1; x <= size_.cols; ++x) {
    VTermScreenCell c = cell(x, y);
    if (c.chars[0] == 0) {
      out += ' ';
      continue;
    }
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && c.chars[i]; ++i) AppendUtf8(out, c.chars[i]);
    if (c.width > 1) x += c.width - 1;
  }
  return out;
}

std::string Pty::screen() const {
  std::string out;
  for (int y = 1; y <= size_.rows; ++y) out += row(y) + "\n";
  return out;
}

// Bold with a base colour is how a bright foreground looks on a terminal
// of eight colours, so it reads as the bright colour.
int Pty::fg(int x, int y) const {
  VTermScreenCell c = cell(x, y);
  const VTermColor& col = c.attrs.reverse ? c.bg : c.fg;
  if (c.attrs.reverse ? VTERM_COLOR_IS_DEFAULT_BG(&col) : VTERM_COLOR_IS_DEFAULT_FG(&col))
    return -1;
  int idx = PaletteIndex(col);
  if (idx >= 0 && idx < 8 && c.attrs.bold) idx += 8;
  return PcColour(idx);
}

int Pty::bg(int x, int y) const {
  VTermScreenCell c = cell(x, y);
  const VTermColor& col = c.attrs.reverse ? c.fg : c.bg;
  if (c.attrs.reverse ? VTERM_COLOR_IS_DEFAULT_FG(&col) : VTERM_COLOR_IS_DEFAULT_BG(&col))
    return -1;
  return PcColour(PaletteIndex(col));
}

VTermPos Pty::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return VTermPos{pos.row + 1, pos.col + 1};
}

void Pty::hangup() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  closed_ = true;  // so the waits stop reading instead of spinning on no fd
}

void Pty::resize(WinSize size) {
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(size.rows);
  ws.ws_col = static_cast<unsigned short>(size.cols);
  if (fd_ < 0 || ioctl(fd_, TIOCSWINSZ, &ws) != 0) throw std::runtime_error("TIOCSWINSZ failed");
  vterm_set_size(vt_, size.rows, size.cols);
  size_ = size;
}

// The first number in /proc/PID/syscall is the call the process waits in;
// -1 where the system does not let us see it.
long Pty::SystemCall() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
  long call = -1;
  return (in >> call) ? call : -1;
}

bool Pty::blocked_in_write() const { return SystemCall() == SYS_write; }

bool Pty::calls_visible() const { return SystemCall() >= 0; }

int Pty::OpenSlave() const {
  char name[128];
  if (fd_ < 0 || ptsname_r(fd_, name, sizeof name) != 0) throw std::runtime_error("no pty");
  int fd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::string("cannot open ") + name);
  return fd;
}

int Pty::unread_input() const {
  int fd = OpenSlave();
  int n = 0;
  ioctl(fd, FIONREAD, &n);
  close(fd);
  return n;
}

termios Pty::modes() const {
  int fd = OpenSlave();
  termios t{};
  tcgetattr(fd, &t);
  close(fd);
  return t;
}

void Pty::set_modes(const termios& t) {
  int fd = OpenSlave();
  tcsetattr(fd, TCSANOW, &t);
  close(fd);
}

void Pty::write_as_other(const std::string& bytes) {
  int fd = OpenSlave();
  [[maybe_unused]] ssize_t n = write(fd, bytes.data(), bytes.size());
  close(fd);
}

void Pty::send(const std::string& bytes) { PtyEvents::Output(bytes.data(), bytes.size(), this); }

void Pty::key(VTermKey k, VTermModifier m) { vterm_keyboard_key(vt_, k, m); }

void Pty::chr(uint32_t c, VTermModifier m) { vterm_keyboard_unichar(vt_, c, m); }

void Pty::text(const std::string& ascii) {
  for (unsigned char c : ascii) chr(c);
}

int Pty::wait_exit(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!exited()) {
    int left = MsLeft(deadline);
    if (left == 0) return -1;
    // Keep reading, so a child still writing is never blocked by a full pty;
    // once its side is closed there is nothing to read, so just wait a bit.
    if (!pump(std::min(left, 20)) && closed_) poll(nullptr, 0, std::min(left, 5));
  }
  // What the child wrote last is still waiting in the pty.
  while (pump(50)) {
  }
  return status_;
}

namespace {

std::string TempDir(const std::string& hint) {
  const char* tmp = std::getenv("TMPDIR");
  std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/ovsedit-" + hint + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed: " + tmpl);
  return tmpl;
}

// Runs the generator tool itself, so the file under test is the one a user
// of the demo gets.
bool RunMkgame(const std::string& path) {
  std::string prog = MKGAME_BIN;
  std::string target = path;
  char* argv[] = {prog.data(), target.data(), nullptr};
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execv(prog.c_str(), argv);
    _exit(127);
  }
  int st = 0;
  while (waitpid(pid, &st, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

}  // namespace

std::string MakeGameDir(const std::string& name_hint) {
  std::string dir = TempDir(name_hint);
  if (!RunMkgame(dir + "/ovalstr.exe")) throw std::runtime_error("mkgame failed in " + dir);
  return dir;
}

std::string MakeEmptyDir(const std::string& name_hint) { return TempDir(name_hint); }

ScopedDir::~ScopedDir() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}
