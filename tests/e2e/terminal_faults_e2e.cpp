// The terminal going away or the user interrupting: the editor ends, puts
// the terminal back as it found it, and leaves the game file as it was.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "support/gamedir.h"

namespace {

constexpr int kRed = 4;

// The editor on a terminal whose far side the test can close, as when the
// user's terminal window is shut. (Pty keeps its side open until it goes.)
class ClosablePty {
 public:
  explicit ClosablePty(const std::string& dir) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "ESCDELAY=25"};
    for (const char* name : {"HOME", "PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
      if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string prog = OVSEDIT_BIN;
    char* argv[] = {prog.data(), nullptr};
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      execve(prog.c_str(), argv, envp.data());
      _exit(127);
    }
    vt_ = vterm_new(25, 80);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &ClosablePty::Reply, this);
    vs_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(vs_, 1);
    vterm_screen_reset(vs_, 1);
  }
  ~ClosablePty() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    hang_up();
    vterm_free(vt_);
  }
  ClosablePty(const ClosablePty&) = delete;
  ClosablePty& operator=(const ClosablePty&) = delete;

  bool wait_for(const std::function<bool()>& cond, int timeout_ms = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!cond()) {
      if (std::chrono::steady_clock::now() > end || fd_ < 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[8192];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return cond();
      vterm_input_write(vt_, buf, size_t(n));
    }
    return true;
  }
  bool wait_text(const std::string& ascii, int y) {
    return wait_for([&] { return row(y).find(ascii) != std::string::npos; });
  }
  std::string row(int y) const {  // ASCII only; enough for the texts looked for
    std::string out;
    for (int x = 1; x <= 80; ++x) {
      VTermScreenCell c = cell(x, y);
      out += c.chars[0] > 0 && c.chars[0] < 0x80 ? char(c.chars[0]) : ' ';
    }
    return out;
  }
  int bg(int x, int y) const {
    VTermScreenCell c = cell(x, y);
    if (!VTERM_COLOR_IS_INDEXED(&c.bg)) return -1;
    int i = c.bg.indexed.idx;
    return (i & 0xA) | ((i & 1) << 2) | ((i & 4) >> 2);
  }
  void send(const std::string& s) { Reply(s.data(), s.size(), this); }
  void key(VTermKey k) { vterm_keyboard_key(vt_, k, VTERM_MOD_NONE); }
  void text(const std::string& ascii) {
    for (unsigned char c : ascii) vterm_keyboard_unichar(vt_, c, VTERM_MOD_NONE);
  }
  void hang_up() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int pid() const { return pid_; }
  // Nothing reads the terminal any more: the editor must end by itself.
  int wait_exit(int timeout_ms = 20000) {
    for (int waited = 0; status_ < 0 && waited < timeout_ms; waited += 10) {
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_)
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      else
        usleep(10000);
    }
    return status_;
  }

 private:
  static void Reply(const char* s, size_t len, void* user) {
    auto* p = static_cast<ClosablePty*>(user);
    while (len > 0 && p->fd_ >= 0) {
      ssize_t n = write(p->fd_, s, len);
      if (n <= 0) return;
      s += n;
      len -= size_t(n);
    }
  }
  VTermScreenCell cell(int x, int y) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(vs_, VTermPos{y - 1, x - 1}, &c);
    return c;
  }
  int fd_ = -1, pid_ = -1, status_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* vs_ = nullptr;
};

// The title ends in a key wait once its red bar stands; a key typed earlier
// would be taken there too, but a second one would reach the browser.
template <class Term>
void OpenBrowser(Term& t) {
  ASSERT_TRUE(t.wait_for([&] { return t.bg(15, 12) == kRed; })) << "title did not finish";
  t.text(" ");
  ASSERT_TRUE(t.wait_text("Statistics for", 2)) << "browser not shown";
}

// Into the player editor and half-way through typing a new player name.
template <class Term>
void StartNameEntry(Term& t) {
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t));
  t.key(VTERM_KEY_ENTER);
  ASSERT_TRUE(t.wait_text("Enter selection", 25)) << "editor not shown";
  t.text("pZZQ");
  ASSERT_TRUE(t.wait_text("ZZQ", 3)) << "name entry not echoed";
}

