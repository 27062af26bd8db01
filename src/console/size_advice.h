// What the editor shows while the window is smaller than its screen: what
// is wrong, what to do about it where the editor runs, and that it waits.
// Shared by the terminal and the Windows console, so both say the same.
#pragma once

#include <string>
#include <vector>

namespace con {

enum class Host {
  kTerminal,         // a terminal emulator's window
  kTmuxWithStatus,   // a tmux pane while tmux shows its status line
  kWindowsConsole,   // a Windows console window
};

// The message for a window of cols x rows, in lines of at most cols
// characters with a blank line between its parts, cut to the rows there are.
std::vector<std::string> TooSmallLines(int cols, int rows, Host host);

}  // namespace con
