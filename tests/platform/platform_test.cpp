// The operating system layer: opening only regular files, telling files
// apart, the process's lock and files put in place only when whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

// Tests the operating system layer on real files, links, FIFOs and processes, each test working in
// a temporary directory that is removed with its TempDir. Plain stream and filesystem helpers
// prepare the files and look at the results, so the layer is checked from outside as well as
// through its own calls. Forked children hold locks or stop in the middle of a write, and a byte
// through a pipe tells the parent when they have got that far. The atomic file tests run twice,
// once for each kind of temporary file.
struct TempDir {
  std::string path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "ovsplat.XXXXXX").string();
    // mkdtemp puts the chosen name into the buffer it is given, so the pattern has to be a
    // writable string of its own.
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // With an error code remove_all reports trouble instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void Write(const std::string& path, const std::string& text) {
  // The stream is a temporary and closes at the end of the statement, so the text is in the file
  // before the caller goes on.
  std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  // Directory order is unspecified, and sorting lets the tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Platform, KindsOfPaths) {
  TempDir d;
  Write(d / "file", "x");
  fs::create_directory(d / "dir");
  ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
  fs::create_symlink(d / "file", d / "link");
  fs::create_symlink(d / "nothing", d / "dangling");
  const struct {
    const char* name;
    plat::Kind kind;
    bool link;
  } cases[] = {
      {"file", plat::Kind::Regular, false},   {"dir", plat::Kind::Directory, false},
      {"fifo", plat::Kind::Other, false},     {"link", plat::Kind::Regular, true},
      {"dangling", plat::Kind::Missing, true}, {"absent", plat::Kind::Missing, false},
      {"/dev/null", plat::Kind::Other, false},
  };
  for (const auto& c : cases) {
    std::string path = c.name[0] == '/' ? std::string(c.name) : d / c.name;
    // KindOf looks through a link while IsLink looks at the name itself, so the dangling link is
    // both Missing and a link.
    EXPECT_EQ(plat::KindOf(path), c.kind) << c.name;
    EXPECT_EQ(plat::IsLink(path), c.link) << c.name;
  }
}

// A FIFO without a writer would block an ordinary open for ever.
TEST(Platform, OpenRegularRefusesAllButRegularFiles) {
  TempDir d;
  Write(d / "file", "abc");
  fs::create_directory(d / "dir");
  ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
  fs::create_symlink(d / "fifo", d / "to_fifo");
  for (const char* mode : {"rb", "r+b", "wb", "rt"}) {
    EXPECT_EQ(plat::OpenRegular(d / "fifo", mode), nullptr) << mode;
    EXPECT_EQ(plat::OpenRegular(d / "to_fifo", mode), nullptr) << mode;
    EXPECT_EQ(plat::OpenRegular(d / "dir", mode), nullptr) << mode;
    EXPECT_EQ(plat::OpenRegular("/dev/null", mode), nullptr) << mode;
  }
  EXPECT_EQ(plat::OpenRegular(d / "absent", "rb"), nullptr);
  EXPECT_EQ(plat::KindOf(d / "fifo"), plat::Kind::Other) << "the FIFO stays";

  plat::File f = plat::OpenRegular(d / "file", "r+b");
  ASSERT_NE(f, nullptr);
  char buf[4] = {};
  EXPECT_EQ(std::fread(buf, 1, 3, f.get()), 3u);
  EXPECT_STREQ(buf, "abc");
  // A non-blocking open is what returns at once on a FIFO, but the flag must not stay on the
  // stream handed to the caller.
  EXPECT_EQ(fcntl(fileno(f.get()), F_GETFL) & O_NONBLOCK, 0) << "blocking again once open";
  f.reset();
  f = plat::OpenRegular(d / "new", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fputs("made", f.get()) >= 0, true);
  // Closing the stream flushes it; until then the text may still sit in its buffer.
  f.reset();
  EXPECT_EQ(Read(d / "new"), "made");
}

TEST(Platform, IdentityFollowsTheFileNotTheName) {
  TempDir d;
  Write(d / "a", "one");
  Write(d / "b", "other");
  fs::create_symlink(d / "a", d / "link");
  auto a = plat::IdOfPath(d / "a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->size, 3);
  EXPECT_TRUE(plat::IdOfPath(d / "link")->SameFile(*a));
  EXPECT_FALSE(plat::IdOfPath(d / "b")->SameFile(*a));
  plat::File f = plat::OpenRegular(d / "a", "rb");
  EXPECT_TRUE(plat::IdOfFile(f.get())->SameFile(*a));
  // The open stream keeps the old file in being after its name is taken over, so the handle and
  // the path must now report different files.
  fs::rename(d / "b", d / "a");  // mv b a: the name now names another file
  EXPECT_FALSE(plat::IdOfPath(d / "a")->SameFile(*plat::IdOfFile(f.get())));
  EXPECT_FALSE(plat::IdOfPath(d / "absent"));

  // The expected path is made canonical as well, because the temporary directory may itself be
  // reached through a link.
  EXPECT_EQ(plat::ResolveLinks(d / "link"), fs::canonical(d / "a").string());
  // A path that cannot be resolved comes back unchanged.
  EXPECT_EQ(plat::ResolveLinks(d / "absent/x"), d / "absent/x");
}

// A child that holds a flock until it is killed.
pid_t HoldLock(const std::string& path) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(path.c_str(), O_RDONLY);
    // The child leaves through _exit so that it never returns into the test program's own code or
    // runs its cleanup.
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    // The byte is sent only once the lock is held, so the parent cannot run ahead of it.
    if (write(ready[1], "k", 1) != 1) _exit(1);
    for (;;) pause();
  }
  char c;
  // With its own write end closed, the parent's read returns 0 if the child exits early, and
  // HoldLock gives -1 instead of waiting for ever.
  close(ready[1]);
  bool ok = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  return ok ? pid : -1;
}

