// File/Save...: the dialog, the file it writes, and what happens when the
// file cannot be written.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "gamedata/storage.h"
#include "screens/screens.h"
#include "support/golden_screen.h"
#include "teamfile/teamfile.h"
#include "teamfile_fixture.h"

namespace fs = std::filesystem;

namespace {

using Saving = TeamFileTest;

// Every entry of the directory, so stray files (a second copy, a leftover
// temporary) show.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> TeamFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const std::string& n : Entries(dir))
    if (n != "ovalstr.exe" && n != "ovalstr.bak" && n != "ovalstr.hst") names.push_back(n);
  return names;
}

TEST_F(Saving, FileHoldsTheFortyNineLinesExactly) {
  PatchName(17, "Golden Player");
  PatchAttrs(17, {0, 0, 48, 0, 196, 1, 31, 0, 0, 0, 100, 0, 3, 0, 195, 0, 2, 0, 0, 0, 1, 9});
  ASSERT_EQ(Save(2, "GOLD"), 0);
  std::string text = ReadText("GOLD.OVS");
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
    ASSERT_EQ(text[i - 1], '\r') << "a line feed without its carriage return at " << i;
  std::vector<std::string> lines = SplitLines(text);
  ASSERT_EQ(lines.size(), 49u);
  const std::vector<std::string> head = {
      "File_Summary V4.20:", "===================", "", "Team_number:       2",
      "Team_name:         Amberland", "Team_abbreviation: AMB", "",
      "-=-=-=-=-=-=-=-=-=-=-=-=-=-", "", ""};
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10), head);
  EXPECT_EQ(lines[10],
            "Golden Player             L Spec Bowl K Med  14.9  1.0 14.5 14.8 45.2 0.0 "
            "S leg     Medium");
  const std::vector<std::string> middle = {
      "", "", "Do NOT change the following data..", "", "", "RAW_Data:", ""};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 26, lines.begin() + 33), middle);
  EXPECT_EQ(lines[33], "Golden Player" + std::string(28, ' ') + "QAEAQQEAAAwAEBfAAAkADADACAAABJ");
  for (int p = 1; p <= kSlots; ++p) {
    const PlayerRecord player = ReadPlayer(PlayerNumber(2, p));
    EXPECT_EQ(lines[9 + p], SummaryLine(player)) << p;
    EXPECT_EQ(lines[32 + p], RawLine(player)) << p;
  }
}

// The note below a dialog names a temporary folder: checked here, then
// blanked so the golden screen holds the dialog alone.
void TakeNote(const ScriptConsole& sc, int y, const std::string& text) {
  EXPECT_EQ(sc.text(y, 1, int(text.size())), text);
  for (int x = 1; x <= con::kCols; ++x) con::screen().cells[y - 1][x - 1] = con::Cell{};
}

TEST_F(Saving, DialogAndSuccessMessage) {
  ASSERT_EQ(Save(1, "ABCDEFGHI"), 0);  // the ninth character is refused
  EXPECT_EQ(TeamFiles(Dir()), std::vector<std::string>{"ABCDEFGH.OVS"});
  // The success message stands over the start of "Saving ABCDEFGH.OVS...".
  TakeNote(sc_, 25, "Saved as " + fs::current_path().string() + "/ABCDEFGH.OVS");
  EXPECT_TRUE(ScreenIs("save_dialog_success"));
  EXPECT_EQ(sc_.script().pending(), 0u);
  EXPECT_EQ(con::screen().cursor_shape, 0);
}

TEST_F(Saving, ShortTeamNameIsFilledInTheDialog) {
  ASSERT_EQ(Save(8, "K"), 0);
  EXPECT_EQ(sc_.text(13, 2, 37), " \xB3 Old filename: Korrin           \xB3 ");
}

TEST_F(Saving, EmptyEntryWritesNothing) {
  const auto before = Game();
  sc_.script().key(13);
  session_.team = 1;
  ReadPlayerInto(session_, 1);  // the titles read as the browser leaves them: the old name shows
  EXPECT_EQ(SaveTeam(session_), 1);
  EXPECT_TRUE(TeamFiles(Dir()).empty());
  // The dialog as it opened: no message under the entry.
  EXPECT_TRUE(ScreenIs("save_dialog_opened"));
  EXPECT_EQ(Game(), before);
}

