// The platform layer through what every system has: files replaced whole
// (over an existing file too, which a plain rename refuses on Windows),
// identities, the lock within one process, raw files and their steps,
// whole files and listings, the search places and the byte search. Runs in
// the Windows build as in the native one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

struct Dir {
  fs::path path;
  Dir() {
    std::random_device rd;
    path = fs::temp_directory_path() / ("ovsport-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~Dir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PortablePlatform, ReplaceAnExistingFileWholeAndLeaveNothingElse) {
  Dir d;
  Write(d / "t", "old");
  {
    plat::AtomicFile a(d / "t");
    ASSERT_TRUE(a.is_open());
    std::fputs("new\r\ntext", a.stream());
    EXPECT_EQ(Read(d / "t"), "old") << "nothing in place before the commit";
    EXPECT_TRUE(a.Commit(true));
  }
  EXPECT_EQ(Read(d / "t"), "new\r\ntext") << "written in binary, over the old file";
  EXPECT_EQ(Listing(d.path), std::vector<std::string>{"t"});

  {
    plat::AtomicFile a(d / "t");
    std::fputs("never", a.stream());
    EXPECT_FALSE(a.Commit(false)) << "no replace: an existing target stays";
  }
  {
    plat::AtomicFile a(d / "t");
    std::fputs("never", a.stream());
  }
  EXPECT_EQ(Read(d / "t"), "new\r\ntext");
  {
    plat::AtomicFile a(d / "fresh");
    std::fputs("made", a.stream());
    EXPECT_TRUE(a.Commit(false));
  }
  EXPECT_EQ(Read(d / "fresh"), "made");
  EXPECT_EQ(Listing(d.path), (std::vector<std::string>{"fresh", "t"}));
}

TEST(PortablePlatform, OpensAndIdentities) {
  Dir d;
  Write(d / "a", "aaa");
  Write(d / "b", "bbb");
  fs::create_directory(d.path / "dir");
  EXPECT_EQ(plat::KindOf(d / "a"), plat::Kind::Regular);
  EXPECT_EQ(plat::KindOf(d / "dir"), plat::Kind::Directory);
  EXPECT_EQ(plat::KindOf(d / "absent"), plat::Kind::Missing);
  EXPECT_FALSE(plat::IsLink(d / "a"));
  EXPECT_EQ(plat::OpenRegular(d / "dir", "rb"), nullptr);
  EXPECT_EQ(plat::OpenRegular(d / "absent", "rb"), nullptr);

  plat::File f = plat::OpenRegular(d / "a", "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fseek(f.get(), 1, SEEK_SET), 0);
  std::fputc('X', f.get());
  f.reset();
  EXPECT_EQ(Read(d / "a"), "aXa");
  f = plat::OpenRegular(d / "made", "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("\n", f.get());
  f.reset();
  EXPECT_EQ(Read(d / "made"), "\n") << "binary: no CR added";

  auto a = plat::IdOfPath(d / "a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->size, 3);
  EXPECT_FALSE(plat::IdOfPath(d / "b")->SameFile(*a));
  f = plat::OpenRegular(d / "a", "rb");
  EXPECT_TRUE(plat::IdOfFile(f.get())->SameFile(*a));
  EXPECT_TRUE(plat::IdOfPath(plat::ResolveLinks(d / "a"))->SameFile(*a));
  EXPECT_FALSE(plat::IdOfPath(d / "absent"));
}

// Within one process a second lock of the same file is granted, and the
// file stays readable and writable through other handles (Windows locks
// are mandatory: the lock must not cover the data).
TEST(PortablePlatform, LockTwiceInOneProcessAndTheFileStaysUsable) {
  Dir d;
  Write(d / "game", "0123456789");
  long holder = -1;
  EXPECT_EQ(plat::LockForProcess(d / "game", holder), plat::LockResult::Locked);
  EXPECT_EQ(plat::LockForProcess(d / "game", holder), plat::LockResult::Locked);
  EXPECT_EQ(plat::LockForProcess(d / "absent", holder), plat::LockResult::Failed);
  plat::File f = plat::OpenRegular(d / "game", "r+b");
  ASSERT_NE(f, nullptr);
  char buf[4] = {};
  EXPECT_EQ(std::fread(buf, 1, 3, f.get()), 3u);
  EXPECT_STREQ(buf, "012");
  ASSERT_EQ(std::fseek(f.get(), 0, SEEK_SET), 0);
  EXPECT_EQ(std::fputc('A', f.get()), 'A');
  f.reset();
  EXPECT_EQ(Read(d / "game"), "A123456789");
}

// Another process is refused the lock while this one holds it. The child
// runs this test again from the top (as on Windows, where there is no
// fork), so the file has a name both can know: the test program's own.
TEST(PortablePlatform, AnotherProcessFindsTheLockBusy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string self = testing::internal::GetArgvs().front();
  const fs::path game = fs::temp_directory_path() /
                        ("ovsport-lock-" + std::to_string(std::hash<std::string>{}(self)));
  long holder = 0;
  // In the child this finds the parent's lock; only the parent checks it.
  plat::LockResult first = plat::LockForProcess(game.string(), holder);
  if (first == plat::LockResult::Failed) {
    Write(game.string(), "game");
    first = plat::LockForProcess(game.string(), holder);
  }
  EXPECT_EXIT(std::exit(plat::LockForProcess(game.string(), holder) == plat::LockResult::Busy ? 0 : 1),
              testing::ExitedWithCode(0), "");
  EXPECT_EQ(first, plat::LockResult::Locked);
  std::error_code ec;
  fs::remove(game, ec);
}

// A raw file from its making to its removal: each call that changes a file
// is one step, in order, and a read stops short only at the end.
TEST(PortablePlatform, RawFileRangesAndTheirSteps) {
  Dir d;
  std::vector<plat::Step> steps;
  plat::SetStepHook([&](plat::Step s) {
    steps.push_back(s);
    return plat::StepFault::None;
  });
  {
    plat::RawFile f = plat::RawFile::CreateNew(d / "j");
    ASSERT_TRUE(f.is_open());
    EXPECT_FALSE(plat::RawFile::CreateNew(d / "j").is_open()) << "a name in use is refused";
    EXPECT_TRUE(f.WriteAt(0, "0123456789", 10));
    EXPECT_TRUE(f.WriteAt(12, "XY", 2)) << "past the end: zero bytes between";
    EXPECT_TRUE(f.Sync());
    EXPECT_EQ(f.Id()->size, 14);
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.Close()) << "closed once only";
  }
  EXPECT_EQ(Read(d / "j"), std::string("0123456789\0\0XY", 14));
  {
    plat::RawFile f = plat::RawFile::Open(d / "j", false);
    ASSERT_TRUE(f.is_open());
    char buf[8] = {};
    EXPECT_EQ(f.ReadAt(10, buf, sizeof buf), 4);
    EXPECT_EQ(std::string(buf, 4), std::string("\0\0XY", 4));
    EXPECT_EQ(f.ReadAt(14, buf, sizeof buf), 0);
    EXPECT_EQ(f.ReadAt(-1, buf, 1), -1);
    EXPECT_FALSE(f.WriteAt(-1, "x", 1));
  }  // closed without a step
  EXPECT_FALSE(plat::RawFile::Open(d / "absent", false).is_open());
  EXPECT_FALSE(plat::RawFile::Open(d.path.string(), false).is_open()) << "a directory";
  EXPECT_TRUE(plat::RemoveFile(d / "j"));
  EXPECT_TRUE(plat::RemoveFile(d / "j")) << "a name already gone";
  EXPECT_TRUE(plat::SyncDirOf(d / "j"));
  plat::SetStepHook({});
  using S = plat::Step;
  EXPECT_EQ(steps, (std::vector<S>{S::Link, S::Link, S::Write, S::Write, S::Sync, S::Close,  // the file
                                   S::Remove, S::Remove, S::Sync}));                          // its name
  EXPECT_EQ(Listing(d.path), std::vector<std::string>{});
}

TEST(PortablePlatform, WholeFilesAndListings) {
  Dir d;
  std::string big(200000, 'b');  // more than one read's worth
  big[150000] = 'c';
  EXPECT_TRUE(plat::WriteWholeFile(d / "a", "x\r\ny", 4));
  EXPECT_TRUE(plat::WriteWholeFile(d / "empty", "", 0));
  EXPECT_TRUE(plat::WriteWholeFile(d / "big", big.data(), big.size()));
  EXPECT_FALSE(plat::WriteWholeFile(d / "absent/x", "x", 1));
  fs::create_directory(d.path / "sub");
  auto text = [](const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); };
  EXPECT_EQ(text(plat::ReadWholeFile(d / "a")), "x\r\ny") << "binary both ways";
  EXPECT_EQ(text(plat::ReadWholeFile(d / "big")), big);
  EXPECT_TRUE(plat::ReadWholeFile(d / "empty").empty());
  EXPECT_TRUE(plat::ReadWholeFile(d / "absent").empty());
  std::vector<std::string> names = plat::ListDir(d.path.string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "big", "empty", "sub"}));
  EXPECT_TRUE(plat::ListDir(d / "absent").empty());
}

TEST(PortablePlatform, SearchPlacesAndSmallHelpers) {
  // The game's own five places on Windows; the two of them that have a
  // meaning elsewhere.
  const std::vector<std::string> dos = {"", "c:\\games\\cricket\\", "c:\\cricket\\", "\\games\\cricket\\",
                                        "\\cricket\\"};
  const std::vector<std::string> unix = {"", "/games/cricket/", "/cricket/"};
  EXPECT_EQ(plat::GameDirs(), plat::GameDirs().size() == dos.size() ? dos : unix);
  const char hay[] = "abcVery fast\0Very fast";
  EXPECT_EQ(plat::FindBytes(hay, sizeof hay, "Very fast", 9), hay + 3);
  EXPECT_EQ(plat::FindBytes(hay + 4, sizeof hay - 4, "Very fast", 9), hay + 13);
  EXPECT_EQ(plat::FindBytes(hay, 11, "Very fast", 9), nullptr);
  const char partial[] = "VerVerbVery";
  EXPECT_EQ(plat::FindBytes(partial, 7, "Very", 4), nullptr);
  EXPECT_EQ(plat::FindBytes(partial, 11, "Very", 4), partial + 7);
  std::tm t = plat::LocalTime(86400 * 365);
  EXPECT_GE(t.tm_year, 70);
  EXPECT_GT(plat::ProcessId(), 0);
}

}  // namespace
