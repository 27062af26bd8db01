// The terminal backend: the console shown where the program runs and its
// keys read from there, through curses in a terminal (curses_*, the only
// user of curses), in the Windows console (win_backend) or on the web page
// (web_backend), as CMake chooses.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"

namespace con {

// Raised from a wait when SIGINT, SIGQUIT, SIGTERM or SIGHUP arrived; the
// program unwinds, the terminal is restored, and it exits with 128 + signo.
struct Interrupted {
  int signo;
};

// What the editor's own options (--mouse, --no-mouse, --terminal-palette)
// ask of the terminal.
struct TerminalOptions {
  // kAuto: the mouse is taken except under GNU screen, which holds a lone
  // Escape back until the next key while its mouse reports are on.
  enum class Mouse { kAuto, kOn, kOff };
  Mouse mouse = Mouse::kAuto;
  // Keep the terminal's own sixteen colours where it could show the DOS ones.
  bool terminal_palette = false;
  // Timed pauses (the title's animation) take no time; keys and the
  // terminal's own events are still handled in them. For the end-to-end
  // tests, which otherwise wait for the title in real time.
  bool test_clock = false;
};

// Sets up the terminal (UTF-8 locale expected, cbreak, no echo, keypad) and
// returns the backend; its destruction restores the terminal. Returns null
// with a one-line reason when the terminal cannot address the cursor or
// TERM is unset. With the mouse the terminal reports clicks and the wheel
// (and keeps its own selection for Shift+drag); without it the terminal's
// mouse is left as it was.
std::unique_ptr<Backend> OpenTerminal(std::string& why, const TerminalOptions& options = {});

}  // namespace con