struct Game {
  ScopedDir dir{MakeGameDir("faults")};
  std::string path = dir.path + "/ovalstr.exe";
  std::vector<uint8_t> before = ReadFileBytes(path);
  bool unchanged() const { return ReadFileBytes(path) == before; }
};

// The normal screen is back: the editor's texts are gone with the alternate
// screen and the cursor shows again.
void ExpectRestored(const Pty& t) {
  EXPECT_FALSE(t.alt_screen()) << t.screen();
  EXPECT_TRUE(t.cursor_visible());
  EXPECT_EQ(t.screen().find("Statistics for"), std::string::npos) << t.screen();
  EXPECT_EQ(t.screen().find("Enter selection"), std::string::npos) << t.screen();
}

struct Interrupt {
  const char* name;
  int signo;
  std::function<void(Pty&)> send;
};

void PrintTo(const Interrupt& i, std::ostream* os) { *os << i.name; }

class Interrupts : public testing::TestWithParam<Interrupt> {};

TEST_P(Interrupts, InBrowserRestoreTerminalAndLeaveGameAlone) {
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  ASSERT_FALSE(t.cursor_visible());
  GetParam().send(t);
  EXPECT_EQ(t.wait_exit(), 128 + GetParam().signo);
  ExpectRestored(t);
  EXPECT_TRUE(g.unchanged());
}

// The title's timed pauses wait in the same place as the key waits.
TEST_P(Interrupts, DuringTitleAnimationRestoreTerminal) {
  Game g;
  Pty t(g.dir.path);
  ASSERT_TRUE(t.wait_text("OVALSTAR")) << t.screen();
  GetParam().send(t);
  EXPECT_EQ(t.wait_exit(), 128 + GetParam().signo);
  EXPECT_FALSE(t.alt_screen()) << t.screen();
  EXPECT_TRUE(t.cursor_visible());
}

TEST_P(Interrupts, DuringNameEntryWriteNothing) {
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(StartNameEntry(t)) << t.screen();
  GetParam().send(t);
  EXPECT_EQ(t.wait_exit(), 128 + GetParam().signo);
  ExpectRestored(t);
  EXPECT_TRUE(g.unchanged());
}

INSTANTIATE_TEST_SUITE_P(
    TerminalFaults, Interrupts,
    testing::Values(Interrupt{"Sigterm", SIGTERM, [](Pty& t) { kill(t.pid(), SIGTERM); }},
                    // The terminal turns Ctrl+C into SIGINT for the editor.
                    Interrupt{"CtrlC", SIGINT, [](Pty& t) { t.send("\x03"); }},
                    // Ctrl+\ gives SIGQUIT, which must not leave the terminal raw either.
                    Interrupt{"CtrlBackslash", SIGQUIT, [](Pty& t) { t.send("\x1c"); }}),
    [](const testing::TestParamInfo<Interrupt>& i) { return std::string(i.param.name); });

TEST(TerminalFaults, HangupSignalEndsEditorWithGameUnchanged) {
  Game g;
  Pty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  kill(t.pid(), SIGHUP);
  EXPECT_EQ(t.wait_exit(), 128 + SIGHUP);
  ExpectRestored(t);  // the terminal may outlive the signal
  EXPECT_TRUE(g.unchanged());
}

TEST(TerminalFaults, ClosedTerminalEndsBrowser) {
  Game g;
  ClosablePty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t));
  t.hang_up();
  EXPECT_NE(t.wait_exit(), -1) << "the editor went on without its terminal";
  EXPECT_TRUE(g.unchanged());
}

// A line entry must not take the end of the terminal as the end of the line.
TEST(TerminalFaults, ClosedTerminalDuringNameEntryWritesNothing) {
  Game g;
  ClosablePty t(g.dir.path);
  ASSERT_NO_FATAL_FAILURE(StartNameEntry(t));
  t.hang_up();
  EXPECT_NE(t.wait_exit(), -1) << "the editor went on without its terminal";
  EXPECT_TRUE(g.unchanged());
}

}  // namespace
