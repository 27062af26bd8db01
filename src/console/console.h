// The text console every screen draws on: an 80 x 25 screen of code page 437
// cells with sixteen colours, and the keyboard, in the manner of a DOS conio
// library. Screens call only these functions; where the cells are shown and
// where the keys come from is the business of the attached backend (the
// terminal for the program, a script for the tests).
#pragma once

#include <cstdint>
#include <string>

namespace con {

constexpr int kCols = 80;
constexpr int kRows = 25;

// One idle keyboard poll stands for this much time. Screens count polls for
// their idle effects; the console sleeps instead of spinning.
constexpr long kPollMicros = 100;

// The sixteen colours of the PC's text mode, as textcolor takes them;
// textbackground takes the first eight.
enum Colour {
  kBlack, kBlue, kGreen, kCyan, kRed, kMagenta, kBrown, kLightGrey,
  kDarkGrey, kLightBlue, kLightGreen, kLightCyan, kLightRed, kLightMagenta, kYellow, kWhite
};

struct Cell {
  uint8_t ch = ' ';         // code page 437 byte
  uint8_t fg = kLightGrey;  // 0..15
  uint8_t bg = kBlack;      // 0..7
  bool operator==(const Cell&) const = default;
};

// The in-memory screen. Positions are 1-based (column x, row y).
struct Screen {
  Cell cells[kRows][kCols];
  int x = 1, y = 1;       // cursor
  int fg = 7, bg = 0;     // colours for the next characters
  int cursor_shape = 2;   // 0 hidden, 2 normal
  const Cell& at(int col, int row) const { return cells[row - 1][col - 1]; }
};

// Scan codes of the extended keys, the second code after the 0.
namespace key {
constexpr int Up = 72, Down = 80, Left = 75, Right = 77;
constexpr int Home = 71, End = 79, PgUp = 73, PgDn = 81, Ins = 82, Del = 83;
constexpr int F1 = 59;  // F1..F10 are 59..68
constexpr int AltF = 33, AltH = 35;
constexpr int Enter = 13, Esc = 27, Backspace = 8;
}  // namespace key

// A mouse event, in the screen's cells.
struct Mouse {
  enum Kind : uint8_t { Press, Release, DoubleClick, WheelUp, WheelDown };
  Kind kind = Press;
  int x = 1, y = 1;  // column and row, from 1
  int button = 1;    // 1 left, 2 middle, 3 right; 0 for the wheel
  bool operator==(const Mouse&) const = default;
};

// One thing the user did: a key code (as getkey gives it) or a mouse event;
// or a request to write now what a screen holds unwritten (the page's
// Download asks it), which no screen reads: writerequested() tells of it.
struct Event {
  bool is_mouse = false;
  int key = 0;     // when !is_mouse
  Mouse mouse{};   // when is_mouse
  bool is_write_request = false;
  static Event Key(int code) { return Event{false, code, {}}; }
  static Event Of(Mouse m) { return Event{true, 0, m}; }
  static Event WriteRequest() { return Event{false, 0, {}, true}; }
  bool operator==(const Event&) const = default;
};

struct Date { int day, month, year; };
struct Time { int hour, minute, second; };

// Where the screen is shown and the keys come from.
class Backend {
 public:
  virtual ~Backend() = default;
  // Makes the device show `s` (cells, cursor position and shape).
  virtual void present(const Screen& s) = 0;
  // True when an event (a key code or a mouse event) can be read without
  // waiting.
  virtual bool event_waiting() = 0;
  // The next event; waits. An extended key is two events: 0, then the
  // scan code.
  virtual Event read_event() = 0;
  // Waits while no event is waiting, for at most `polls` poll-times.
  // Returns how many whole polls passed without one (0..polls); a result
  // below `polls` means an event is waiting.
  virtual long idle(long polls) = 0;
  virtual void sleep_ms(int ms) = 0;
  virtual Date date() = 0;
  virtual Time time() = 0;
  virtual void bell() {}
  // Whether mouse events can come at all (the user may have turned the
  // mouse off, or the device has none).
  virtual bool mouse() const { return false; }
  // How the user selects text on this device while the editor has the
  // mouse, in a few words; empty where the editor's mouse does not hinder it.
  virtual const char* selection_hint() const { return ""; }
};

// Makes `b` the backend of the console (nullptr detaches). The backend is
// owned by the caller and must outlive its attachment.
void attach(Backend* b);
Backend* backend();

// The cells, cursor and colours as the screens left them.
Screen& screen();

// --- output -------------------------------------------------------------
void clrscr();                   // blanks in the current background; cursor to 1,1
void gotoxy(int x, int y);
void textcolor(int c);           // 0..15
void textbackground(int c);      // only the three low bits count
int wherex();
int wherey();
// Writes one byte with the console's output rules: CR, LF in the same
// column, backspace, bell; wrap after column 80; scroll below row 25.
void putch(int c);
// printf-style output, each resulting byte through putch. Returns the count.
int cprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void cputs(const std::string& s);
void setcursor(int shape);       // 0 hidden, 2 normal

// While one lives, output puts every byte into a cell as its glyph. Names
// read from files are code page 437 text: their bytes 7, 8, 10 and 13 are
// the characters shown for them, not a bell or cursor moves.
class Glyphs {
 public:
  Glyphs();
  ~Glyphs();
  Glyphs(const Glyphs&) = delete;
  Glyphs& operator=(const Glyphs&) = delete;

 private:
  bool was_;
};

// --- input --------------------------------------------------------------
// Keys only: mouse events met on the way are dropped, so a screen or a
// dialog that takes no clicks never sees one.
bool kbhit();
int getkey();                    // the next key code; shows the screen first
// Keys and the mouse, for the screens that take clicks.
bool eventwaiting();
Event getevent();                // the next event; shows the screen first
// The next key code, or a press of any mouse button as a mouse event: what
// a screen that waits for "any key" takes. Releases, the wheel and the
// second half of a double click (whose first half was a click of its own)
// are dropped.
bool keyorclickwaiting();
Event getkeyorclick();
// Idle wait: as Backend::idle, after showing the screen. A write request
// ends it early, as an event would.
long idle(long polls);
// Whether a write request came since the last call (the reads above drop
// it): a screen holding changes not yet written writes them then.
bool writerequested();
// Whether the user can click at all (for the hints that say so).
bool mouseon();
// While the mouse is on: how text is selected all the same ("" when no
// hint is needed, and with the mouse off).
const char* selectionhint();

// A double click whose first click went to another screen (the one just
// left) is no double click for the screen that sees its second half. A
// screen that tells double clicks apart keeps one of these for its run.
class Clicks {
 public:
  // Presses and the rest as they are; a DoubleClick only when the click
  // before it was one this screen took, of the same button, otherwise a
  // Release (nothing).
  Mouse::Kind Kind(const Mouse& m);

 private:
  unsigned long press_ = 0;  // the console's count of presses at ours
  int button_ = 0;
};

// The line entry: echoes at the cursor, Backspace (8) and Left (0, 75)
// erase the last character, Return (13) ends, Escape (27) ends with an
// empty text (what every dialog takes as "no change"), other extended keys
// and control codes are ignored, every other code is a character; at most
// `max` characters. It takes no clicks.
std::string lineinput(int max);
// Whether the line entry takes key code c as a character of the text.
bool IsTypedCharacter(int c);

// --- time ---------------------------------------------------------------
void delay(int ms);
Date today();
Time now();

}  // namespace con
