// The built program killed at the Nth call of each kind that changes a
// file (strace's fault injection sends SIGKILL right at that call): after
// the next run, whatever command it is, the game file holds the old bytes
// or the new ones, whole.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "gamedata/history.h"
#include "gamedata/locator.h"
#include "gamedata/records.h"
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

// ovsedit with `args` in `dir` started, its standard error into `err`,
// under strace with `trace` (such as "-e", "inject=...") when given; its
// standard output into `out` ("/dev/null" unless named).
pid_t OvsStart(const std::string& dir, std::vector<std::string> args, const std::vector<std::string>& trace,
               const std::string& err, const std::string& out = "/dev/null") {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, 0), dup2(o, 1), dup2(e, 2);
    std::vector<std::string> all;
    if (!trace.empty()) {
      // The leak checker cannot work under a tracer.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      all = {"strace", "-f", "-o", "/dev/null"};
      all.insert(all.end(), trace.begin(), trace.end());
    }
    all.push_back(OVSEDIT_BIN);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

Result OvsWait(pid_t pid, const std::string& err) {
  Result r;
  int st = 0;
  if (waitpid(pid, &st, 0) == pid) {
    r.killed = WIFSIGNALED(st) || (WIFEXITED(st) && WEXITSTATUS(st) == 128 + SIGKILL);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  r.err = ReadText(err);
  return r;
}

// ovsedit with `args` in `dir`, under strace when `inject` is given
// ("SYSCALL:when=N" for a kill at that call).
Result Ovs(const std::string& dir, std::vector<std::string> args, const std::string& inject = "") {
  const std::string err = dir + "/.err";
  std::vector<std::string> trace;
  if (!inject.empty()) trace = {"-e", "inject=" + inject + ":signal=KILL"};
  return OvsWait(OvsStart(dir, std::move(args), trace, err), err);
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
    for (int n = 1; n <= kPlayers; ++n)
      csv << n << ",12.3," << (n <= kSlots ? "Kew" : "") << "\r\n";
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

// ---- the journal belongs to its game alone --------------------------------------

// A sheet that gives all 128 players one batting average and team 1 a name.
void WriteAllSheet(const std::string& path, const char* average, const char* name) {
  std::ofstream csv(path, std::ios::binary);
  csv << "player,batting_average,team_name\r\n";
  for (int n = 1; n <= kPlayers; ++n) csv << n << "," << average << "," << (n <= kSlots ? name : "") << "\r\n";
}

// Where the player table lies in the game file: just after the anchor.
long TableOf(const std::vector<uint8_t>& game) {
  const std::string anchor = "Very fast";
  auto at = std::search(game.begin() + 1, game.end(), anchor.begin(), anchor.end());
  return long(at - game.begin()) + long(anchor.size()) + 1;
}

void PatchByte(const std::string& path, long at, uint8_t byte) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, at, SEEK_SET);
  std::fputc(byte, f);
  std::fclose(f);
}

