// What keeps the game file safe from what only Unix has: a second editor
// in another process, an entry named like the safety copy that is no copy
// (links, FIFOs), a copy cut short by a signal, and names that are no
// regular file at all.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "gamedata/storage.h"
#include "gamedata/write_ops.h"
#include "platform/platform.h"
#include "support/disk_failure.h"
#include "support/gamedir.h"
#include "support/seams.h"

namespace {

namespace fs = std::filesystem;

// ---- the safety copy ------------------------------------------------------------

struct Entry {
  const char* what;
  std::function<void(const GameDir&)> make;
  const char* why;  // in the reason line
};

const Entry kUntrusted[] = {
    {"a link to nothing", [](const GameDir&) { fs::create_symlink("gone", "ovalstr.bak"); },
     "a link to nothing"},
    {"an empty file", [](const GameDir&) { WriteBytes("ovalstr.bak", {}); }, "size differs"},
    {"a shorter file", [](const GameDir& g) {
       std::vector<uint8_t> b = g.original();
       b.pop_back();
       WriteBytes("ovalstr.bak", b);
     }, "size differs"},
    {"a FIFO", [](const GameDir&) { ASSERT_EQ(mkfifo("ovalstr.bak", 0600), 0); }, "not an ordinary file"},
    {"a link to a device", [](const GameDir&) { fs::create_symlink("/dev/null", "ovalstr.bak"); },
     "not an ordinary file"},
    {"a link to the game file", [](const GameDir&) { fs::create_symlink("ovalstr.exe", "ovalstr.bak"); },
     "the game file itself"},
    {"a hard link to the game file", [](const GameDir&) { fs::create_hard_link("ovalstr.exe", "ovalstr.bak"); },
     "the game file itself"},
    {"a directory", [](const GameDir&) { fs::create_directory("ovalstr.bak"); }, "a directory"},
};

TEST(SafetyCopyTrust, AnEntryThatIsNoCopyStopsEveryWrite) {
  for (const Entry& c : kUntrusted) {
    for (const WriteOp& op : WriteOps()) {
      SCOPED_TRACE(std::string(c.what) + ", " + op.name);
      GameDir g(SmallSpec());
      c.make(g);
      const std::vector<std::string> listing = Listing(g.dir());
      std::optional<DiskError> e = Raised(op.read());
      ASSERT_TRUE(e.has_value());
      EXPECT_EQ(e->phase, DiskPhase::Write);
      EXPECT_NE(e->reason.find("not trusted"), std::string::npos) << e->reason;
      EXPECT_NE(e->reason.find(c.why), std::string::npos) << e->reason;
      EXPECT_NE(e->reason.find("): move it away."), std::string::npos) << e->reason;
      EXPECT_EQ(e->reason.find('\n'), std::string::npos) << "one line";
      EXPECT_EQ(g.bytes(), g.original());
      EXPECT_EQ(Listing(g.dir()), listing);
    }
  }
}

// A link to a real copy elsewhere counts, as the copy it names.
TEST(SafetyCopyTrust, ALinkToAWholeCopyCounts) {
  GameDir g(SmallSpec());
  fs::create_directory("keep");
  WriteBytes("keep/copy", g.original());
  fs::create_symlink("keep/copy", "ovalstr.bak");
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 151;
  EXPECT_EQ(Failure([&] { PutPlayer(1, r.player, r.titles); }), std::nullopt);
  EXPECT_EQ(ReadFileBytes("keep/copy"), g.original());
  EXPECT_EQ(g.bytes()[kTable + 2], 151);
}

// A copy cut short by the death of the process (here: the file size limit,
// whose signal ends it as abruptly as kill -9) leaves no file behind, under
// the copy's name or any other, and the game file as it was.
TEST(SafetyCopyTrust, AKilledCopyLeavesNothing) {
  GameDir g;  // a game file of the real size, far above the limit
  int probe = open(g.dir().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system keeps no anonymous files";
  close(probe);
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  auto copy_under_limit = [&] {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    PutPlayer(1, r.player, r.titles);
    _exit(0);
  };
  EXPECT_EXIT(copy_under_limit(),
      testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(Listing(g.dir()), std::vector<std::string>{"ovalstr.exe"});
  EXPECT_EQ(g.bytes(), g.original());
}

// Reached through a link in another folder, the game keeps its copy and
// its journal beside the file itself: a later run from the real folder
// finds both, and undoes a change cut short through the link.
TEST(LinkedGame, CopyAndJournalLieBesideTheFileItself) {
  GameDir g(SmallSpec());
  fs::create_directory("elsewhere");
  fs::create_symlink(g.game(), "elsewhere/ovalstr.exe");
  UseGamePath("elsewhere/ovalstr.exe");
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 151;
  PutPlayer(1, r.player, r.titles);
  EXPECT_EQ(Listing(g.dir() + "/elsewhere"), std::vector<std::string>{"ovalstr.exe"});
  EXPECT_EQ(ReadFileBytes("ovalstr.bak"), g.original());
  const std::vector<uint8_t> before = g.bytes();
  ResetLocator();
  r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 152;
  int steps = 0;
  plat::SetStepHook([&](plat::Step s) {
    return ++steps > 5 && s == plat::Step::Write ? plat::StepFault::Kill : plat::StepFault::None;
  });
  EXPECT_THROW(PutPlayer(1, r.player, r.titles), plat::Killed);
  plat::SetStepHook({});
  EXPECT_TRUE(fs::exists("ovalstr.jnl"));
  UseGamePath("");
  std::vector<std::string> notices;
  SetNotice([&](const std::string& line) { notices.push_back(line); });
  r = ReadPlayerAndTitles(1);
  SetNotice({});
  EXPECT_EQ(notices.size(), 1u);
  EXPECT_EQ(g.bytes(), before);
  r.player.bat_skill = 153;
  EXPECT_EQ(Failure([&] { PutPlayer(1, r.player, r.titles); }), std::nullopt);
  EXPECT_EQ(ReadFileBytes("ovalstr.bak"), g.original());
}

// ---- names that are no regular file -----------------------------------------------

// A FIFO would wait for a writer for ever and a device could be read
// without end: each is refused at once with the read-phase report. The
// child ends by the alarm if anything waits.
TEST(NotAFile, RefusedAtOnceAsTheGameFile) {
  const std::pair<const char*, std::function<void()>> kinds[] = {
      {"a FIFO", [] { ASSERT_EQ(mkfifo("ovalstr.exe", 0600), 0); }},
      {"a link to an endless device", [] { fs::create_symlink("/dev/zero", "ovalstr.exe"); }},
      {"a link to an empty device", [] { fs::create_symlink("/dev/null", "ovalstr.exe"); }},
  };
  for (const auto& [what, make] : kinds) {
    SCOPED_TRACE(what);
    GameDir g(SmallSpec());
    fs::remove(g.game());
    make();
    EXPECT_EXIT(
        {
          alarm(10);
          std::string message;
          bool lock_ok = LockGame(message);
          std::optional<DiskPhase> read = Failure([] { ReadPlayerAndTitles(1); });
          std::optional<DiskPhase> write = Failure([] { PutPlayer(1, PlayerRecord{}, TeamTitles{}); });
          _exit(lock_ok && read == DiskPhase::Read && write == DiskPhase::Write ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  }
}

// ---- one editor per game file -----------------------------------------------------

// A child process holds the lock, as another editor would; this one is
// refused through the file's own name and through a link to it, and gets
// it once the other has gone, however it ended.
TEST(GameLock, OneEditorPerGameFile) {
  GameDir g(SmallSpec());
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    std::string message;
    char c = LockGame(message) ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');

  std::string message;
  EXPECT_FALSE(LockGame(message));
  EXPECT_EQ(message, "ovsedit: ovalstr.exe is open in another ovsedit (process " +
                         std::to_string(other) + ").");

  fs::create_directory("elsewhere");
  fs::create_symlink(g.game(), "elsewhere/ovalstr.exe");
  UseGamePath("elsewhere");
  EXPECT_FALSE(LockGame(message));
  EXPECT_NE(message.find("is open in another ovsedit"), std::string::npos);

  kill(other, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(LockGame(message)) << message;
  EXPECT_EQ(message, "");
  UseGamePath("");
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace
