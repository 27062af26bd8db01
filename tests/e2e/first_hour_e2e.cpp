// What a new user is told about a game file that cannot be used: before
// the title when it cannot be read, on the browser's bottom row when it
// cannot be written (and nothing is then written).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/steps.h"
#include "support/gamedir.h"

namespace fs = std::filesystem;

namespace {


// The editor as a user without root's rights: as root the run drops them.
std::unique_ptr<Pty> AsUser(const std::string& dir) {
  // Run by an ordinary user, the permission bits already apply to the editor, so it starts
  // directly.
  if (geteuid() != 0) return std::make_unique<Pty>(dir);
  // Root passes over permission bits, so a refusal could not be provoked as root. setpriv changes
  // the ids and then execs the editor in its own place, so the pid that Pty waits for and kills is
  // still the editor's.
  return std::make_unique<Pty>(dir, std::vector<std::string>{}, "/usr/bin/setpriv", WinSize{},
                               std::vector<std::string>{"--reuid=nobody", "--regid=nogroup",
                                                        "--clear-groups", OVSEDIT_BIN});
}

// A game folder that the user of AsUser may enter and read.
void OpenTo(const std::string& dir) { chmod(dir.c_str(), 0755); }

struct StartCase {
  const char* what;
  // Runs after OpenTo and before the editor starts.
  std::function<void(const std::string&)> make;  // in the folder
  // Set where the case rests on permission bits, which do not stop root.
  bool as_user;
  std::string line;
};

TEST(FirstHourE2e, AGameThatCannotBeReadIsSaidBeforeTheTitle) {
  if (OVS_UNDER_WINE) GTEST_SKIP() << "Unix files and users";
  const StartCase cases[] = {
      {"no game file", [](const std::string&) {}, false,
       "No game file ovalstr.exe in the current folder, /games/cricket/ or /cricket/."},
      {"another program named ovalstr.exe",
       [](const std::string& d) { fs::copy_file("/bin/ls", d + "/ovalstr.exe"); }, false,
       "ovalstr.exe holds no player table: it is not the game's own ovalstr.exe."},
      {"a game the user may not read",
       [](const std::string& d) {
         // Written first and closed off after. Mode 0 shuts out the owner too, so the refusal
         // comes whether the editor runs as nobody or as the ordinary user who made the file.
         WriteGame(d + "/ovalstr.exe", GameSpec{});
         chmod((d + "/ovalstr.exe").c_str(), 0);
       },
       true, "Cannot read the game file ovalstr.exe: Permission denied."},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedDir d(MakeEmptyDir("first-read"));
    // mkdtemp makes the folder with mode 0700, which nobody could not even enter.
    OpenTo(d.path);
    c.make(d.path);
    std::unique_ptr<Pty> t = c.as_user ? AsUser(d.path) : std::make_unique<Pty>(d.path);
    EXPECT_EQ(t->wait_exit(), 1);
    // The exit status can arrive before the last output. Reading until the terminal's other side
    // is closed makes the screen final for the checks below.
    t->wait_for([&] { return t->closed(); }, 5000);
    EXPECT_EQ(t->screen().find("EDITOR"), std::string::npos) << "no title first\n" << t->screen();
    EXPECT_NE(t->screen().find("An error has occurred during disk access - read phase."), std::string::npos)
        << t->screen();
    EXPECT_NE(t->screen().find(c.line), std::string::npos) << t->screen();
  }
}

TEST(FirstHourE2e, AGameThatCannotBeWrittenIsBrowsedAndSaidSo) {
  if (OVS_UNDER_WINE) GTEST_SKIP() << "Unix files and users";
  struct Case {
    const char* what;
    bool as_user;
    int mode;
    // Only acted on under root; an ordinary user owns the files made here anyway.
    bool owned_by_user;
    std::string line;
  };
  // In the second case under root, the file goes to the unprivileged user with mode 0644 while the
  // folder stays root's with 0755, so it is the folder that refuses.
  std::vector<Case> cases = {
      {"a read-only game", true, 0444, false, "Cannot write the game file ovalstr.exe: Permission denied."},
      {"a folder the user may not write", true, 0644, true, "Cannot write in the folder of ovalstr.exe: Permission denied."},
  };
  // Root can open a 0444 file for writing, so the expected line names the missing permission and
  // not a failed open.
  if (geteuid() == 0)
    cases.push_back({"a read-only game, as root", false, 0444, false,
                     "The game file ovalstr.exe is read-only (no write permission)."});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedDir d(MakeGameDir("first-write"));
    OpenTo(d.path);
    const std::string game = d.path + "/ovalstr.exe";
    chmod(game.c_str(), mode_t(c.mode));
    if (c.owned_by_user && geteuid() == 0) {
      // These ids have to match the nobody and nogroup that AsUser switches to.
      ASSERT_EQ(chown(game.c_str(), 65534, 65534), 0);
    }
    const std::vector<uint8_t> before = ReadFileBytes(game);
    std::unique_ptr<Pty> t = c.as_user ? AsUser(d.path) : std::make_unique<Pty>(d.path);
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(*t));
    ASSERT_TRUE(t->wait_text(c.line + " Browse only.", 25)) << t->screen();
    t->key(VTERM_KEY_ENTER);
    ASSERT_TRUE(t->wait_text("Read-only game: nothing is written", 25)) << t->screen();
    // Keys that would change a player in a writable game. They are sent without waits, and the
    // heading awaited after Escape shows that they have been worked through.
    t->chr('a');
    t->chr('p');
    t->text("X\r");
    t->key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(t->wait_text("Statistics for", 2)) << t->screen();
    // Space picks up a player, Down would move him and Right changes the team, the point up to
    // which a move is kept in DiffTellsAMoveAsAMove.
    t->chr(' ');
    t->key(VTERM_KEY_DOWN);
    t->key(VTERM_KEY_RIGHT);
    ASSERT_TRUE(t->wait_text("Browse only.", 25)) << t->screen();
    t->chr('q');
    EXPECT_EQ(t->wait_exit(), 0);
    t->wait_for([&] { return t->closed(); }, 5000);
    EXPECT_NE(t->screen().find(c.line), std::string::npos) << "said again at the end\n" << t->screen();
    EXPECT_EQ(ReadFileBytes(game), before);
    // The safety copy appears with the first change, so its absence shows that no change was even
    // begun.
    EXPECT_FALSE(fs::exists(d.path + "/ovalstr.bak"));
  }
}

