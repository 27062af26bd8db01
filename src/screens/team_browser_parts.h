// The team browser's own parts, shared by its files: the state of one run,
// its drawing (team_browser_draw.cpp) and its keys and clicks
// (browser_input.cpp); the key loop is team_browser.cpp, the menus
// browser_menus.h.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "console/console.h"
#include "gamedata/storage.h"
#include "screens/session.h"

constexpr int kReturn = 13, kEscape = 27;
constexpr int kWindowRows = 7;
constexpr int kFirstRow = 17;  // screen row of the window's first player

// A key code as read, and whether it is the scan code of an extended key
// (the code after its 0) rather than a typed character.
struct BrowserKey {
  int code = 0;
  bool scan = false;
};

struct Browser {
  Session& s;        // the team browsed, the player left for the editor
  TeamBlock data{};  // the team as shown, with the moves made
  TeamBlock read{};  // the block as read: only moves make it worth writing
  int highlighted = 1;                  // the highlighted slot, 1..16
  int first_shown = 1;                  // the slot on the window's first row
  int range_first = 1, range_last = 16;  // the range the panel sums up
  int moving = 0;                       // the highlighted player is being moved
  int open_menu = 0, menu_item = 1;     // the menu's number (browser_menus.h), 0 for none
  int hint = 0;                         // which browse hint the status line shows
  std::string note{};                   // what the last undo or redo did
  bool note_shown = false;
  uint16_t idle_polls = 0;              // wrapping
  bool full = true;
  bool after_zero = false;    // the last code read was the 0 of an extended key
  std::deque<int> clicked{};  // keys a click stands for, not yet handled
  con::Clicks clicks{};
  bool quit_pressed = false;  // the button went down on Quit and is still down
};

// Drawing. A pass draws the menu bar, and the rest when no menu is open
// or the pass is full (`whole`).
void DrawTitles(const Browser& b);
void DrawStatus(const Browser& b);
void DrawNote(Browser& b, bool whole);
// The window's rows and the statistics panel over the selected range.
void DrawPlayersAndPanel(const Browser& b);

// The next key the browser accepts in its state, typed or clicked; the
// status line's hints alternate while it waits.
BrowserKey WaitKey(Browser& b);

// The moves made so far, to the game file (a no-op when there are none).
void WriteMoves(Browser& b);
