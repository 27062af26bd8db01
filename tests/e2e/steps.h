// Steps through the editor that several end-to-end tests take.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/gamedir.h"
#include "support/golden_screen.h"

// A game file of its own, and whether it still holds what it was made with.
struct Game {
  ScopedDir dir{MakeGameDir("faults")};
  std::string path = dir.path + "/ovalstr.exe";
  std::vector<uint8_t> before = ReadFileBytes(path);
  bool unchanged() const { return ReadFileBytes(path) == before; }
};

// The title ends in a key wait once its red bar stands; a key typed earlier
// would be taken there too, but a second one would reach the browser. Where
// there are no colours, the bar shows in reverse video. On the test clock
// (the harness's default) the title takes no time. Nothing is drawn while
// the window is too small, which only the test can change.
inline void OpenBrowser(Pty& t) {
  constexpr int kRed = 4;
  auto too_small = [&] { return t.row(1).rfind("ovsedit needs", 0) == 0 && !(t.size() == WinSize{}); };
  ASSERT_TRUE(t.wait_for([&] { return t.bg(15, 12) == kRed || t.cell(15, 12).attrs.reverse; },
                         Pty::kWaitMs, too_small))
      << "title did not finish";
  t.text(" ");
  ASSERT_TRUE(t.wait_text("Statistics for", 2)) << "browser not shown";
}

// Where an open menu shows `item`: the row and column of its first letter,
// inside a menu's box ("│ Quit"); row 0 where no menu shows it. Tests find
// items by their text, so none knows which row a menu puts them on.
inline VTermPos FindItem(const Pty& t, const std::string& item) {
  constexpr uint32_t kSide = 0x2502;  // │
  auto at = [&](int x, int y) { return t.cell(x, y).chars[0]; };
  const int len = int(item.size());
  for (int y = 1; y <= t.size().rows; ++y) {
    for (int x = 3; x + len <= t.size().cols; ++x) {
      if (at(x - 2, y) != kSide || at(x - 1, y) != ' ') continue;
      bool same = true;
      for (int i = 0; i < len && same; ++i) same = at(x + i, y) == uint32_t(uint8_t(item[i]));
      const uint32_t after = at(x + len, y);
      if (same && (after == ' ' || after == kSide)) return VTermPos{y, x};
    }
  }
  return VTermPos{0, 0};
}

inline bool Shows(const Pty& t, const std::string& item) { return FindItem(t, item).row > 0; }

// The File menu stands open: its first and its last item show.
inline bool FileMenuOpen(const Pty& t) { return Shows(t, "Open...") && Shows(t, "Quit"); }

// The browser shows `team` with no menu open.
inline bool Browsing(const Pty& t, const std::string& team) {
  return t.row(2).find("Statistics for " + team) != std::string::npos &&
         t.row(3).rfind("Players Selected: 16", 0) == 0 && !Shows(t, "Quit");
}

// From the title through the browser on team 1 into the player editor on
// its first player.
inline void OpenPlayerEditor(Pty& t) {
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t));
  ASSERT_TRUE(t.wait_text("Statistics for Wombat Downs", 2)) << t.screen();
  t.key(VTERM_KEY_ENTER);
  ASSERT_TRUE(t.wait_text("Team #01, Player #01", 9)) << t.screen();
}

// '!' opens the File menu on every terminal (some keep Alt+F for themselves).
inline void OpenFileMenu(Pty& t) {
  t.send("!");
  ASSERT_TRUE(t.wait_for([&] { return FileMenuOpen(t); })) << "no File menu\n" << t.screen();
}

// Chooses the open menu's `item` by the letter the menu shows in red in it,
// as a user reads it off the screen.
inline void ChooseItem(Pty& t, const std::string& item) {
  constexpr int kRed = 4;
  VTermPos at{};
  ASSERT_TRUE(t.wait_for([&] { return (at = FindItem(t, item)).row > 0; }))
      << "no item " << item << "\n" << t.screen();
  for (int i = 0; i < int(item.size()); ++i) {
    if (t.fg(at.col + i, at.row) == kRed) {
      t.chr(uint8_t(item[i]));
      return;
    }
  }
  FAIL() << "no letter of " << item << " in red\n" << t.screen();
}

// Types `text` into the entry that follows `prompt` and ends it with Return.
inline void TypeInto(Pty& t, const std::string& prompt, const std::string& text) {
  ASSERT_TRUE(t.wait_text(prompt)) << "no " << prompt << "\n" << t.screen();
  t.text(text);
  t.key(VTERM_KEY_ENTER);
}

// A team file's dialog ended well: "Success" on row y; an error said
// instead ends the wait at once.
inline bool SaysSuccess(Pty& t, int y) {
  return t.wait_for([&] { return t.row(y).find("Success. Press a key") != std::string::npos; },
                    Pty::kWaitMs, [&] { return t.screen().find("Error during") != std::string::npos; });
}

// Escape leaves the browser, and with it the editor, which ends well.
inline void Quit(Pty& t) {
  t.key(VTERM_KEY_ESCAPE);
  ASSERT_EQ(t.wait_exit(), 0) << t.screen();
}

// The terminal's screen as a golden screen's rows: the glyphs, and each
// cell's colours as PC numbers, the terminal's default ones read as light
// grey on black; a blank's foreground, which nothing shows, is '.'.
inline GoldenRows ScreenRows(const Pty& t) {
  GoldenRows r;
  const char* hex = "0123456789abcdef";
  for (int y = 1; y <= 25; ++y) {
    r.text[size_t(y - 1)] = t.row(y);
    for (int x = 1; x <= 80; ++x) {
      const uint32_t ch = t.cell(x, y).chars[0];
      const bool blank = ch == 0 || ch == ' ' || ch == 0xA0;
      const int fg = t.fg(x, y) < 0 ? 7 : t.fg(x, y), bg = t.bg(x, y) < 0 ? 0 : t.bg(x, y);
      r.fg[size_t(y - 1)] += blank ? '.' : hex[fg & 15];
      r.bg[size_t(y - 1)] += hex[bg & 15];
    }
  }
  return r;
}

// Waits for the whole screen to be golden/NAME.txt, the rows in `left_out`
// aside (those that change while the program waits); a failure holds the
// rows that differ as the screen stood last. A frame may come in pieces.
inline testing::AssertionResult ShowsGolden(Pty& t, const std::string& name,
                                            const std::set<int>& left_out = {}) {
  EXPECT_EQ(t.size(), WinSize{}) << "golden screens are 80 x 25";
  t.wait_for([&] { return bool(RowsAre(name, ScreenRows(t), left_out)); });
  return RowsAre(name, ScreenRows(t), left_out);
}

// The state letter of a process (R, S, T for stopped...), '?' once gone.
inline char ProcessState(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : '?';
}

// The normal screen is back: the editor's texts are gone with the alternate
// screen and the cursor shows again.
inline void ExpectRestored(const Pty& t) {
  EXPECT_FALSE(t.alt_screen()) << t.screen();
  EXPECT_TRUE(t.cursor_visible());
  EXPECT_EQ(t.screen().find("Statistics for"), std::string::npos) << t.screen();
  EXPECT_EQ(t.screen().find("Enter selection"), std::string::npos) << t.screen();
}
