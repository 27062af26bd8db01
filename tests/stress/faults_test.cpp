// Faults of the disk while the editor runs: each is met with its report or
// its dialog message, and nothing the user had is lost.
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/script_backend.h"
#include "gamedata/diskerror.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "shell/shell.h"
#include "support/disk_failure.h"
#include "support/console_fixture.h"
#include "support/gamedir.h"
#include "screens/screens.h"
#include "teamfile/teamfile.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr int32_t kTable = 1000;  // SmallSpec()'s

std::string Phase(std::optional<DiskPhase> p) {
  if (!p) return "no disk error";
  return *p == DiskPhase::Read ? "read-phase error" : "write-phase error";
}

// An empty string when `got` is `want`, else both named.
std::string Expect(const char* what, std::optional<DiskPhase> got, std::optional<DiskPhase> want) {
  return got == want ? std::string() : std::string(what) + ": " + Phase(got) + ", wanted " + Phase(want) + "\n";
}

// Runs the body in a child process, so that what it changes in the process
// (its user, its limits) ends with it. The body returns what went wrong;
// the child's exit status carries it back, its text shows on failure.
void InChild(const std::function<std::string()>& body) {
  EXPECT_EXIT(
      {
        std::string fault = body();
        if (!fault.empty()) std::fprintf(stderr, "%s", fault.c_str());
        _exit(fault.empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Root may write anywhere, so permission faults are tried as an ordinary
// user who owns the test directory.
void AsUser(const std::string& dir, const std::function<std::string()>& body) {
  InChild([&] {
    if (geteuid() == 0 && (chown(dir.c_str(), kNobody, kNobody) != 0 ||
                           setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
                           setuid(kNobody) != 0))
      return std::string("cannot give up root\n");
    return body();
  });
}

struct DialogRun {
  int result;
  std::string message;  // what the message line shows from column 5
};

// A save or load dialog with a typed name, Return, and a key for its
// closing message.
DialogRun Dialog(int (*dialog)(Session&), Session& s, const std::string& stem, int message_row) {
  ScriptConsole console;
  console.script().keys(stem + "\r ");
  int result = dialog(s);
  return {result, console.text(message_row, 5, 34)};
}

std::string SaveMessage(const DialogRun& r) { return r.message.substr(0, 30); }

// The team file names in the directory, temporary ones included.
std::vector<std::string> TeamFiles(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    if (n.find(".OVS") != std::string::npos) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Team t read as the browser leaves it, so a dialog finds the titles filled.
Session Browse(int t) {
  ScriptConsole console;
  Session s;
  s.team = t;
  ReadTeamInto(s, t);
  return s;
}

}  // namespace

// The game file loses its write permission after the editor has found it:
// a player's write ends with the write-phase report and a team block's with
// the read-phase report, as designed, and the file keeps every byte.
TEST(GameFileFaults, MadeReadOnlyWhileRunning) {
  GameDir g(SmallSpec());
  ASSERT_EQ(chmod(g.dir().c_str(), 0777), 0);
  AsUser(g.dir(), [&] {
    ScriptConsole console;
    std::string fault;
    TeamBlock block = ReadTeam(1);
    PlayerAndTitles p = ReadPlayerAndTitles(1);
    if (chmod(g.game().c_str(), 0444) != 0 && geteuid() != kNobody) return std::string("chmod\n");
    p.player.bat_skill = 48;
    fault += Expect("PutPlayer", Failure([&] { PutPlayer(1, p.player, p.titles); }), DiskPhase::Write);
    SwapPlayersInBlock(1, 2, block);
    fault += Expect("PutTeam", Failure([&] { PutTeam(1, block); }), DiskPhase::Read);
    fault += Expect("ReadPlayerAndTitles", Failure([] { ReadPlayerAndTitles(2); }), std::nullopt);
    if (g.bytes() != g.original()) fault += "the game file changed\n";
    return fault;
  });
}

// No safety copy can be made beside the game file (its directory turned
// read-only): the first write is refused as a write failure before any
// byte of the game changes.
TEST(GameFileFaults, NoRoomForTheSafetyCopy) {
  GameDir g(SmallSpec());
  ASSERT_EQ(chmod(g.dir().c_str(), 0777), 0);
  ASSERT_EQ(chown(g.game().c_str(), geteuid() == 0 ? kNobody : geteuid(), gid_t(-1)), 0);
  AsUser(g.dir(), [&] {
    ScriptConsole console;
    TeamBlock block = ReadTeam(1);
    PlayerAndTitles p = ReadPlayerAndTitles(1);
    if (chmod(g.dir().c_str(), 0555) != 0) return std::string("chmod\n");
    std::string fault = Expect("PutPlayer", Failure([&] { PutPlayer(1, p.player, p.titles); }), DiskPhase::Write);
    SwapPlayersInBlock(1, 2, block);
    fault += Expect("PutTeam", Failure([&] { PutTeam(1, block); }), DiskPhase::Write);
    chmod(g.dir().c_str(), 0777);
    if (g.bytes() != g.original()) fault += "the game file changed\n";
    if (fs::exists(g.dir() + "/ovalstr.bak")) fault += "a safety copy appeared\n";
    return fault;
  });
}

// The disk refuses the writes themselves (a file size limit below the
// names and the table, the safety copy already made): the failure is
// reported as a write failure, not passed over.
TEST(GameFileFaults, WritesRefusedByTheDisk) {
  GameDir g(SmallSpec());
  fs::copy_file(g.game(), g.dir() + "/ovalstr.bak");
  InChild([&] {
    ScriptConsole console;
    TeamBlock block = ReadTeam(1);
    PlayerAndTitles p = ReadPlayerAndTitles(1);
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{kTable - 406, kTable - 406};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return std::string("setrlimit\n");
    p.player.bat_skill = 48;
    std::string fault = Expect("PutPlayer", Failure([&] { PutPlayer(1, p.player, p.titles); }), DiskPhase::Write);
    SwapPlayersInBlock(1, 2, block);
    fault += Expect("PutTeam", Failure([&] { PutTeam(1, block); }), DiskPhase::Write);
    if (g.bytes() != g.original()) fault += "the game file changed\n";
    return fault;
  });
}

// Through the program: Return on a player writes the moved team block back
// first, which fails with the read-phase report; nothing is written.
TEST(GameFileFaults, ReadOnlyGameStopsTheProgramAtItsFirstWrite) {
  GameDir g(SmallSpec());
  ASSERT_EQ(chmod(g.dir().c_str(), 0777), 0);
  ASSERT_EQ(chmod(g.game().c_str(), 0444), 0);
  AsUser(g.dir(), [&] {
    ScriptConsole console;
    // A key for the title screen, a move of the first player down, then
    // Return on it.
    console.script().keys("  ");
    console.script().ext(80);
    console.script().key(13);
    std::string fault = Expect("RunProgram", Failure([] { RunProgram(); }), DiskPhase::Read);
    if (g.bytes() != g.original()) fault += "the game file changed\n";
    return fault;
  });
}

// Removed while the editor runs: reads give the read-phase report, the
// player write its write-phase report, and no new game file appears.
TEST(GameFileFaults, RemovedWhileRunning) {
  GameDir g(SmallSpec());
  ScriptConsole console;
  TeamBlock block = ReadTeam(1);
  PlayerAndTitles p = ReadPlayerAndTitles(1);
  ASSERT_TRUE(fs::remove(g.game()));
  EXPECT_EQ(Failure([] { ReadPlayerAndTitles(1); }), DiskPhase::Read);
  EXPECT_EQ(Failure([] { ReadTeamAndTitles(2); }), DiskPhase::Read);
  EXPECT_EQ(Failure([&] { PutTeam(1, block); }), DiskPhase::Read);
  EXPECT_EQ(Failure([&] { PutPlayer(1, p.player, p.titles); }), DiskPhase::Write);
  EXPECT_FALSE(fs::exists(g.game()));
}

// Cut short below the player table after the table was found: reading
// the lost players is a read failure, and writing them must not grow the
// file again with a hole where the game's data was.
TEST(GameFileFaults, TruncatedBelowThePlayerTable) {
  GameDir g(SmallSpec());
  ScriptConsole console;
  TeamBlock block = ReadTeam(8);
  PlayerAndTitles p = ReadPlayerAndTitles(kPlayers);
  const uintmax_t cut = kTable + 1000;
  fs::resize_file(g.game(), cut);
  std::vector<uint8_t> cut_bytes = g.bytes();
  EXPECT_EQ(Failure([] { ReadPlayerAndTitles(kPlayers); }), DiskPhase::Read);
  EXPECT_EQ(Failure([] { ReadTeamAndTitles(8); }), DiskPhase::Read);
  EXPECT_EQ(Failure([&] { PutTeam(8, block); }), DiskPhase::Read);
  EXPECT_EQ(Failure([&] { PutPlayer(kPlayers, p.player, p.titles); }), DiskPhase::Write);
  EXPECT_EQ(fs::file_size(g.game()), cut);
  EXPECT_TRUE(g.bytes() == cut_bytes) << "the cut game file was written";
}

// The directory turns read-only: a new team file cannot be made, and an
// old one of the same name stays as it was.
TEST(TeamFileFaults, SaveIntoAReadOnlyDirectory) {
  GameDir g(SmallSpec());
  ASSERT_EQ(chmod(g.dir().c_str(), 0777), 0);
  AsUser(g.dir(), [&] {
    std::string fault;
    Session s = Browse(2);
    if (Dialog(SaveTeam, s, "OLD", 17).result != 0) return std::string("first save failed\n");
    std::vector<uint8_t> old = ReadFileBytes("OLD.OVS");
    if (chmod(g.dir().c_str(), 0555) != 0) return std::string("chmod\n");
    s = Browse(3);
    for (const char* stem : {"NEW", "OLD"}) {
      DialogRun r = Dialog(SaveTeam, s, stem, 17);
      if (r.result != 1 || SaveMessage(r) != "Error during save. Press a key")
        fault += std::string("save ") + stem + ": " + std::to_string(r.result) + " \"" + r.message + "\"\n";
    }
    chmod(g.dir().c_str(), 0777);
    if (TeamFiles(g.dir()) != std::vector<std::string>{"OLD.OVS"}) fault += "files other than OLD.OVS\n";
    if (ReadFileBytes("OLD.OVS") != old) fault += "OLD.OVS changed\n";
    if (g.bytes() != g.original()) fault += "the game file changed\n";
    return fault;
  });
}

// A team file the user made read-only is not replaced behind its back.
TEST(TeamFileFaults, SaveOverAReadOnlyTeamFile) {
  GameDir g(SmallSpec());
  ASSERT_EQ(chmod(g.dir().c_str(), 0777), 0);
  AsUser(g.dir(), [&] {
    Session s = Browse(2);
    if (Dialog(SaveTeam, s, "KEEP", 17).result != 0) return std::string("first save failed\n");
    std::vector<uint8_t> old = ReadFileBytes("KEEP.OVS");
    if (chmod("KEEP.OVS", 0444) != 0) return std::string("chmod\n");
    s = Browse(3);
    DialogRun r = Dialog(SaveTeam, s, "KEEP", 17);
    std::string fault;
    if (r.result != 1 || SaveMessage(r) != "Error during save. Press a key")
      fault += "save: " + std::to_string(r.result) + " \"" + r.message + "\"\n";
    if (TeamFiles(g.dir()) != std::vector<std::string>{"KEEP.OVS"}) fault += "files other than KEEP.OVS\n";
    if (ReadFileBytes("KEEP.OVS") != old) fault += "KEEP.OVS changed\n";
    return fault;
  });
}

// The game file fails while the players are being read for the save: the
// read-phase report ends the program, and the old team file of that name
// is still whole, with no part-written file beside it.
TEST(TeamFileFaults, SaveBrokenOffByTheGameFile) {
  GameDir g(SmallSpec());
  Session s = Browse(8);
  ASSERT_EQ(Dialog(SaveTeam, s, "OLD", 17).result, 0);
  std::vector<uint8_t> old = ReadFileBytes("OLD.OVS");
  fs::resize_file(g.game(), kTable + 7 * kTeamBlockSize + 5 * kRecordSize);
  EXPECT_EQ(Failure([&] { Dialog(SaveTeam, s, "OLD", 17); }), DiskPhase::Read);
  EXPECT_EQ(TeamFiles(g.dir()), std::vector<std::string>{"OLD.OVS"});
  EXPECT_TRUE(ReadFileBytes("OLD.OVS") == old);
}

// A directory stands where the team file would go: the save fails and
// leaves it, and no part-written file, behind.
TEST(TeamFileFaults, SaveOntoADirectory) {
  GameDir g(SmallSpec());
  fs::create_directory("DIR.OVS");
  Session s = Browse(2);
  DialogRun r = Dialog(SaveTeam, s, "DIR", 17);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(SaveMessage(r), "Error during save. Press a key");
  EXPECT_TRUE(fs::is_directory("DIR.OVS"));
  EXPECT_EQ(TeamFiles(g.dir()), std::vector<std::string>{"DIR.OVS"});
}

// A file size limit cuts the save short: the error is reported and the old
// team file of that name survives whole; no part-written file remains.
TEST(TeamFileFaults, SaveCutShortByAFileSizeLimit) {
  GameDir g(SmallSpec());
  InChild([&] {
    std::string fault;
    Session s = Browse(2);
    if (Dialog(SaveTeam, s, "OLD", 17).result != 0) return std::string("first save failed\n");
    std::vector<uint8_t> old = ReadFileBytes("OLD.OVS");
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return std::string("setrlimit\n");
    s = Browse(3);
    for (const char* stem : {"OLD", "NEW"}) {
      DialogRun r = Dialog(SaveTeam, s, stem, 17);
      if (r.result != 1 || SaveMessage(r) != "Error during save. Press a key")
        fault += std::string("save ") + stem + ": " + std::to_string(r.result) + " \"" + r.message + "\"\n";
    }
    if (TeamFiles(g.dir()) != std::vector<std::string>{"OLD.OVS"}) fault += "files other than OLD.OVS\n";
    if (ReadFileBytes("OLD.OVS") != old) fault += "OLD.OVS changed\n";
    return fault;
  });
}

// Names that lead to no readable file: a link to a file that is gone, a
// directory, a file without read permission. Each gives the load error
// and leaves the game file as it was.
TEST(TeamFileFaults, LoadOfAFileThatIsNotThere) {
  GameDir g(SmallSpec());
  ASSERT_EQ(chmod(g.dir().c_str(), 0777), 0);
  Session s = Browse(2);
  ASSERT_EQ(Dialog(SaveTeam, s, "SAVED", 17).result, 0);
  fs::create_symlink("GONE.OVS", "LINK.OVS");
  fs::create_directory("DIR.OVS");
  fs::copy_file("SAVED.OVS", "LOCKED.OVS");
  fs::permissions("LOCKED.OVS", fs::perms::none);
  AsUser(g.dir(), [&] {
    std::string fault;
    for (const char* stem : {"LINK", "DIR", "LOCKED", "NOSUCH"}) {
      Session s = Browse(5);
      DialogRun r = Dialog(LoadTeam, s, stem, 17);
      const std::string want =
          std::string(stem) == "NOSUCH" ? "File not found. Press a key   " : "Error during load. Press a key";
      if (r.result != 1 || r.message != want)
        fault += std::string("load ") + stem + ": " + std::to_string(r.result) + " \"" + r.message + "\"\n";
    }
    if (g.bytes() != g.original()) fault += "the game file changed\n";
    return fault;
  });
}