TEST(Platform, LockTellsTheHolderAndGoesWithIt) {
  TempDir d;
  Write(d / "game", "data");
  fs::create_symlink(d / "game", d / "link");
  pid_t child = HoldLock(d / "game");
  ASSERT_GT(child, 0);
  long holder = -1;
  EXPECT_EQ(plat::LockForProcess(d / "game", holder), plat::LockResult::Busy);
  EXPECT_EQ(holder, long(child));
  holder = -1;
  EXPECT_EQ(plat::LockForProcess(d / "link", holder), plat::LockResult::Busy);
  EXPECT_EQ(holder, long(child));

  kill(child, SIGKILL);
  // Waiting until the child has ended makes sure its descriptors are closed and the lock is gone
  // before the next attempt.
  waitpid(child, nullptr, 0);
  EXPECT_EQ(plat::LockForProcess(d / "link", holder), plat::LockResult::Locked);
  // A second flock through a newly opened descriptor would conflict even within one process, so
  // the layer has to recognise a file it has already locked, here under its other name.
  EXPECT_EQ(plat::LockForProcess(d / "game", holder), plat::LockResult::Locked)
      << "locking again in the same process is no conflict";
  // Now this process holds it: another process is refused.
  pid_t probe = fork();
  if (probe == 0) {
    // The probe opens the file anew because a descriptor inherited over fork shares the parent's
    // lock and would not be refused. Its verdict travels in the exit status, since an expectation
    // failing in the child would not reach the parent.
    int fd = open((d / "game").c_str(), O_RDONLY);
    _exit(flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
  }
  int status = 0;
  waitpid(probe, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(plat::LockForProcess(d / "absent", holder), plat::LockResult::Failed);
}

struct AtomicWays : testing::TestWithParam<bool> {
  void SetUp() override { plat::UseNamedTemporaries(GetParam()); }
  // The choice is global to the process, so it is put back for the tests that follow.
  void TearDown() override { plat::UseNamedTemporaries(false); }
};

TEST_P(AtomicWays, ReplaceKeepsPermissionsAndLeavesNothingElse) {
  TempDir d;
  Write(d / "t", "old");
  ASSERT_EQ(chmod((d / "t").c_str(), 0640), 0);
  {
    plat::AtomicFile a(d / "t");
    ASSERT_TRUE(a.is_open());
    std::fputs("new text", a.stream());
    EXPECT_EQ(Read(d / "t"), "old") << "nothing in place before the commit";
    EXPECT_TRUE(a.Commit(true));
  }
  EXPECT_EQ(Read(d / "t"), "new text");
  EXPECT_EQ(fs::status(d / "t").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Listing(d.path), std::vector<std::string>{"t"});
}

TEST_P(AtomicWays, UncommittedOrRefusedLeavesTheTargetAndNoTemporary) {
  TempDir d;
  Write(d / "t", "old");
  {
    plat::AtomicFile a(d / "t");
    std::fputs("never", a.stream());
  }
  EXPECT_EQ(Read(d / "t"), "old");
  {
    plat::AtomicFile a(d / "t");
    std::fputs("never", a.stream());
    EXPECT_FALSE(a.Commit(false)) << "no replace: an existing target stays";
  }
  EXPECT_EQ(Read(d / "t"), "old");
  // Following the link would find nothing there, so a commit without replacing has to test the
  // name itself.
  fs::create_symlink(d / "nowhere", d / "dangling");
  {
    plat::AtomicFile a(d / "dangling");
    std::fputs("never", a.stream());
    EXPECT_FALSE(a.Commit(false)) << "a dangling link is an existing name";
  }
  EXPECT_EQ(Listing(d.path), (std::vector<std::string>{"dangling", "t"}));
  {
    plat::AtomicFile a(d / "fresh");
    std::fputs("made", a.stream());
    EXPECT_TRUE(a.Commit(false));
  }
  EXPECT_EQ(Read(d / "fresh"), "made");
  EXPECT_EQ(Listing(d.path), (std::vector<std::string>{"dangling", "fresh", "t"}));
  {
    // The second argument sets the mode of a new file, and a commit with nothing written still
    // creates it.
    plat::AtomicFile a(d / "moded", 0604);
    EXPECT_TRUE(a.Commit(false));
  }
  EXPECT_EQ(fs::status(d / "moded").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

INSTANTIATE_TEST_SUITE_P(Platform, AtomicWays, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Named" : "Anonymous"; });

// A process killed while writing leaves neither a partial target nor a
// temporary file.
TEST(Platform, KilledWriterLeavesNothing) {
  TempDir d;
  Write(d / "t", "old");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  if (pid == 0) {
    plat::AtomicFile a(d / "t");
    std::string big(1 << 20, 'x');
    // A megabyte is more than a stream normally buffers, and the flush hands over the rest, so the
    // data is really in the unfinished file when the child is killed.
    std::fwrite(big.data(), 1, big.size(), a.stream());
    std::fflush(a.stream());
    if (write(ready[1], "k", 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  // SIGKILL runs no destructor, so nothing in the writer can tidy up afterwards.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(Read(d / "t"), "old");
  EXPECT_EQ(Listing(d.path), std::vector<std::string>{"t"});
}

// Fuzzing's files in memory: every call sees them (directories stay the
// disk's), and nothing reaches the disk.
TEST(Platform, MemoryFilesStayInMemory) {
  TempDir d;
  fs::create_directory(d / "dir");
  ASSERT_TRUE(plat::UseMemoryFiles(true));
  EXPECT_TRUE(plat::WriteWholeFile(d / "game", "abcdef", 6));
  EXPECT_EQ(plat::KindOf(d / "game"), plat::Kind::Regular);
  EXPECT_EQ(plat::KindOf(d / "dir"), plat::Kind::Directory);
  EXPECT_EQ(plat::KindOf(d / "absent"), plat::Kind::Missing);
  {
    plat::AtomicFile a(d / "new");
    std::fputs("made", a.stream());
    EXPECT_TRUE(a.Commit(false));
  }
  {
    plat::AtomicFile a(d / "new");
    std::fputs("again", a.stream());
    EXPECT_FALSE(a.Commit(false)) << "no replace: the file made stays";
  }
  {
    plat::RawFile f = plat::RawFile::Open(d / "game", true);
    ASSERT_TRUE(f.is_open());
    // Writing three bytes at offset 4 of the six replaces "ef" and grows the file to "abcdXYZ".
    // The read from 5 therefore returns the two bytes left, although eight were asked for.
    EXPECT_TRUE(f.WriteAt(4, "XYZ", 3));
    char buf[8] = {};
    EXPECT_EQ(f.ReadAt(5, buf, sizeof buf), 2);
    EXPECT_EQ(f.Id()->size, 7);
    EXPECT_TRUE(f.Sync());
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(plat::RawFile::CreateNew(d / "game").is_open());
  }
  plat::File s = plat::OpenRegular(d / "new", "rb");
  ASSERT_NE(s, nullptr);
  char buf[8] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, s.get()), 4u);
  EXPECT_STREQ(buf, "made");
  EXPECT_TRUE(plat::IdOfFile(s.get())->SameFile(*plat::IdOfPath(d / "new")));
  s.reset();
  const std::vector<uint8_t> game = plat::ReadWholeFile(d / "game");
  EXPECT_EQ(std::string(game.begin(), game.end()), "abcdXYZ");
  std::vector<std::string> names = plat::ListDir(d.path);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"game", "new"}));
  EXPECT_TRUE(plat::RemoveFile(d / "new"));
  EXPECT_EQ(plat::ListDir(d.path), std::vector<std::string>{"game"});
  // This listing goes to the disk without the layer, where only the directory made before the
  // switch exists.
  EXPECT_EQ(Listing(d.path), std::vector<std::string>{"dir"}) << "nothing on the disk";
  plat::UseMemoryFiles(false);
  // Once the mode is off, the file made in memory can no longer be seen.
  EXPECT_EQ(plat::KindOf(d / "game"), plat::Kind::Missing);
}

TEST(Platform, SmallHelpers) {
  const char hay[] = "abcVery fast\0x";
  // The search goes by lengths and not by NULs, and five bytes of text are too few to hold the
  // nine sought.
  const void* p = plat::FindBytes(hay, sizeof hay, "Very fast", 9);
  EXPECT_EQ(p, hay + 3);
  EXPECT_EQ(plat::FindBytes(hay, 5, "Very fast", 9), nullptr);
  std::tm t = plat::LocalTime(0);
  // Time 0 falls on 31 December 1969 in zones west of Greenwich, so the year counted from 1900 may
  // be 69 or 70.
  EXPECT_GE(t.tm_year, 69);
  EXPECT_EQ(plat::ProcessId(), long(getpid()));
}

}  // namespace
