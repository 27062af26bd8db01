// What keeps the game file safe from everything else that touches it: a
// second editor, other programs changing or replacing it, an entry named
// like the safety copy that is no copy, a copy cut short, and names that
// are no regular file at all.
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
#include "support/disk_failure.h"
#include "support/gamedir.h"

namespace {

namespace fs = std::filesystem;

constexpr long kTable = 1000;

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size()));
  std::fclose(f);
}

// Rewrites bytes of the file in place, as another program would.
void Patch(const std::string& path, long at, uint8_t byte) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, at, SEEK_SET);
  std::fputc(byte, f);
  std::fclose(f);
}

// Each write operation: `read` takes what it writes from the game file, as
// the screens do, and gives back the write.
struct WriteOp {
  const char* name;
  std::function<std::function<void()>()> read;
};
std::vector<WriteOp> WriteOps() {
  auto team_write = [](int t, bool whole) {
    std::shared_ptr<TeamBlock> b = GetTeam(t);
    MemSwapPlayers(1, 2, *b);
    return std::function<void()>([=] { whole ? PutWholeTeam(t, *b) : PutTeam(t, *b); });
  };
  return {
      {"PutPlayer", [] { GetPlayer(1); Player.byte3 = 100; return std::function<void()>([] { PutPlayer(1); }); }},
      {"PutTeam", [=] { return team_write(1, false); }},
      {"PutWholeTeam", [=] { return team_write(2, true); }},
  };
}

// ---- another program changes the game file --------------------------------------

struct Change {
  const char* what;
  std::function<void(GameDir&)> make;
};

const Change kChanges[] = {
    {"another player rewritten in place", [](GameDir& g) { Patch(g.game(), kTable + 60 * 42 + 22, '#'); }},
    {"a team name rewritten in place", [](GameDir& g) { Patch(g.game(), kTable - 406, '#'); }},
    {"the safety copy copied back over it",
     [](GameDir& g) {
       ASSERT_TRUE(fs::exists(g.dir() + "/ovalstr.bak"));
       fs::copy_file(g.dir() + "/ovalstr.bak", g.game(), fs::copy_options::overwrite_existing);
     }},
    {"another file moved onto its name, even one alike",
     [](GameDir& g) {
       WriteBytes(g.dir() + "/other", g.bytes());
       fs::rename(g.dir() + "/other", g.game());
     }},
};

// Each write after a change the editor has not read is refused with the
// write-phase report and the reason, and the file stays as the other
// program left it.
TEST(ExternalChanges, AreNeverOverwritten) {
  for (const Change& c : kChanges) {
    for (const WriteOp& op : WriteOps()) {
      SCOPED_TRACE(std::string(c.what) + ", then " + op.name);
      GameDir g(SmallSpec());
      GetPlayer(1);
      Player.byte3 = 151;
      PutPlayer(1);  // the safety copy now holds the file before this change
      std::function<void()> write = op.read();
      c.make(g);
      const std::vector<uint8_t> changed = g.bytes();
      std::optional<DiskError> e = Raised(write);
      ASSERT_TRUE(e.has_value());
      EXPECT_EQ(e->phase, DiskPhase::Write);
      EXPECT_EQ(e->reason, kChangedElsewhere);
      EXPECT_EQ(g.bytes(), changed);
      const std::string report = DiskReport(*e);
      EXPECT_EQ(report, std::string(DiskReport(DiskPhase::Write)) + kChangedElsewhere + "\n");
    }
  }
}

// A change the editor has read since is no reason to refuse: it is what
// the user saw and built on.
TEST(ExternalChanges, OnceReadAreWrittenOver) {
  GameDir g(SmallSpec());
  GetPlayer(1);
  Patch(g.game(), kTable + 60 * 42 + 22, '#');
  Patch(g.game(), kTable + 22, '#');
  GetPlayer(1);
  EXPECT_EQ(Player.name[0], '#');
  Player.byte3 = 151;
  EXPECT_EQ(Failure([] { PutPlayer(1); }), std::nullopt);
  std::vector<uint8_t> now = g.bytes();
  EXPECT_EQ(now[kTable + 2], 151);
  EXPECT_EQ(now[kTable + 60 * 42 + 22], '#');
}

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
    {"a link to a device", [](const GameDir&) { fs::create_symlink("/dev/null", "OVALSTR.BAK"); },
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
  GetPlayer(1);
  Player.byte3 = 151;
  EXPECT_EQ(Failure([] { PutPlayer(1); }), std::nullopt);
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
  GetPlayer(1);
  auto copy_under_limit = [] {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    PutPlayer(1);
    _exit(0);
  };
  EXPECT_EXIT(copy_under_limit(),
      testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(Listing(g.dir()), std::vector<std::string>{"ovalstr.exe"});
  EXPECT_EQ(g.bytes(), g.original());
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
          std::optional<DiskPhase> read = Failure([] { GetPlayer(1); });
          std::optional<DiskPhase> write = Failure([] { PutPlayer(1); });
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

// The file locked is the file worked on: one moved onto its name before
// the search is not guarded by the lock, so the search refuses it.
TEST(GameLock, AFileMovedInAfterTheLockIsNotSearched) {
  GameDir g(SmallSpec());
  std::string message;
  ASSERT_TRUE(LockGame(message));
  WriteBytes("other", g.original());
  fs::rename("other", g.game());
  std::optional<DiskError> e = Raised([] { GetPlayer(1); });
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->phase, DiskPhase::Read);
  EXPECT_EQ(e->reason, kChangedElsewhere);
}

}  // namespace
