// Finding the game file and the player table inside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "support/disk_failure.h"
#include "support/console_fixture.h"
#include "support/gamedir.h"
#include "support/fs_probes.h"
#include "support/seams.h"

namespace {

namespace fs = std::filesystem;

// Checks the search for the player table, first on byte buffers and then on game files.
// Hand-worked offsets and a slow reference search, NaiveTable, both have to agree with
// LocateTable. The file tests go through PlayerTableOffset, which remembers the table it found, so
// a test that rewrites the game calls ResetLocator before it expects another offset. The remaining
// tests cover which spelling of the file name is chosen and the exact wording of the two disk
// reports.
const char kAnchor[] = "Very fast";

GameSpec Spec(int32_t table, size_t size) {
  GameSpec s;
  s.table = table;
  s.size = size;
  return s;
}

// The search as the game's own editor does it: a 9-byte window moved one
// byte at a time, the window at offset 0 never compared.
int32_t NaiveTable(const std::vector<uint8_t>& d) {
  if (d.size() < 9) return -1;
  uint8_t w[9];
  std::memcpy(w, d.data(), 9);
  // base stays one ahead of next, so a match gives the anchor's own offset plus 10. With the
  // anchor at 500 the window matches when next is 508; base is then 509 and the table 510.
  long base = 9;
  for (size_t next = 9; next < d.size(); ++next) {
    std::memmove(w, w + 1, 8);
    w[8] = d[next];
    ++base;
    if (std::memcmp(w, kAnchor, 9) == 0) {
      long table = base + 1;
      // The names begin 406 bytes before the table, and its 128 records of 42 bytes take 5376
      // after it. An anchor at 396 gives table 406 and just fits; one at 100 gives 110 and does
      // not. The first match decides: if its table falls outside the file, no later anchor is
      // tried.
      if (table - 406 < 0 || table + 128 * 42 > long(d.size())) return -1;
      return int32_t(table);
    }
  }
  return -1;
}

// The filler 'x' is no letter of the anchor, so a match can only come from a planted one. Each
// offset needs nine bytes of room, since the copy has no bounds check.
std::vector<uint8_t> WithAnchors(size_t size, std::initializer_list<size_t> at) {
  std::vector<uint8_t> d(size, 'x');
  for (size_t k : at) std::memcpy(d.data() + k, kAnchor, 9);
  return d;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& d) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(std::fwrite(d.data(), 1, d.size(), f), d.size());
  ASSERT_EQ(std::fclose(f), 0);
}

std::optional<DiskPhase> FindFailure() { return Failure([] { PlayerTableOffset(); }); }

struct LocateCase {
  const char* what;
  std::vector<uint8_t> data;
  int32_t table;
};

TEST(LocateTable, AnchorCases) {
  std::vector<uint8_t> nul_window = WithAnchors(8000, {});
  std::memcpy(nul_window.data() + 600, "Very\0fast", 9);
  std::vector<uint8_t> lower = WithAnchors(8000, {});
  std::memcpy(lower.data() + 600, "very fast", 9);
  std::vector<uint8_t> cut = WithAnchors(8000, {});
  // Eight of the anchor's nine letters end the buffer, so comparing a full window here would read
  // past the data.
  std::memcpy(cut.data() + 8000 - 8, "Very fas", 8);
  // A size of 600 + 10 + n leaves n bytes for the table: 5375 is one short of what it needs, 5376
  // fits exactly.
  const LocateCase cases[] = {
      {"anchor at 500", WithAnchors(8000, {500}), 510},
      {"first of two anchors", WithAnchors(8000, {500, 2000}), 510},
      {"no anchor", WithAnchors(8000, {}), -1},
      {"anchor only at offset 0", WithAnchors(8000, {0}), -1},
      {"offset 0 skipped, later anchor found", WithAnchors(8000, {0, 600}), 610},
      {"anchor at 100: names before the file start", WithAnchors(8000, {100}), -1},
      {"anchor at 396: names start the file", WithAnchors(8000, {396}), 406},
      {"table reaching past the end", WithAnchors(600 + 10 + 5375, {600}), -1},
      {"table ending at the last byte", WithAnchors(600 + 10 + 5376, {600}), 610},
      {"NUL inside the window", nul_window, -1},
      {"lower case", lower, -1},
      {"cut short at the end", cut, -1},
      {"too short for a window", std::vector<uint8_t>(5, 'V'), -1},
  };
  for (const LocateCase& c : cases) {
    EXPECT_EQ(LocateTable(c.data.data(), c.data.size()), c.table) << c.what;
    EXPECT_EQ(NaiveTable(c.data), c.table) << "reference: " << c.what;
  }
}

// Random files over the anchor's own letters, so near misses abound.
TEST(LocateTable, AgreesWithTheByteByByteSearch) {
  std::mt19937 rng(7);
  // Twelve characters are drawn from, the embedded NUL among them; the NUL that ends the literal
  // is left out.
  const char letters[] = "Very fast\0Vx";
  for (int round = 0; round < 300; ++round) {
    // A table fits only in 5782 bytes or more (396 + 10 + 5376), so these lengths allow files with
    // a usable table and files without one.
    std::vector<uint8_t> d(std::uniform_int_distribution<size_t>(0, 7000)(rng));
    for (auto& b : d) b = uint8_t(letters[rng() % 12]);
    int plants = int(rng() % 3);
    for (int i = 0; i < plants && d.size() >= 9; ++i) {
      std::memcpy(d.data() + rng() % (d.size() - 8), kAnchor, 9);
    }
    ASSERT_EQ(LocateTable(d.data(), d.size()), NaiveTable(d)) << "round " << round;
  }
}