// A player moved from slot 5 to slot 1 in the browser, kept across a team
// change before the browser is left, is a move in diff's words.
TEST(FirstHourE2e, DiffTellsAMoveAsAMove) {
  ScopedDir d(MakeGameDir("first-diff"));
  Pty t(d.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t));
  ASSERT_TRUE(t.wait_text("Statistics for Wombat Downs", 2)) << t.screen();
  // Slot n stands on row 16 + n: four steps down from slot 1 on row 17 reach slot 5 on row 21.
  for (int i = 0; i < 4; ++i) t.key(VTERM_KEY_DOWN);
  ASSERT_TRUE(t.wait_text("Bartholomew Quintrel", 21)) << t.screen();
  t.chr(' ');
  ASSERT_TRUE(t.wait_text("Moving player", 24)) << t.screen();
  for (int i = 0; i < 4; ++i) t.key(VTERM_KEY_UP);
  ASSERT_TRUE(t.wait_text("Bartholomew Quintrel", 17)) << t.screen();
  t.key(VTERM_KEY_RIGHT);
  // Escape has to wait until the heading names another team, or the browser could be left before
  // the team change is seen.
  ASSERT_TRUE(t.wait_for([&] { return t.row(2).find("Wombat Downs") == std::string::npos; })) << t.screen();
  t.key(VTERM_KEY_ESCAPE);
  // The editor has ended before diff starts, so diff reads the finished file.
  EXPECT_EQ(t.wait_exit(), 0);

  Pty diff(d.path, {}, OVSEDIT_BIN, WinSize{}, {"diff"});
  // Status 1 goes with differences found, as with Unix diff.
  EXPECT_EQ(diff.wait_exit(), 1);
  diff.wait_for([&] { return diff.closed(); }, 5000);
  EXPECT_EQ(diff.row(1).substr(0, 40), "team 1: Bartholomew Quintrel slot 5 -> 1") << diff.screen();
  // Taking slot 1 pushes the players of slots 1 to 4 down by one. With the moved player that makes
  // five lines, so row 6 must be blank.
  EXPECT_EQ(diff.row(2).substr(0, 29), "team 1: N. Upcott slot 1 -> 2") << diff.screen();
  EXPECT_EQ(diff.row(6).find_first_not_of(' '), std::string::npos) << "five lines\n" << diff.screen();
}

// The game made read-only while the editor runs: the first change ends
// with the write-phase report, its frame kept, then the real cause and
// what to do.
TEST(FirstHourE2e, TheDiskReportAddsTheCauseAndWhatToDo) {
  if (OVS_UNDER_WINE) GTEST_SKIP() << "Unix files and users";
  ScopedDir d(MakeGameDir("first-report"));
  OpenTo(d.path);
  const std::string game = d.path + "/ovalstr.exe";
  // Folder and game both go to the unprivileged user, so that the editor starts with a writable
  // game and not in browse-only mode.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(d.path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(game.c_str(), 65534, 65534), 0);
  }
  const std::vector<uint8_t> before = ReadFileBytes(game);
  std::unique_ptr<Pty> t = AsUser(d.path);
  ASSERT_NO_FATAL_FAILURE(OpenPlayerEditor(*t));
  // Done only once the player editor is up, so the start finds nothing wrong and the first change
  // meets the refusal.
  ASSERT_EQ(chmod(game.c_str(), 0444), 0);
  t->chr('a');
  EXPECT_EQ(t->wait_exit(), 1);
  t->wait_for([&] { return t->closed(); }, 5000);
  const std::string shown = t->screen();
  for (const char* line : {"An error has occurred during disk access - write phase.",
                           "(3)  Your hard disk is full ( This editor requires 800K of hard disk space ).",
                           "Cannot write the game file ovalstr.exe: Permission denied.",
                           "Make it writable (chmod u+w ovalstr.exe), or work on a copy of the game."})
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  EXPECT_EQ(ReadFileBytes(game), before);
}

}  // namespace
