// The built program killed at the Nth call of each kind that changes a
// file (strace's fault injection sends SIGKILL right at that call): after
// the next run, whatever command it is, the game file holds the old bytes
// or the new ones, whole.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "gamedata/history.h"
#include "gamedata/locator.h"
#include "support/gamedir.h"
#include "support/seams.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  bool killed = false;
  int status = -1;
  std::string err;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ovsedit with `args` in `dir`, under strace when `inject` is given
// ("SYSCALL:when=N" for a kill at that call).
Result Ovs(const std::string& dir, std::vector<std::string> args, const std::string& inject = "") {
  const std::string err = dir + "/.err";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, 0), dup2(null, 1), dup2(e, 2);
    std::vector<std::string> all;
    if (!inject.empty()) {
      // The leak checker cannot work under a tracer.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      all = {"strace", "-f", "-o", "/dev/null", "-e", "inject=" + inject + ":signal=KILL"};
    }
    all.push_back(OVSEDIT_BIN);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  Result r;
  int st = 0;
  if (waitpid(pid, &st, 0) == pid) {
    r.killed = WIFSIGNALED(st) || (WIFEXITED(st) && WEXITSTATUS(st) == 128 + SIGKILL);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  r.err = ReadText(err);
  return r;
}

bool StraceWorks() {
  static const bool works = [] {
    std::string dir = MakeEmptyDir("strace-probe");
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 1), dup2(null, 2);
      execlp("strace", "strace", "-f", "-o", "/dev/null", "-e", "inject=write:signal=KILL:when=1", "sh",
             "-c", "echo x", static_cast<char*>(nullptr));
      _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    fs::remove_all(dir);
    return WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
  }();
  return works;
}

// The calls by which the program changes files.
const char* const kCalls[] = {"write", "pwrite64", "fsync", "linkat", "rename", "unlink"};

// How many changes the history of the game in `dir` holds, read as the
// next run reads it; -1 when it cannot be used.
int Recorded(const std::string& dir) {
  UseGamePath(dir);
  History h = ReadHistory();
  UseGamePath("");
  ResetLocator();
  return h.unusable.empty() && h.problems.empty() ? int(h.records.size()) : -1;
}

// `prepare` makes the state the command starts from, again before each
// kill.
void WholeAfterEveryKill(const std::vector<std::string>& command,
                         const std::function<void(const std::string&)>& prepare) {
  if (OVS_UNDER_WINE) GTEST_SKIP() << "strace follows no Windows program";
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot inject faults here";
  ScopedDir d(MakeGameDir("kill"));
  const std::string game = d.path + "/ovalstr.exe";
  prepare(d.path);
  const std::vector<uint8_t> old_bytes = ReadFileBytes(game);
  const int old_records = Recorded(d.path);
  auto fresh = [&] {
    for (const char* name : {"ovalstr.bak", "ovalstr.jnl", "ovalstr.hst"}) fs::remove(d.path + "/" + name);
    WriteGame(game, GameSpec{});
    prepare(d.path);
    ASSERT_EQ(ReadFileBytes(game), old_bytes);
  };
  Result clean = Ovs(d.path, command);
  ASSERT_EQ(clean.status, 0) << clean.err;
  const std::vector<uint8_t> new_bytes = ReadFileBytes(game);
  ASSERT_NE(new_bytes, old_bytes);
  int kills = 0;
  for (const char* call : kCalls) {
    for (int n = 1; n < 200; ++n) {
      SCOPED_TRACE(std::string("killed at ") + call + " number " + std::to_string(n));
      fresh();
      Result r = Ovs(d.path, command, std::string(call) + ":when=" + std::to_string(n));
      if (!r.killed) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFileBytes(game), new_bytes);
        break;
      }
      ++kills;
      // Any command's start puts the file right; export only reads.
      Result next = Ovs(d.path, {"export", "--game", "ovalstr.exe"});
      EXPECT_EQ(next.status, 0) << next.err;
      const std::vector<uint8_t> now = ReadFileBytes(game);
      EXPECT_TRUE(now == old_bytes || now == new_bytes) << "a mixture; the next run said: " << next.err;
      EXPECT_FALSE(fs::exists(d.path + "/ovalstr.jnl"));
      // The history has the change exactly when the game file has it.
      EXPECT_EQ(Recorded(d.path), old_records + (now == new_bytes ? 1 : 0));
    }
  }
  EXPECT_GT(kills, 10);
}

// Every player of every team and a team name changed by one import.
TEST(KillE2e, AnImportOfAllTeamsIsWholeOrAbsent) {
  WholeAfterEveryKill({"import", "all.csv"}, [](const std::string& dir) {
    std::ofstream csv(dir + "/all.csv", std::ios::binary);
    csv << "player,batting_average,team_name\r\n";
    for (int n = 1; n <= 128; ++n)
      csv << n << ",12.3," << (n <= 16 ? "Kew" : "") << "\r\n";
  });
}

// The import again, taken back by an undo that is killed.
TEST(KillE2e, AnUndoIsWholeOrAbsent) {
  WholeAfterEveryKill({"undo"}, [](const std::string& dir) {
    std::ofstream(dir + "/one.csv", std::ios::binary) << "player,batting_average\r\n7,12.3\r\n";
    ASSERT_EQ(Ovs(dir, {"import", "one.csv"}).status, 0);
  });
}

TEST(KillE2e, ALoadedTeamIsWholeOrAbsent) {
  WholeAfterEveryKill({"load-team", "5", "T3.OVS"}, [](const std::string& dir) {
    ASSERT_EQ(Ovs(dir, {"save-team", "3", "T3.OVS"}).status, 0);
  });
}

}  // namespace