TEST(PlayerTableOffset, FindsTheGeneratedTables) {
  {
    GameDir g;  // the default game: the main edition's offset
    EXPECT_EQ(PlayerTableOffset(), kEditionOffset);
  }
  GameDir g(Spec(1000, 7000));
  EXPECT_EQ(PlayerTableOffset(), 1000);
}

// The file is read in chunks; an anchor across a chunk's end is found the
// same as anywhere else, and the one at offset 0 is still passed over.
TEST(PlayerTableOffset, AnchorAcrossReadChunks) {
  GameDir g(Spec(1000, 7000));
  // The offsets sit around multiples of 65536. At 65536 - 9 the anchor's last letter is byte
  // 65535, at 65536 - 8 that letter alone lies beyond the boundary, and at 65536 - 1 only the
  // first letter lies before it.
  for (size_t k : {65536u - 9, 65536u - 8, 65536u - 5, 65536u - 1, 65536u, 131072u - 4}) {
    std::vector<uint8_t> d = WithAnchors(k + 6000, {0, k});
    WriteBytes(g.game(), d);
    // Without the reset the second round would get the first round's cached offset.
    ResetLocator();
    EXPECT_EQ(PlayerTableOffset(), int32_t(k + 10)) << "anchor at " << k;
  }
}

TEST(PlayerTableOffset, FailuresAreReadPhaseReports) {
  GameDir g(Spec(1000, 7000));
  WriteBytes(g.game(), WithAnchors(8000, {}));
  EXPECT_EQ(FindFailure(), DiskPhase::Read) << "no anchor";
  WriteBytes(g.game(), WithAnchors(8000, {100}));
  EXPECT_EQ(FindFailure(), DiskPhase::Read) << "names before the file";
  WriteBytes(g.game(), WithAnchors(3000, {1000}));
  EXPECT_EQ(FindFailure(), DiskPhase::Read) << "table past the end";
  // With one of these directories present a game might be found there, so the check without a file
  // cannot be made; the three above have run by then.
  if (fs::exists("/games/cricket") || fs::exists("/cricket")) GTEST_SKIP() << "game dirs exist";
  fs::remove(g.game());
  EXPECT_EQ(FindFailure(), DiskPhase::Read) << "no game file";
  EXPECT_EQ(GamePath(), "");
  EXPECT_EQ(OpenGame("rb"), nullptr);
}

TEST(PlayerTableOffset, SearchesOnceAndDrawsNothing) {
  ScriptConsole sc;
  con::clrscr();
  con::Screen before = con::screen();
  GameDir g(Spec(1000, 7000));
  ASSERT_EQ(PlayerTableOffset(), 1000);
  EXPECT_TRUE(TableFound());
  EXPECT_EQ(std::memcmp(&before.cells, &con::screen().cells, sizeof before.cells), 0)
      << "the command line's commands draw nothing";
  // With the file gone, a second search could only fail, so the right answer shows that none was
  // made.
  fs::remove(g.game());
  EXPECT_EQ(PlayerTableOffset(), 1000) << "the cached table, without the file";
}

TEST(GameFileName, MatchedWithoutRegardToCase) {
  GameDir g(Spec(1000, 7000), "OVALSTR.EXE");
  EXPECT_EQ(GamePath(), "OVALSTR.EXE");
  EXPECT_EQ(PlayerTableOffset(), 1000);
  EXPECT_NE(OpenGame("r+b"), nullptr);

  // Several spellings: the exact name wins, else the first in sorted order
  // (as found by a new run; a run keeps the file it found).
  if (!NamesHaveCase(g.dir())) GTEST_SKIP() << "file names ignore case here";
  ResetLocator();
  ASSERT_TRUE(WriteGame("Ovalstr.Exe", Spec(2000, 8000)));
  // Capitals sort before small letters, so OVALSTR.EXE comes ahead of Ovalstr.Exe.
  EXPECT_EQ(GamePath(), "OVALSTR.EXE");
  ASSERT_TRUE(WriteGame("ovalstr.exe", Spec(3000, 9000)));
  // No table has been looked for since the reset, so the choice is still open and the exact name
  // wins as soon as it exists.
  EXPECT_EQ(GamePath(), "ovalstr.exe");
  ResetLocator();
  EXPECT_EQ(PlayerTableOffset(), 3000);
}

TEST(GameFileName, ADirectoryOfThatNameIsNoGame) {
  GameDir g(Spec(1000, 7000), "OVALSTR.EXE");
  if (!NamesHaveCase(g.dir())) GTEST_SKIP() << "file names ignore case here";
  fs::create_directory("ovalstr.exe");
  EXPECT_EQ(GamePath(), "OVALSTR.EXE");
  EXPECT_EQ(PlayerTableOffset(), 1000);
}

TEST(DiskReport, ExactTexts) {
  EXPECT_STREQ(DiskReport(DiskPhase::Read),
               "\n\nAn error has occurred during disk access - read phase.\n"
               "This could occur because:\n\n"
               "(1)  This editor is not located in the QUENDRIX 'OVALSTAR' root directory.\n"
               "(2)  There is a problem in reading files from your hard disk.\n\n\n");
  EXPECT_STREQ(DiskReport(DiskPhase::Write),
               "\n\nAn error has occurred during disk access - write phase.\n"
               "This could occur because:\n\n"
               "(1)  This editor is not located in the QUENDRIX 'OVALSTAR' root directory.\n"
               "(2)  There is a problem in writing files to your hard disk\n"
               "(3)  Your hard disk is full ( This editor requires 800K of hard disk space ).\n"
               "\n\n");
  try {
    DiskFail(DiskPhase::Write);
    FAIL() << "DiskFail returned";
  } catch (const DiskError& e) {
    EXPECT_EQ(e.phase, DiskPhase::Write);
  }
}

}  // namespace
