// The terminal backend and the window's size: a window smaller than the
// screen is asked once to grow, given its old size back at the end only when
// it took the one asked for, and told what to do while it stays too small.
#pragma once

#include <string>

namespace con::curses {

// The request for a window of rows x cols (CSI 8 ; rows ; cols t).
std::string SizeRequest(int rows, int cols);

// The terminal's window size; false when it does not say.
bool WindowSize(int& rows, int& cols);

// The one request for a larger window, and the old size handed back.
class SizeAsked {
 public:
  // Asks, when the window is smaller than the screen, and waits briefly for
  // the answer before anything is drawn (so only a size the terminal gave
  // on request is ever handed back, never one the user made later). The
  // forced exit learns what to hand back.
  void Ask();
  // Gives the old size back if the window still has the one asked for.
  void GiveBack() const;

 private:
  int old_rows_ = 0, old_cols_ = 0, asked_rows_ = 0, asked_cols_ = 0;  // 0: none
};

// Says what is wrong with a window of cols x rows and what to do, in as
// many lines as the window has.
void ShowTooSmall(int cols, int rows);

}  // namespace con::curses
