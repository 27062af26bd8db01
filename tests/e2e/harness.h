// Runs the built editor in a pseudo-terminal (80 x 25 unless a test asks
// for another size) and reads its screen back through libvterm, as a real
// terminal would show it.
#pragma once

#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct WinSize {
  int rows = 25, cols = 80;
  bool operator==(const WinSize&) const = default;
};

// The editor under test is the Windows build run by wine: what only Unix
// has (signals, terminal types) means nothing to it.
constexpr bool kUnderWine = OVS_UNDER_WINE;

class Pty {
 public:
  // Starts `program` (default: the built ovsedit) in directory `dir` with
  // TERM=xterm-256color, LC_ALL=C.UTF-8, a short ESCDELAY and the title's
  // pauses on the test clock (OVS_TEST_CLOCK; a test of the title itself
  // removes it with a bare "OVS_TEST_CLOCK"), plus `env`.
  // An `env` entry replaces the variable of its name; a bare "NAME" (no
  // "=") removes it.
  // `args` follow the program's name on its command line.
  explicit Pty(const std::string& dir, std::vector<std::string> env = {},
               const std::string& program = OVSEDIT_BIN, WinSize size = {},
               std::vector<std::string> args = {});
  ~Pty();  // kills the child if still running
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // Pumps the child's output into the emulator until cond() holds; returns
  // whether it held. It gives up as soon as the screen can no longer
  // change (its terminal has closed, or the child ended kAfterExitMs ago)
  // or `hopeless()` holds (a screen that rules the wanted one out), and at
  // the latest after the timeout. Once a wait has run out the test has
  // failed: later waits give up after kAfterFailureMs, so the report comes
  // soon.
  bool wait_for(const std::function<bool()>& cond, int timeout_ms = kWaitMs,
                const std::function<bool()>& hopeless = {});
  // Waits until `utf8` appears on row y (1..25), or anywhere when y == 0.
  bool wait_text(const std::string& utf8, int y = 0, int timeout_ms = kWaitMs);
  static constexpr int kWaitMs = 20000, kAfterFailureMs = 2000, kAfterExitMs = 2000;
  // The child has ended (its status is then kept for wait_exit).
  bool exited();

  std::string row(int y) const;   // row y as UTF-8, trailing blanks kept
  std::string screen() const;     // all rows, for failure messages
  // PC colour numbers 0..15, -1 for the terminal's default colour. The
  // backend may draw light grey on black as the default pair, so such cells
  // can read -1; compare blank cells by background only.
  int fg(int x, int y) const;     // PC colour number 0..15 (-1 default)
  int bg(int x, int y) const;
  VTermScreenCell cell(int x, int y) const;  // the emulator's cell, as it is
  VTermPos cursor() const;        // 1-based: row, col
  bool cursor_visible() const { return cursor_visible_; }
  bool alt_screen() const { return alt_screen_; }  // false: the normal screen

  // A lone Escape is told from a key sequence only after ESCDELAY: wait for
  // its effect before sending the next key, or the two read as Alt+key.
  void send(const std::string& bytes);                 // raw bytes to the program
  void key(VTermKey k, VTermModifier m = VTERM_MOD_NONE);  // as the terminal encodes it
  void chr(uint32_t c, VTermModifier m = VTERM_MOD_NONE);
  void text(const std::string& ascii);                 // each char via chr()

  // Waits for the child to end; its exit status, or -1 on timeout.
  int wait_exit(int timeout_ms = kWaitMs);
  // Everything the program wrote, raw (for byte counts).
  const std::string& output() const { return out_; }
  int pid() const { return pid_; }

  // Closes our side of the pty, as when the user's terminal window is shut:
  // the child sees its terminal gone. Later pumps read nothing.
  void hangup();
  // No more output can come: the child's side has gone, or hangup().
  bool closed() const { return closed_; }

  // The window: its size now, a change of it as the user's dragging would
  // make (the program gets SIGWINCH), and the requests the program sent to
  // change it (CSI 8 ; rows ; cols t), carried out when grow_on_request is on.
  WinSize size() const { return size_; }
  void resize(WinSize size);
  void grow_on_request(bool on) { grow_ = on; }
  const std::vector<WinSize>& size_requests() const { return requests_; }

  // While held, nothing the program writes is read, as with a terminal
  // that has stopped reading: the program's writes block once the pty is
  // full (or at once after Ctrl+S).
  void hold_output(bool on) { held_ = on; }
  // The program is inside a write to the terminal that has not returned;
  // calls_visible() says whether the system lets us see that at all.
  bool blocked_in_write() const;
  bool calls_visible() const;
  // Key bytes sent that the program has not read yet.
  int unread_input() const;
  // The terminal's modes, as another program sharing it sees and sets them.
  termios modes() const;
  void set_modes(const termios& t);
  // Output of another program on the same terminal (a shell's prompt).
  void write_as_other(const std::string& bytes);

 private:
  bool pump(int timeout_ms);
  int OpenSlave() const;
  long SystemCall() const;
  int fd_ = -1;
  WinSize size_;
  bool grow_ = false;
  bool held_ = false;
  std::vector<WinSize> requests_;
  bool resize_asked_ = false;     // a request came during the last input
  int pid_ = -1;
  int status_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* vs_ = nullptr;
  std::string out_;
  bool closed_ = false;          // the child's side of the pty has gone
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
  bool failed_ = false;          // a wait has failed
  friend struct PtyEvents;
};

// A fresh directory holding a game file made by the generator (mkgame).
std::string MakeGameDir(const std::string& name_hint = "e2e");
// A fresh empty directory.
std::string MakeEmptyDir(const std::string& name_hint = "e2e");

// Removes a directory made by the two above, with all it holds.
struct ScopedDir {
  std::string path;
  explicit ScopedDir(std::string p) : path(std::move(p)) {}
  ~ScopedDir();
  ScopedDir(const ScopedDir&) = delete;
  ScopedDir& operator=(const ScopedDir&) = delete;
};