TEST_F(Saving, SavingTwiceGivesTheSameBytes) {
  ASSERT_EQ(Save(4, "TWICE"), 0);
  std::string first = ReadText("TWICE.OVS");
  ASSERT_EQ(Save(4, "TWICE"), 0);
  EXPECT_EQ(ReadText("TWICE.OVS"), first);
  EXPECT_EQ(TeamFiles(Dir()), std::vector<std::string>{"TWICE.OVS"});
}

// Team files come from DOS: a name differing only in case is the same file.
TEST_F(Saving, ReplacesAFileWhoseNameDiffersInCase) {
  WriteText("aussie.OVS", "old contents");
  fs::create_directory("Sub");
  WriteText("Sub/x.ovs", "old contents");
  ASSERT_EQ(Save(1, "AUSSIE"), 0);
  ASSERT_EQ(Save(1, "Sub/X"), 0);
  EXPECT_EQ(TeamFiles(Dir()), (std::vector<std::string>{"Sub", "aussie.OVS"}));
  EXPECT_EQ(Entries(Dir() + "/Sub"), std::vector<std::string>{"x.ovs"});
  EXPECT_EQ(ReadText("aussie.OVS").substr(0, 19), "File_Summary V4.20:");
  EXPECT_EQ(ReadText("Sub/x.ovs"), ReadText("aussie.OVS"));
}

TEST_F(Saving, FileBehindALinkIsReplacedWhereItLies) {
  fs::create_directory("real");
  WriteText("real/target.ovs", "old contents");
  fs::create_symlink("real/target.ovs", "LINK.OVS");
  ASSERT_EQ(Save(1, "LINK"), 0);
  EXPECT_TRUE(fs::is_symlink("LINK.OVS"));
  EXPECT_EQ(ReadText("real/target.ovs").substr(0, 19), "File_Summary V4.20:");
  EXPECT_EQ(Entries(Dir() + "/real"), std::vector<std::string>{"target.ovs"});
}

TEST_F(Saving, FileThatCannotBeCreatedIsAnError) {
  EXPECT_EQ(Save(1, "nodir/x"), 1);
  // The message covers all of "Saving nodir/x.OVS...".
  EXPECT_TRUE(ScreenIs("save_dialog_error"));
  EXPECT_TRUE(TeamFiles(Dir()).empty());
  EXPECT_EQ(sc_.script().pending(), 0u);
}

TEST_F(Saving, ReadOnlyFileIsKept) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes any file";
  WriteText("KEEP.OVS", "old contents");
  chmod("KEEP.OVS", 0444);
  EXPECT_EQ(Save(1, "KEEP"), 1);
  EXPECT_EQ(ReadText("KEEP.OVS"), "old contents");
  EXPECT_EQ(TeamFiles(Dir()), std::vector<std::string>{"KEEP.OVS"});
}

// A full disk, a quota or a file size limit: the write fails half-way. The
// limit is set in a child so that it never reaches the test runner.
TEST_F(Saving, FailedWriteIsAnErrorAndKeepsTheOldFile) {
  WriteText("FULL.OVS", "old contents");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    int result = Save(1, "FULL");
    bool message = sc_.text(17, 5, 34) == "Error during save. Press a key" && sc_.fg(5, 17) == 4;
    _exit(result == 1 && message ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child saw no error message";
  EXPECT_EQ(ReadText("FULL.OVS"), "old contents");
  EXPECT_EQ(TeamFiles(Dir()), std::vector<std::string>{"FULL.OVS"});
}

// Only a regular file is replaced: a FIFO or a device under the name, or
// behind a link of that name, stays as it is and the save is an error.
TEST_F(Saving, OnlyARegularFileIsReplaced) {
  fs::create_directory("real");
  ASSERT_EQ(mkfifo("PIPE.OVS", 0644), 0);
  ASSERT_EQ(mkfifo("real/fifo", 0644), 0);
  fs::create_symlink("real/fifo", "TOPIPE.OVS");
  std::vector<std::string> stems = {"PIPE", "TOPIPE"};
  // A device node of its own (the null device's numbers), where the system
  // lets the test make one.
  if (mknod("real/dev", S_IFCHR | 0666, makedev(1, 3)) == 0) {
    fs::create_symlink("real/dev", "TODEV.OVS");
    stems.push_back("TODEV");
  }
  const std::vector<std::string> entries = Entries(Dir()), real = Entries(Dir() + "/real");
  for (const std::string& stem : stems) {
    EXPECT_EQ(Save(1, stem), 1) << stem;
    EXPECT_EQ(sc_.text(17, 5, 34), "Error during save. Press a key") << stem;
  }
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status("PIPE.OVS")));
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status("real/fifo")));
  EXPECT_TRUE(fs::is_symlink("TOPIPE.OVS"));
  if (stems.size() == 3) {
    EXPECT_TRUE(fs::is_character_file(fs::symlink_status("real/dev")));
  }
  EXPECT_EQ(Entries(Dir()), entries);
  EXPECT_EQ(Entries(Dir() + "/real"), real);
}

