// The console's output rules, formatted output, line entry and the script
// backend's clock, driven through the script backend.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "console/console.h"
#include "support/console_fixture.h"

using namespace con;

namespace {

// The tests call the console functions and check the results in the screen cells, the cursor
// position and the script backend's counters. Nearly all of them build a ScriptConsole first, and
// the table tests build a new one for each row, so a row does not depend on what the last one
// left. Input has to be queued on the backend before the call that reads it, because a script that
// runs out throws ScriptEnd instead of waiting. Time comes from the script as well, through its
// pauses and through delay().
struct OutputCase {
  const char* name;
  std::function<void()> draw;
  int x, y;                // cursor afterwards
  int check_x, check_y;    // a cell to look at
  char ch;                 // its character
};

TEST(ConsoleOutput, CursorRules) {
  // In the wrap row, x and y fill columns 79 and 80 of row 3, so z lands at column 1 of row 4 and
  // the cursor ends at 2. In the BS row, b goes to column 6, the backspace returns there and c
  // overwrites it, leaving the cursor at 7.
  const OutputCase cases[] = {
      {"plain", [] { cputs("ab"); }, 3, 1, 2, 1, 'b'},
      {"wrap after column 80", [] { gotoxy(79, 3); cputs("xyz"); }, 2, 4, 1, 4, 'z'},
      {"CR to column 1", [] { gotoxy(10, 5); cputs("a\rb"); }, 2, 5, 1, 5, 'b'},
      {"LF keeps the column", [] { gotoxy(10, 5); cputs("a\nb"); }, 12, 6, 11, 6, 'b'},
      {"CR LF starts a line", [] { cputs("a\r\nb"); }, 2, 2, 1, 2, 'b'},
      {"BS moves left", [] { gotoxy(5, 2); cputs("ab\bc"); }, 7, 2, 6, 2, 'c'},
      {"BS stops at column 1", [] { gotoxy(1, 2); cputs("\b\bq"); }, 2, 2, 1, 2, 'q'},
      {"bell draws nothing", [] { cputs("a\ab"); }, 3, 1, 2, 1, 'b'},
      {"gotoxy out of range ignored", [] { gotoxy(4, 4); gotoxy(81, 1); gotoxy(1, 26); gotoxy(0, 3); },
       4, 4, 4, 4, ' '},
  };
  for (const auto& c : cases) {
    ScriptConsole sc;
    clrscr();
    c.draw();
    EXPECT_EQ(wherex(), c.x) << c.name;
    EXPECT_EQ(wherey(), c.y) << c.name;
    EXPECT_EQ(sc.cell(c.check_x, c.check_y).ch, static_cast<uint8_t>(c.ch)) << c.name << "\n" << sc.dump();
  }
}

TEST(ConsoleOutput, BellRingsBackend) {
  ScriptConsole sc;
  cputs("\a\a");
  EXPECT_EQ(sc.script().beeps(), "**");
  EXPECT_EQ(sc.text(1, 1, 2), "  ");
}

TEST(ConsoleOutput, GlyphsPutControlBytesAsCells) {
  ScriptConsole sc;
  gotoxy(5, 25);
  {
    // The inner block limits the lifetime of names: while it exists, the four bytes fill columns 5
    // to 8, and even the line feed on the bottom row does not scroll.
    Glyphs names;
    cputs("\a\b\n\r");
  }
  EXPECT_EQ(sc.text(25, 5, 8), "\a\b\n\r");
  EXPECT_EQ(wherex(), 9);
  EXPECT_EQ(wherey(), 25) << "no scroll";
  EXPECT_EQ(sc.script().beeps(), "");
  cputs("\r");
  EXPECT_EQ(wherex(), 1) << "the rules are back after the scope";
}

TEST(ConsoleOutput, ScrollsBelowRow25) {
  ScriptConsole sc;
  textbackground(1);
  clrscr();
  gotoxy(1, 1);
  cputs("top");
  gotoxy(1, 2);
  cputs("second");
  // The colour changes after row 24 was cleared with 1, so the checks can tell a row that moved up
  // from the one newly filled at the bottom.
  textbackground(4);
  gotoxy(5, 25);
  cputs("last\n");
  EXPECT_EQ(sc.text(1, 1, 6), "second");
  EXPECT_EQ(sc.text(24, 5, 8), "last");
  EXPECT_EQ(sc.text(25), std::string(80, ' '));
  EXPECT_EQ(sc.bg(1, 25), 4);  // the new row takes the current background
  EXPECT_EQ(sc.bg(1, 24), 1);
  EXPECT_EQ(wherex(), 9);
  EXPECT_EQ(wherey(), 25);
}

TEST(ConsoleOutput, LastCellScrolls) {
  ScriptConsole sc;
  clrscr();
  gotoxy(1, 25);
  cputs("x");
  gotoxy(80, 25);
  // Writing column 80 wraps at once, not at the next character, so on row 25 it already scrolls
  // and the text is found on row 24.
  cputs("!");
  EXPECT_EQ(sc.cell(80, 24).ch, '!');
  EXPECT_EQ(sc.cell(1, 24).ch, 'x');
  EXPECT_EQ(wherex(), 1);
  EXPECT_EQ(wherey(), 25);
}

TEST(ConsoleOutput, ColoursAndClear) {
  ScriptConsole sc;
  // Each pair is the colour set and the background expected: only the low three bits count, so 9
  // shows as 1 and 15 as 7. The text colour keeps four bits, so 9 + 16 reads back as 9.
  const int bgs[][2] = {{9, 1}, {11, 3}, {15, 7}, {4, 4}, {0, 0}};
  for (auto [set, shown] : bgs) {
    textbackground(set);
    textcolor(set + 16);
    clrscr();
    EXPECT_EQ(sc.bg(40, 13), shown) << set;
    EXPECT_EQ(sc.cell(80, 25).ch, ' ');
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    cputs("A");
    EXPECT_EQ(sc.fg(1, 1), set & 15);
    EXPECT_EQ(sc.bg(1, 1), shown);
  }
}

TEST(ConsoleOutput, FormattedConversions) {
  ScriptConsole sc;
  clrscr();
  // The star takes 6 as the field width. 12.25 is exact in binary, so it is a tie and rounds to
  // the even digit, 12.2. The count of 29 leaves out the blanks that text() reads up to column 35.
  int n = cprintf("%2d.%d|%-*s|%3.1f|%02d/%02d/%04d|%c", 7, 3, 6, "ab", 12.25, 5, 9, 2026, 'Z');
  EXPECT_EQ(sc.text(1, 1, 35), " 7.3|ab    |12.2|05/09/2026|Z      ");
  EXPECT_EQ(n, 29);
  gotoxy(1, 2);
  EXPECT_EQ(cprintf("a%cb", 0), 3);  // the zero byte is written, not a terminator
  EXPECT_EQ(sc.cell(2, 2).ch, 0);
  EXPECT_EQ(sc.cell(3, 2).ch, 'b');
  // Long output has no fixed limit: it wraps over several rows.
  gotoxy(1, 3);
  std::string long_text(200, 'q');
  // From row 3, 200 characters fill rows 3 and 4 and the first 40 columns of row 5, so column 41
  // must still be blank.
  cprintf("%s", long_text.c_str());
  EXPECT_EQ(sc.text(5, 1, 41), std::string(40, 'q') + " ");
  gotoxy(1, 6);
  cprintf("%c", 0xDB);  // code page 437 bytes stay bytes
  EXPECT_EQ(sc.cell(1, 6).ch, 0xDB);
}

TEST(ConsoleOutput, WorksWithoutBackend) {
  attach(nullptr);
  // The screen is shared state that outlives a test, so it is reset by hand here. Output still
  // reaches it with no backend attached, while waiting for a key or for time throws.
  screen() = Screen{};
  clrscr();
  cputs("ok\a");
  EXPECT_EQ(screen().at(2, 1).ch, 'k');
  EXPECT_FALSE(kbhit());
  EXPECT_THROW(getkey(), std::logic_error);
  EXPECT_THROW(idle(5), std::logic_error);
}

// --- line entry ---------------------------------------------------------

struct LineCase {
  const char* name;
  std::function<void(ScriptBackend&)> type;
  int max;
  std::string result;
  std::string shown;  // columns 10..19 of row 5 afterwards
};

TEST(ConsoleLineInput, Table) {
  // In the max limit row, e and f are refused once abcd is in, the backspace frees one place, x
  // takes it and y is refused again, giving abcx.
  const LineCase cases[] = {
      {"echo", [](ScriptBackend& s) { s.keys("12.5\r"); }, 8, "12.5", "12.5......"},
      {"backspace", [](ScriptBackend& s) { s.keys("abc\bd\r"); }, 8, "abd", "abd......."},
      {"backspace on empty", [](ScriptBackend& s) { s.keys("\b\bx\r"); }, 8, "x", "x........."},
      {"left arrow erases", [](ScriptBackend& s) { s.keys("ab"); s.ext(key::Left); s.keys("\r"); },
       8, "a", "a ........"},
      {"other extended keys ignored",
       [](ScriptBackend& s) {
         s.keys("a");
         s.ext(key::Up);
         s.ext(key::F1);
         s.ext(13);  // its second code is not Return
         s.keys("b\r");
       },
       8, "ab", "ab........"},
      {"escape abandons the entry and takes its text off the screen",
       [](ScriptBackend& s) { s.keys("ab\x1b"); }, 8, "", "  ........"},
      {"escape at once", [](ScriptBackend& s) { s.keys("\x1b"); }, 8, "", ".........."},
      {"control codes are no characters",
       [](ScriptBackend& s) { s.keys("a\x01\x07\t\n\x1f\x7f" "b\r"); }, 8, "ab", "ab........"},
      {"code page 437 letters are", [](ScriptBackend& s) { s.keys("\x81\xff\r"); }, 8, "\x81\xff",
       "\x81\xff........"},
      {"max limit", [](ScriptBackend& s) { s.keys("abcdef\bxy\r"); }, 4, "abcx", "abcx......"},
      {"max 0", [](ScriptBackend& s) { s.keys("ab\r"); }, 0, "", ".........."},
      {"empty", [](ScriptBackend& s) { s.keys("\r"); }, 3, "", ".........."},
  };
  for (const auto& c : cases) {
    ScriptConsole sc;
    clrscr();
    gotoxy(10, 5);
    // The dots show which cells the entry touched: an erased character leaves a blank, and a cell
    // never written keeps its dot.
    cputs("..........");
    gotoxy(10, 5);
    c.type(sc.script());
    EXPECT_EQ(lineinput(c.max), c.result) << c.name;
    EXPECT_EQ(sc.text(5, 10, 19), c.shown) << c.name;
    EXPECT_EQ(wherex(), 10 + static_cast<int>(c.result.size())) << c.name;
    // Refused and ignored keys must be consumed too, or they would be left for the next read.
    EXPECT_EQ(sc.script().pending(), 0u) << c.name;
  }
}

TEST(ConsoleLineInput, EndsOnlyOnReturn) {
  ScriptConsole sc;
  sc.script().keys("abc");
  EXPECT_THROW(lineinput(5), ScriptBackend::ScriptEnd);
}

// --- presenting and the script backend -----------------------------------

TEST(ConsolePresent, OnlyWhenChanged) {
  ScriptConsole sc;
  auto& s = sc.script();
  s.keys("ab");
  EXPECT_TRUE(kbhit());
  int first = s.presents();
  // The exact number of presents before this point is not fixed, so the later checks count from
  // first.
  EXPECT_GE(first, 1);
  for (int i = 0; i < 100; ++i) kbhit();
  EXPECT_EQ(s.presents(), first);
  cputs("x");
  EXPECT_EQ(getkey(), 'a');
  EXPECT_EQ(s.presents(), first + 1);
  EXPECT_EQ(getkey(), 'b');
  EXPECT_EQ(s.presents(), first + 1);
}

TEST(ScriptBackendTest, IdleConsumesPauses) {
  ScriptConsole sc;
  auto& s = sc.script();
  s.pause(1000);
  s.pause(500);
  s.key('k');
  s.pause(30);
  EXPECT_FALSE(kbhit());
  // The pauses add up to 1500: the first call leaves 400 of the first pause, the second takes
  // those and 200 of the next, and the third gets the last 300 before the key stops it.
  EXPECT_EQ(idle(600), 600);
  EXPECT_EQ(idle(600), 600);   // across two adjacent pauses
  EXPECT_EQ(idle(600), 300);   // short: a key is waiting
  EXPECT_TRUE(kbhit());
  EXPECT_EQ(idle(600), 0);
  EXPECT_EQ(getkey(), 'k');
  EXPECT_EQ(s.polls(), 1500);
  EXPECT_EQ(s.micros(), 1500 * kPollMicros);
  // A script that ends during a wait returns the part that passed; only the next call throws.
  EXPECT_EQ(idle(600), 30);
  EXPECT_THROW(idle(1), ScriptBackend::ScriptEnd);
  EXPECT_THROW(getkey(), ScriptBackend::ScriptEnd);
}

// A write request wakes a wait as an event does, but no read takes it:
// writerequested() tells of it, once.
TEST(ScriptBackendTest, WriteRequestsAreToldNotRead) {
  ScriptConsole sc;
  auto& s = sc.script();
  s.pause(100);
  s.write_request();
  s.pause(100);
  s.write_request();
  s.key('k');
  EXPECT_EQ(idle(1000), 100);
  EXPECT_FALSE(writerequested());
  // The request is not told until an input call has passed it, which this kbhit() does while still
  // reporting no key. Later getevent() passes the second one on its way to the key.
  EXPECT_FALSE(kbhit());
  EXPECT_TRUE(writerequested());
  EXPECT_FALSE(writerequested());
  EXPECT_EQ(getevent(), Event::Key('k'));
  EXPECT_TRUE(writerequested());
  EXPECT_FALSE(writerequested());
}

TEST(ScriptBackendTest, ReadKeySkipsPausesAndCountsTime) {
  ScriptConsole sc;
  auto& s = sc.script();
  s.pause(10000);
  s.ext(key::Down);
  EXPECT_EQ(getkey(), 0);
  EXPECT_EQ(getkey(), key::Down);
  EXPECT_EQ(s.micros(), 10000 * kPollMicros);
  // Time skipped by a blocking read moves the clock but is not counted as polls, unlike time spent
  // in idle().
  EXPECT_EQ(s.polls(), 0);
}

TEST(ScriptBackendTest, ClockAdvancesAndRollsOver) {
  ScriptConsole sc;
  auto& s = sc.script();
  Date d = today();
  Time t = now();
  EXPECT_EQ(d.day, 22);
  EXPECT_EQ(d.month, 12);
  EXPECT_EQ(d.year, 2026);
  EXPECT_EQ(t.hour, 12);
  EXPECT_EQ(t.minute, 0);
  delay(61500);
  t = now();
  EXPECT_EQ(t.minute, 1);
  EXPECT_EQ(t.second, 1);
  s.set_clock({31, 12, 2026}, {23, 59, 0});
  delay(60000 - 61500 % 60000 + 1000);  // past midnight by a few seconds
  d = today();
  t = now();
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.year, 2027);
  EXPECT_EQ(t.hour, 0);
  // No delay follows, yet the next day is expected, because time already elapsed is added to the
  // newly set clock. The two delays make 61500 + 59500 = 121000 ms, which also carries the earlier
  // 23:59:00 to 00:01:01.
  s.set_clock({28, 2, 2028}, {23, 59, 59});
  d = today();
  EXPECT_EQ(d.day, 29);  // leap year
  EXPECT_EQ(d.month, 2);
}

}  // namespace
