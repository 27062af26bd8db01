// The harness itself, against a small shell script: colours come back in PC
// numbering, the environment is the one promised, keys reach the program.
#include <sys/stat.h>

#include <chrono>
#include <fstream>

#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace {

std::string Script(const std::string& dir, const std::string& body) {
  std::string path = dir + "/prog.sh";
  std::ofstream(path) << "#!/bin/sh\n" << body;
  chmod(path.c_str(), 0755);
  return path;
}

TEST(Harness, ColoursReadBackInPcNumbering) {
  ScopedDir d(MakeEmptyDir("harness"));
  // Red on blue; bold brown (a bright yellow on eight colours); bright blue
  // as SGR 94; cyan from the 256-colour palette; then the defaults.
  Pty t(d.path, {},
        Script(d.path,
               "printf '\\033[31;44mAB\\033[0m\\033[1;33mC\\033[0m\\033[94mD\\033[0m"
               "\\033[38;5;6mE\\033[0mF\\n'; read x\n"));
  ASSERT_TRUE(t.wait_text("ABCDEF", 1)) << t.screen();
  EXPECT_EQ(t.fg(1, 1), 4);
  EXPECT_EQ(t.bg(1, 1), 1);
  EXPECT_EQ(t.fg(3, 1), 14);
  EXPECT_EQ(t.fg(4, 1), 9);
  EXPECT_EQ(t.fg(5, 1), 3);
  EXPECT_EQ(t.fg(6, 1), -1);
  EXPECT_EQ(t.bg(6, 1), -1);
}

TEST(Harness, EnvironmentKeysAndExitStatus) {
  ScopedDir d(MakeEmptyDir("harness"));
  Pty t(d.path, {"ESCDELAY", "EXTRA=1"},
        Script(d.path,
               "echo \"T=$TERM L=$LC_ALL E=${ESCDELAY-unset} X=$EXTRA\"; pwd; stty size;"
               " read x; echo got:$x; exit 3\n"));
  ASSERT_TRUE(t.wait_text("25 80")) << t.screen();
  EXPECT_EQ(t.row(1).rfind("T=xterm-256color L=C.UTF-8 E=unset X=1", 0), 0u) << t.screen();
  EXPECT_NE(t.row(2).find("ovsedit-harness-"), std::string::npos) << t.screen();
  t.text("hi");
  t.key(VTERM_KEY_ENTER);
  ASSERT_TRUE(t.wait_text("got:hi")) << t.screen();
  EXPECT_EQ(t.wait_exit(), 3);
}

// As when the terminal window is shut: the program's reads fail, and the
// harness goes on without its side of the pty.
TEST(Harness, HangupClosesTheTerminal) {
  ScopedDir d(MakeEmptyDir("harness"));
  Pty t(d.path, {},
        Script(d.path,
               "trap '' HUP; echo ready; if read x; then echo line >out; else echo gone >out; fi;"
               " exit 5\n"));
  ASSERT_TRUE(t.wait_text("ready", 1)) << t.screen();
  EXPECT_FALSE(t.closed());
  t.hangup();
  EXPECT_TRUE(t.closed());
  t.text("late");  // goes nowhere
  EXPECT_EQ(t.wait_exit(), 5);
  std::string got;
  std::ifstream(d.path + "/out") >> got;
  EXPECT_EQ(got, "gone");
  EXPECT_TRUE(t.wait_text("ready", 1, 100));  // the last screen stays readable
}

// A wait that cannot succeed any more ends long before its timeout: the
// program has ended, or its screen rules the wanted one out; and once one
// wait has run out, the test has failed, so the next ones end soon too.
TEST(Harness, HopelessWaitsEndEarly) {
  using Clock = std::chrono::steady_clock;
  constexpr int kLong = 600000;
  auto ended_early = [](Clock::time_point start) {
    return Clock::now() - start < std::chrono::milliseconds(kLong / 2);
  };
  ScopedDir d(MakeEmptyDir("harness"));
  {
    Pty t(d.path, {}, Script(d.path, "echo wrong; exit 4\n"));
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(t.wait_text("right", 0, kLong));
    EXPECT_TRUE(ended_early(start));
    EXPECT_TRUE(t.exited());
    EXPECT_EQ(t.wait_exit(), 4);
    EXPECT_TRUE(t.wait_text("wrong", 1, 100)) << "what it wrote last is read";
  }
  Pty t(d.path, {}, Script(d.path, "echo error; read x\n"));
  Clock::time_point start = Clock::now();
  EXPECT_FALSE(t.wait_for([&] { return t.row(1).find("right") == 0; }, kLong,
                          [&] { return t.row(1).find("error") == 0; }));
  EXPECT_TRUE(ended_early(start));
  EXPECT_FALSE(t.wait_text("right", 1, 50));
  start = Clock::now();
  EXPECT_FALSE(t.wait_text("right", 1, kLong));
  EXPECT_TRUE(ended_early(start)) << "after a wait ran out";
  EXPECT_FALSE(t.exited());
}

}  // namespace