// A team whose file would not load back to the same team is not saved:
// the error is reported and an old file of that name is kept.
TEST_F(Saving, FileThatWouldNotReadBackIsAnError) {
  const std::vector<uint8_t> original = Game();
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a player's name holding a line feed", [&] { PatchName(18, "Two\nLines"); }},
      {"a player's name holding CR LF", [&] { PatchName(32, "Two\r\nLines"); }},
      {"the team name holding a line feed",
       [&] {
         PlayerAndTitles r = ReadPlayerAndTitles(17);
         std::strcpy(r.titles[2].name, "Amber\nland");
         PutPlayer(17, r.player, r.titles);
       }},
  };
  for (const Case& c : cases) {
    SetGame(original);
    c.make();
    WriteText("KEEP.OVS", "old contents");
    EXPECT_EQ(Save(2, "KEEP"), 1) << c.what;
    EXPECT_EQ(sc_.text(17, 5, 34), "Error during save. Press a key") << c.what;
    EXPECT_EQ(ReadText("KEEP.OVS"), "old contents") << c.what;
    EXPECT_EQ(TeamFiles(Dir()), std::vector<std::string>{"KEEP.OVS"}) << c.what;
  }
}

// An editor killed while it writes a team file (here by a file size limit
// whose signal is not caught) leaves the old file and nothing beside it.
TEST_F(Saving, KilledSaveLeavesNothingBehind) {
  int probe = open(".", O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "the file system has no anonymous files";
  close(probe);
  WriteText("KILL.OVS", "old contents");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit none{0, 0}, limit{1000, 1000};
    setrlimit(RLIMIT_CORE, &none);
    signal(SIGXFSZ, SIG_DFL);
    setrlimit(RLIMIT_FSIZE, &limit);
    Save(1, "KILL");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not killed";
  EXPECT_EQ(ReadText("KILL.OVS"), "old contents");
  EXPECT_EQ(TeamFiles(Dir()), std::vector<std::string>{"KILL.OVS"});
}

TEST_F(Saving, NothingInTheGameChangesAndTheRecordHoldsTheLastOfTheTeam) {
  const auto before = Game();
  ASSERT_EQ(Save(7, "SEVEN"), 0);
  EXPECT_EQ(Game(), before);
  const PlayerRecord last = ReadPlayer(PlayerNumber(7, kSlots));
  EXPECT_EQ(std::memcmp(&last, &session_.record, sizeof last), 0);
}

}  // namespace

namespace {

// Without the dialog: the same bytes, the team taken from the game file,
// and the path used as given.
TEST_F(Saving, WithoutTheDialogTheSameFile) {
  ASSERT_EQ(Save(3, "DIALOG"), 0);
  fs::create_directory("sub");
  ASSERT_TRUE(SaveTeamFile(3, "sub/core.ovs"));
  EXPECT_EQ(ReadText("sub/core.ovs"), ReadText("DIALOG.OVS"));
  EXPECT_FALSE(SaveTeamFile(3, "nodir/x.OVS"));
}

}  // namespace
