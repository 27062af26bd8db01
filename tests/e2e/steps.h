// Steps through the editor that several end-to-end tests take.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "support/gamedir.h"

// A game file of its own, and whether it still holds what it was made with.
struct Game {
  ScopedDir dir{MakeGameDir("faults")};
  std::string path = dir.path + "/ovalstr.exe";
  std::vector<uint8_t> before = ReadFileBytes(path);
  bool unchanged() const { return ReadFileBytes(path) == before; }
};

// The title ends in a key wait once its red bar stands; a key typed earlier
// would be taken there too, but a second one would reach the browser. Where
// there are no colours, the bar shows in reverse video.
inline void OpenBrowser(Pty& t) {
  constexpr int kRed = 4;
  ASSERT_TRUE(t.wait_for([&] { return t.bg(15, 12) == kRed || t.cell(15, 12).attrs.reverse; }))
      << "title did not finish";
  t.text(" ");
  ASSERT_TRUE(t.wait_text("Statistics for", 2)) << "browser not shown";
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