// Waits (up to a deadline, for a slow machine) until `ready` holds while
// the child runs; false when the child ended first.
bool WaitWhileRunning(pid_t pid, const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (ready()) return true;
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

#define SKIP_WITHOUT_STRACE()                                                   \
  if (OVS_UNDER_WINE) GTEST_SKIP() << "strace follows no Windows program"; \
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot inject faults here"

// An import killed halfway leaves its journal; reading the safety copy, or
// another copy of the game's stem, leaves it alone; the next run on the game
// itself (here diff, which then finds it equal to its copy) undoes it.
TEST(JournalE2e, OnlyTheGameTakesItsJournal) {
  SKIP_WITHOUT_STRACE();
  ScopedDir d(MakeGameDir("journal"));
  const std::string game = d.path + "/ovalstr.exe", journal = d.path + "/ovalstr.jnl";
  WriteAllSheet(d.path + "/all.csv", "12.3", "Kew");
  const std::vector<uint8_t> old_bytes = ReadFileBytes(game);
  // The journal's write, the history's record, the titles', then the first
  // team's: killed there.
  Result r = Ovs(d.path, {"import", "all.csv"}, "pwrite64:when=4");
  ASSERT_TRUE(r.killed) << r.err;
  ASSERT_TRUE(fs::exists(journal));
  const std::vector<uint8_t> torn = ReadFileBytes(game);
  ASSERT_NE(torn, old_bytes);
  fs::copy_file(d.path + "/ovalstr.bak", d.path + "/ovalstr.old");
  for (const char* other : {"ovalstr.bak", "ovalstr.old"}) {
    SCOPED_TRACE(other);
    Result e = Ovs(d.path, {"--game", other, "export"});
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.err, "");
    EXPECT_TRUE(fs::exists(journal));
    EXPECT_EQ(ReadFileBytes(game), torn);
  }
  Result e = Ovs(d.path, {"diff"});
  EXPECT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(e.err, "ovsedit: ovalstr.exe: a change cut short was undone from ovalstr.jnl.\n");
  EXPECT_EQ(ReadFileBytes(game), old_bytes);
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_EQ(Recorded(d.path), 0);  // the record went with the change
}

// A game with a hard link in another folder: the journal of an import
// killed in one folder is found from the other, by the file's identity, and
// undone there before anything is read; the line says where it was.
TEST(JournalE2e, AHardLinkInAnotherFolderFindsTheJournal) {
  SKIP_WITHOUT_STRACE();
  ScopedDir d(MakeGameDir("hardlink"));
  const std::string game = d.path + "/ovalstr.exe", state = d.path + "/state";
  // The children inherit the journals' folder; the test's own, never the user's.
  const char* had = std::getenv("XDG_STATE_HOME");
  const std::string old_state = had ? had : "";
  setenv("XDG_STATE_HOME", state.c_str(), 1);
  fs::create_directory(d.path + "/B");
  fs::create_hard_link(game, d.path + "/B/ovalstr.exe");
  WriteAllSheet(d.path + "/all.csv", "12.3", "Kew");
  const std::vector<uint8_t> old_bytes = ReadFileBytes(game);
  Result r = Ovs(d.path, {"import", "all.csv"}, "pwrite64:when=4");
  EXPECT_TRUE(r.killed) << r.err;
  EXPECT_FALSE(fs::exists(d.path + "/ovalstr.jnl"));
  EXPECT_NE(ReadFileBytes(game), old_bytes);
  Result e = Ovs(d.path + "/B", {"export"});
  had ? setenv("XDG_STATE_HOME", old_state.c_str(), 1) : unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(e.err.rfind("ovsedit: ovalstr.exe: a change cut short was undone from " + state + "/ovsedit/", 0), 0u)
      << e.err;
  EXPECT_EQ(ReadFileBytes(game), old_bytes);
  EXPECT_TRUE(fs::is_empty(state + "/ovsedit"));
}

