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

struct Cell {
  uint8_t ch = ' ';  // code page 437 byte
  uint8_t fg = 7;    // 0..15
  uint8_t bg = 0;    // 0..7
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

struct Date { int day, month, year; };
struct Time { int hour, minute, second; };

// Where the screen is shown and the keys come from.
class Backend {
 public:
  virtual ~Backend() = default;
  // Makes the device show `s` (cells, cursor position and shape).
  virtual void present(const Screen& s) = 0;
  // True when a key code can be read without waiting.
  virtual bool key_waiting() = 0;
  // The next key code (0 then the scan code for an extended key); waits.
  virtual int read_key() = 0;
  // Waits while no key is waiting, for at most `polls` poll-times.
  // Returns how many whole polls passed without a key (0..polls); a result
  // below `polls` means a key is waiting.
  virtual long idle(long polls) = 0;
  virtual void sleep_ms(int ms) = 0;
  virtual Date date() = 0;
  virtual Time time() = 0;
  virtual void bell() {}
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
bool kbhit();
int getkey();                    // the next key code; shows the screen first
// Idle wait: as Backend::idle, after showing the screen.
long idle(long polls);
// The line entry: echoes at the cursor, Backspace (8) and Left (0, 75)
// erase the last character, Return (13) ends, other extended keys are
// ignored, every other code is a character; at most `max` characters.
std::string lineinput(int max);

// --- time ---------------------------------------------------------------
void delay(int ms);
Date today();
Time now();

}  // namespace con