// Names a journal would have: a game file so named is refused (its journal
// would be itself), and no command writes its output under such a name.
TEST(JournalE2e, JournalNamesAreNeitherGamesNorOutputs) {
  if (OVS_UNDER_WINE) GTEST_SKIP() << "symbolic links are the Linux build's";
  ScopedDir d(MakeGameDir("jnlnames"));
  const std::string game = d.path + "/ovalstr.exe";
  const std::vector<uint8_t> bytes = ReadFileBytes(game);
  fs::copy_file(game, d.path + "/season1.jnl");
  Result r = Ovs(d.path, {"--game", "season1.jnl", "export"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ovsedit: season1.jnl: season1.jnl has the name its own journal would have: rename the game file.\n");
  EXPECT_EQ(ReadFileBytes(d.path + "/season1.jnl"), bytes);
  const std::pair<std::vector<std::string>, const char*> outputs[] = {
      {{"export", "ovalstr.jnl"}, "ovalstr.jnl"},
      {{"export", "Sheet.JnL"}, "Sheet.JnL"},
      {{"save-team", "1", "OVALSTR.JNL"}, "OVALSTR.JNL"},
  };
  for (const auto& [args, name] : outputs) {
    SCOPED_TRACE(name);
    Result o = Ovs(d.path, args);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, std::string("ovsedit: ") + name + " has the name of a journal (.jnl); name another file\n");
    EXPECT_FALSE(fs::exists(d.path + "/" + name));
  }
  // The game reached through a link named like a journal.
  fs::rename(game, d.path + "/game.jnl");
  fs::create_symlink("game.jnl", game);
  r = Ovs(d.path, {"export"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("game.jnl has the name its own journal would have"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(d.path + "/game.jnl"), bytes);
}

// A FIFO that no program writes into holds no import for ever.
TEST(JournalE2e, AnInputFifoWithoutAWriterIsRefused) {
  if (OVS_UNDER_WINE) GTEST_SKIP() << "FIFOs are the Linux build's";
  ScopedDir d(MakeGameDir("fifo"));
  ASSERT_EQ(mkfifo((d.path + "/sheet.csv").c_str(), 0600), 0);
  const std::vector<uint8_t> bytes = ReadFileBytes(d.path + "/ovalstr.exe");
  Result r = Ovs(d.path, {"import", "sheet.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ovsedit: cannot read sheet.csv: no program writes into it\n");
  EXPECT_EQ(ReadFileBytes(d.path + "/ovalstr.exe"), bytes);
}

// Another program acts while the import's journal is synced (made slow), or
// while the game's own bytes are synced: the first is found by the check
// made again before the write, and its byte kept; the second, a file
// renamed onto the name after the write, is told as a change not made.
TEST(JournalE2e, OtherProgramsInTheWindowOfTheSyncs) {
  SKIP_WITHOUT_STRACE();
  ScopedDir d(MakeGameDir("window"));
  const std::string game = d.path + "/ovalstr.exe", journal = d.path + "/ovalstr.jnl", err = d.path + "/.err";
  WriteAllSheet(d.path + "/a.csv", "11.1", "Kew");
  WriteAllSheet(d.path + "/b.csv", "22.2", "Lea");
  ASSERT_EQ(Ovs(d.path, {"import", "a.csv"}).status, 0);  // the safety copy stands
  const long player100 = TableOf(ReadFileBytes(game)) + 99 * 42 + 22;

  // The journal's folder's fsync is the run's second, after the journal's
  // own, which it has before its name: the journal stands under its name
  // while that one is slow.
  pid_t pid = OvsStart(d.path, {"import", "b.csv"}, {"-e", "inject=fsync:delay_exit=400000:when=2"}, err);
  ASSERT_TRUE(WaitWhileRunning(pid, [&] { return fs::exists(journal); }));
  PatchByte(game, player100, '#');
  const std::vector<uint8_t> patched = ReadFileBytes(game);
  Result r = OvsWait(pid, err);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Another program changed the game file; nothing was written."), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(game), patched);
  EXPECT_FALSE(fs::exists(journal));

  // The game's fsync is the fourth: after the journal's, its folder's and
  // the history's.
  const std::vector<uint8_t> before = ReadFileBytes(game);
  fs::copy_file(game, d.path + "/other");
  pid = OvsStart(d.path, {"import", "b.csv"}, {"-e", "inject=fsync:delay_exit=400000:when=4"}, err);
  ASSERT_TRUE(WaitWhileRunning(pid, [&] { return fs::exists(journal) && ReadFileBytes(game) != before; }));
  fs::rename(d.path + "/other", game);
  r = OvsWait(pid, err);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ovalstr.exe was replaced by another file while it was written"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(game), before);
  EXPECT_FALSE(fs::exists(journal));
}

// Exports run while imports of two sheets take turns, both slowed: every
// export is one of the two states, never a mixture.
TEST(JournalE2e, ReadersSeeOnlyStatesThatExisted) {
  SKIP_WITHOUT_STRACE();
  ScopedDir d(MakeGameDir("readers"));
  WriteAllSheet(d.path + "/a.csv", "11.1", "Kew");
  WriteAllSheet(d.path + "/b.csv", "22.2", "Lea");
  auto exported = [&](const std::string& out, const std::vector<std::string>& trace) {
    const std::string err = d.path + "/" + out + ".err";
    Result r = OvsWait(OvsStart(d.path, {"export"}, trace, err, d.path + "/" + out), err);
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadText(d.path + "/" + out);
  };
  ASSERT_EQ(Ovs(d.path, {"import", "a.csv"}).status, 0);
  const std::string state_a = exported("a.out", {});
  ASSERT_EQ(Ovs(d.path, {"import", "b.csv"}).status, 0);
  const std::string state_b = exported("b.out", {});
  ASSERT_NE(state_a, state_b);
  constexpr int kRounds = 12;
  std::thread writer([&] {
    for (int i = 0; i < kRounds; ++i) {
      const std::string err = d.path + "/w.err";
      Result r = OvsWait(OvsStart(d.path, {"import", i % 2 ? "b.csv" : "a.csv"},
                                  {"-e", "inject=pwrite64:delay_exit=30000"}, err),
                         err);
      EXPECT_EQ(r.status, 0) << r.err;
    }
  });
  int mixed = 0;
  for (int i = 0; i < kRounds * 2; ++i) {
    const std::string got = exported("r.out", {"-e", "inject=pread64:delay_enter=150000"});
    mixed += got != state_a && got != state_b;
  }
  writer.join();
  EXPECT_EQ(mixed, 0);
}

// A file system that can neither rename without replacing nor link (FAT,
// exFAT, some shares): the journal still takes its name, the change is
// made, and nothing of the journal is left.
TEST(JournalE2e, AFolderWithoutLinksStillTakesChanges) {
  SKIP_WITHOUT_STRACE();
  ScopedDir d(MakeGameDir("nolinks"));
  const std::string game = d.path + "/ovalstr.exe", err = d.path + "/.err";
  WriteAllSheet(d.path + "/a.csv", "11.1", "Kew");
  const std::vector<uint8_t> before = ReadFileBytes(game);
  Result r = OvsWait(OvsStart(d.path, {"import", "a.csv"},
                              {"-e", "inject=renameat2:error=EINVAL", "-e", "inject=link:error=EPERM"}, err),
                     err);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadFileBytes(game), before);
  for (const auto& entry : fs::directory_iterator(d.path))
    EXPECT_EQ(entry.path().filename().string().find(".jnl"), std::string::npos) << entry.path();
  Result e = Ovs(d.path, {"export", "-"});
  EXPECT_EQ(e.status, 0) << e.err;
  EXPECT_EQ(e.err, "");
}

// One read that fails, at any read of the run (the import's, the safety
// copy's checks), is told as a read that failed: never as a change of the
// game while it was copied, nor as a copy of another game.
TEST(JournalE2e, AReadErrorIsToldAsOne) {
  SKIP_WITHOUT_STRACE();
  ScopedDir d(MakeGameDir("eio"));
  const std::string game = d.path + "/ovalstr.exe", err = d.path + "/.err";
  WriteAllSheet(d.path + "/a.csv", "11.1", "Kew");
  const std::vector<uint8_t> bytes = ReadFileBytes(game);
  int told = 0;
  for (int n = 1; n < 200; ++n) {
    SCOPED_TRACE("pread64 number " + std::to_string(n) + " failed");
    fs::remove(d.path + "/ovalstr.bak");
    WriteGame(game, GameSpec{});
    const std::string inject = "inject=pread64:error=EIO:when=" + std::to_string(n);
    Result r = OvsWait(OvsStart(d.path, {"import", "a.csv"}, {"-e", inject}, err), err);
    if (r.status == 0) break;  // past the run's last read
    EXPECT_EQ(r.err.find("changed while"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("not a copy of this game"), std::string::npos) << r.err;
    told += r.err.find("could not be read to check the copy; nothing was written.") != std::string::npos;
    EXPECT_EQ(ReadFileBytes(game), bytes) << r.err;
  }
  EXPECT_GT(told, 0);
}

}  // namespace
