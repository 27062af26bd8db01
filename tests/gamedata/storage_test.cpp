// Players, team titles and team blocks in the game file, the safety copy
// made before the first change, and the team block operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "gamedata/storage.h"
#include "gamedata/write_ops.h"
#include "support/disk_failure.h"
#include "support/gamedir.h"
#include "support/fs_probes.h"
#include "support/seams.h"

namespace {

namespace fs = std::filesystem;

// Runs reads and writes of players, titles and team blocks on small generated games and compares
// the file byte by byte with what it held before. A test typically reads a record with its titles,
// changes it in memory, puts it back and then looks at the raw bytes as well as at a fresh read.
// The first write of a run also makes or checks ovalstr.bak, and a copy that cannot be made or
// trusted stops the write. The table's place and the chosen file outlast single calls, so
// ResetLocator stands for the start of a new run.
const GameSpec kSmall = SmallSpec();
// The name block is 78 bytes at 594, the abbreviations are 8 times 4 bytes at 672, and 296 other
// bytes fill 704 to 999. Player n starts at 1000 + (n - 1) * 42 and team t at 1000 + (t - 1) *
// 672, both counted from 1.
constexpr int kNames = 1000 - 406, kAbbrs = 1000 - 328, kTable = 1000;

std::vector<uint8_t> Range(const std::vector<uint8_t>& d, size_t from, size_t n) {
  return {d.begin() + long(from), d.begin() + long(from + n)};
}

// Every byte that differs lies in the name block, the abbreviation table or
// the player table.
void ExpectOnlyTablesChanged(const std::vector<uint8_t>& before, const std::vector<uint8_t>& now) {
  // Sizes are compared first because the loop indexes both vectors by the length of one.
  ASSERT_EQ(before.size(), now.size());
  for (size_t i = 0; i < now.size(); ++i) {
    // Bytes 594 to 703 and 1000 to 6375 may change. The 296 bytes between them may not, although
    // they lie between two tables that are written.
    bool allowed = (i >= size_t(kNames) && i < size_t(kAbbrs + 32)) ||
                   (i >= size_t(kTable) && i < size_t(kTable + 128 * 42));
    if (!allowed) {
      ASSERT_EQ(before[i], now[i]) << "byte " << i << " changed";
    }
  }
}

// Builds what the name block should hold: each name followed by one NUL, with no padding to a
// fixed width.
std::vector<uint8_t> Packed(std::initializer_list<std::string> names) {
  std::vector<uint8_t> out;
  for (const std::string& n : names) {
    out.insert(out.end(), n.begin(), n.end());
    out.push_back(0);
  }
  return out;
}

// The field is cleared first, so a shorter name leaves no tail of the old one. The name must be
// shorter than the field to keep its ending NUL; the longest used here has 74 characters.
void SetName(TeamTitles& titles, int t, const std::string& name) {
  std::memset(titles[t].name, 0, sizeof titles[t].name);
  std::memcpy(titles[t].name, name.data(), name.size());
}

// Decodes the record straight from the file's bytes, without the storage reads it is compared
// with. Player 5, for example, is unpacked from 1000 + 4 * 42 = 1168.
PlayerRecord Stored(const std::vector<uint8_t>& file, int n) {
  PlayerRecord p{};
  UnpackRecord(file.data() + kTable + (n - 1) * 42, p);
  return p;
}

// Compares the whole struct, so leftover bytes after a name's NUL count as a difference too, which
// a comparison of the strings would miss.
bool Same(const PlayerRecord& a, const PlayerRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Storage, ReadTeamAndTitlesReadsAllTitlesAndItsBlock) {
  GameDir g(kSmall);
  TeamAndTitles r = ReadTeamAndTitles(3);
  const TeamBlock& block = r.block;
  // Index 0 is a placeholder, because titles are indexed by team number from 1 to 8.
  const char* names[9] = {"", "Wombat Downs", "Amberland", "Fenmark", "Quoll Bay",
                          "Tarnvale", "Lowmoor", "Saltreach", "Korrin"};
  const char* abbrs[9] = {"", "WDN", "AMB", "FEN", "QBY", "TRN", "LOW", "SAL", "KOR"};
  for (int t = 1; t <= kTeams; ++t) {
    EXPECT_STREQ(r.titles[t].name, names[t]);
    EXPECT_STREQ(r.titles[t].abbr, abbrs[t]);
  }
  // Two teams of 16 players come before team 3, so its block starts 32 records into the table.
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.end()),
            Range(g.original(), kTable + 32 * 42, 672)) << "players 33..48";
}

TEST(Storage, ReadPlayerReadsWholeRecords) {
  GameDir g(kSmall);
  for (int n : {1, 5, 100, 128}) {
    EXPECT_TRUE(Same(ReadPlayer(n), Stored(g.original(), n))) << "player " << n;
    EXPECT_TRUE(Same(ReadPlayerAndTitles(n).player, Stored(g.original(), n))) << "player " << n;
  }
  // The stored name takes bytes 22 to 41 of the 42-byte record, so a 20-character name leaves no
  // room for a NUL and the read has to supply one.
  EXPECT_STREQ(ReadPlayer(5).name, "Bartholomew Quintrel") << "20 characters, stored without a NUL";
  EXPECT_EQ(g.original()[kTable + 4 * 42 + 41], 'l');
}

TEST(Storage, PutPlayerWritesTheRecordAndAllTitles) {
  GameDir g(kSmall);
  PlayerAndTitles r = ReadPlayerAndTitles(17);
  r.player.bat_skill = 200;
  r.player.flags = 0x1F3;  // only the low 8 bits are stored
  std::memcpy(r.player.name, "Ferdinand Wolstenham", 20);
  std::memcpy(r.titles[2].abbr, "AMX", 4);
  PutPlayer(17, r.player, r.titles);
  std::vector<uint8_t> now = g.bytes();
  ExpectOnlyTablesChanged(g.original(), now);
  EXPECT_EQ(now[kTable + 16 * 42 + 2], 200);
  EXPECT_EQ(now[kTable + 16 * 42 + 21], 0xF3);
  // Packed adds a NUL that the record has no room for; taking 20 bytes drops it.
  EXPECT_EQ(Range(now, kTable + 16 * 42 + 22, 20), Range(Packed({"Ferdinand Wolstenham"}), 0, 20));
  EXPECT_EQ(Range(now, kAbbrs + 4, 4), Packed({"AMX"}));
  // The check above lets the whole player table change, so the other 127 records are compared one
  // by one.
  for (int n = 1; n <= kPlayers; ++n) {
    if (n == 17) continue;
    EXPECT_EQ(Range(now, kTable + (n - 1) * 42, 42), Range(g.original(), kTable + (n - 1) * 42, 42))
        << "player " << n;
  }
  // Cleared so that the values checked next can only come from the file.
  std::memset(&r.player, 0, sizeof r.player);
  r = ReadPlayerAndTitles(17);
  EXPECT_EQ(r.player.bat_skill, 200);
  EXPECT_STREQ(r.player.name, "Ferdinand Wolstenham");
  EXPECT_STREQ(r.titles[2].abbr, "AMX");
}

// Names are packed one after another; what follows the last NUL stays.
TEST(Storage, NameBlockFollowsNamesThatGrowAndShrink) {
  GameDir g(kSmall);
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  // The names had 67 characters; with three more, 70 characters and eight NULs make exactly 78
  // bytes.
  SetName(r.titles, 3, "Fenmarkxyz");  // 7 -> 10: later names move 3 bytes; 70 in all
  PutPlayer(1, r.player, r.titles);
  std::vector<uint8_t> grown = g.bytes();
  std::vector<uint8_t> full = Packed({"Wombat Downs", "Amberland", "Fenmarkxyz", "Quoll Bay",
                                      "Tarnvale", "Lowmoor", "Saltreach", "Korrin"});
  ASSERT_EQ(full.size(), 78u);
  EXPECT_EQ(Range(grown, kNames, 78), full) << "70 characters fill the block to its last byte";
  EXPECT_EQ(Range(grown, kAbbrs, 32), Range(g.original(), kAbbrs, 32));

  SetName(r.titles, 3, "Fen");  // 7 characters shorter: the old last bytes stay
  PutPlayer(1, r.player, r.titles);
  std::vector<uint8_t> shrunk = g.bytes();
  std::vector<uint8_t> packed = Packed({"Wombat Downs", "Amberland", "Fen", "Quoll Bay",
                                        "Tarnvale", "Lowmoor", "Saltreach", "Korrin"});
  EXPECT_EQ(Range(shrunk, kNames, packed.size()), packed);
  // The packed names now take 71 bytes. Bytes 71 to 77 still hold the earlier "Korrin" and its
  // NUL, which looks like a ninth name, so a reader must stop after eight.
  EXPECT_EQ(Range(shrunk, kNames + packed.size(), 78 - packed.size()),
            Range(grown, kNames + packed.size(), 78 - packed.size()));
  r = ReadPlayerAndTitles(1);
  EXPECT_STREQ(r.titles[3].name, "Fen");
  EXPECT_STREQ(r.titles[8].name, "Korrin");
}

// Names too long for the block are cut so that each ends with a NUL inside
// it; nothing reaches the abbreviation table.
TEST(Storage, OverlongNamesNeverSpill) {
  GameDir g(kSmall);
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  SetName(r.titles, 1, std::string(74, 'A'));
  PutPlayer(1, r.player, r.titles);
  std::vector<uint8_t> now = g.bytes();
  ExpectOnlyTablesChanged(g.original(), now);
  // 74 letters and a NUL take 75 of the 78 bytes. The three left hold "Am" and a NUL, so Amberland
  // is cut, and nothing remains for teams 3 to 8, which read back as empty.
  std::vector<uint8_t> want(74, 'A');
  want.push_back(0);
  for (uint8_t c : {'A', 'm', '\0'}) want.push_back(c);
  EXPECT_EQ(Range(now, kNames, 78), want);
  EXPECT_EQ(Range(now, kAbbrs, 32), Range(g.original(), kAbbrs, 32));
  r = ReadPlayerAndTitles(1);
  EXPECT_EQ(std::string(r.titles[1].name), std::string(74, 'A'));
  EXPECT_STREQ(r.titles[2].name, "Am");
  for (int t = 3; t <= kTeams; ++t) EXPECT_STREQ(r.titles[t].name, "") << "team " << t;
}

// A block without NULs: the first name ends with the block, cut to the
// field, and the others are empty.
TEST(Storage, NameBlockWithoutTerminators) {
  GameDir g(kSmall);
  std::vector<uint8_t> d = g.bytes();
  // All 78 bytes become letters, so the end of the block is the only thing that can end the first
  // name.
  std::fill(d.begin() + kNames, d.begin() + kNames + 78, 'C');
  std::FILE* f = std::fopen(g.game().c_str(), "wb");
  ASSERT_TRUE(f && std::fwrite(d.data(), 1, d.size(), f) == d.size() && std::fclose(f) == 0);
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  EXPECT_EQ(std::string(r.titles[1].name), std::string(74, 'C'));
  for (int t = 2; t <= kTeams; ++t) EXPECT_STREQ(r.titles[t].name, "") << "team " << t;
}

TEST(Storage, PutTeamWritesOnlyItsBlock) {
  GameDir g(kSmall);
  TeamBlock block = ReadTeam(2);
  SwapPlayersInBlock(1, 16, block);
  PutTeam(2, block);
  std::vector<uint8_t> now = g.bytes();
  ExpectOnlyTablesChanged(g.original(), now);
  // These 406 bytes are everything from the first name up to the table: a team write must leave
  // the titles alone as well.
  EXPECT_EQ(Range(now, kNames, 78 + 32 + 296), Range(g.original(), kNames, 78 + 32 + 296));
  EXPECT_EQ(Range(now, kTable + 672, 672), std::vector<uint8_t>(block.begin(), block.end()));
  // The new first record has to be the old sixteenth. This ties the result to the original file
  // and not just to the block that was passed in.
  EXPECT_EQ(Range(now, kTable + 672, 42), Range(g.original(), kTable + 672 + 15 * 42, 42));
}

void Put(TeamTitle& t, const std::string& name, const char* abbr = "AAA") {
  std::memset(&t, 0, sizeof t);
  std::memcpy(t.name, name.data(), name.size());
  // At most four bytes are copied, so "Very" fills the abbreviation without a NUL, while "ast"
  // keeps the zero left by the clearing.
  std::memcpy(t.abbr, abbr, std::min<size_t>(4, std::strlen(abbr)));
}

// The titles lie ahead of the player table, so the anchor text must not
// come out of their packed bytes, alone or with the file's bytes around
// them; the search compares letters as they are.
TEST(TitlesHideTable, AnchorInTheTitlesOrRunningIntoTheirNeighbours) {
  // The window holds the bytes before the titles, the titles and the bytes after. The case that
  // writes five letters at kBefore + 3 needs a margin of 8 to touch the first name: they fill
  // bytes 3 to 7 and the block begins at 8.
  constexpr size_t kBefore = 0, kBlock = kTitlesMargin, kAfter = kTitlesMargin + kTitlesSize;
  struct Case {
    const char* what;
    std::function<void(TeamTitle*, TitlesWindow&)> set;
    bool hides;
  };
  // Writes the text without its NUL, which would otherwise break the run into the bytes that
  // follow.
  auto bytes = [](TitlesWindow& w, size_t at, const char* text) {
    std::memcpy(w.data() + at, text, std::strlen(text));
  };
  const Case cases[] = {
      {"short names", [](TeamTitle*, TitlesWindow&) {}, false},
      {"inside one name", [](TeamTitle* t, TitlesWindow&) { Put(t[3], "KaFlVery fastat"); }, true},
      {"the last name alone", [](TeamTitle* t, TitlesWindow&) { Put(t[8], "Very fast"); }, true},
      {"letters in another case",
       [](TeamTitle* t, TitlesWindow&) { Put(t[3], "very Fast"); Put(t[4], "VERY FAST"); }, false},
      {"across two names, their NUL between",
       [](TeamTitle* t, TitlesWindow&) { Put(t[1], "Very"); Put(t[2], " fast"); }, false},
      {"the bytes before into the first name",
       [&](TeamTitle* t, TitlesWindow& w) { bytes(w, kBefore + 3, "Very "); Put(t[1], "fast"); }, true},
      {"the block's old last bytes into the first abbreviation",
       [&](TeamTitle* t, TitlesWindow& w) {
         // Eight one-letter names pack into 16 bytes, so the last six of the block keep their old
         // content. "Very f" there and the first abbreviation "ast" join into the anchor.
         bytes(w, kBlock + kNameBlockSize - 6, "Very f");
         Put(t[1], "A", "ast");
       },
       true},
      {"the old last bytes, a name's NUL between",
       [&](TeamTitle* t, TitlesWindow& w) {
         bytes(w, kBlock + kNameBlockSize - 6, "Very f");
         // Seven short names take 14 bytes and this one 64 with its NUL, 78 in all. The packed
         // names therefore overwrite the old "Very f", and a NUL stands before the abbreviation.
         Put(t[8], std::string(63, 'H'));  // the packed names fill the block
         Put(t[1], "A", "ast");
       },
       false},
      {"the last abbreviation's fourth byte into the bytes after",
       [&](TeamTitle* t, TitlesWindow& w) { Put(t[8], "H", "Very"); bytes(w, kAfter, " fast"); }, true},
  };
  for (const Case& c : cases) {
    TeamTitles teams;
    // Each team starts with a one-letter name, A to H, so a case sets only the titles it is about.
    for (int t = 1; t <= kTeams; ++t) Put(teams[t], std::string(1, char('A' + t - 1)));
    TitlesWindow w;
    // A dot is not in the anchor, so the surroundings add nothing unless a case writes there.
    w.fill('.');
    c.set(teams.data(), w);
    EXPECT_EQ(TitlesHideTable(teams, w), c.hides) << c.what;
  }
}

// The last guard: such titles are never written, whoever set them.
TEST(Storage, TitlesThatWouldHideTheTableAreNeverWritten) {
  EXPECT_LE(std::strlen(kTitlesHideTable), 80u);
  GameDir g(kSmall);
  TeamAndTitles team = ReadTeamAndTitles(2);
  SetName(team.titles, 2, "Very fast");
  const PlayerRecord first = ReadPlayer(1);
  // Both writers that take titles are tried with the same bad name, since the rule must hold
  // whichever way the titles arrive.
  const std::function<void()> writes[] = {[&] { PutPlayer(1, first, team.titles); },
                                          [&] { PutWholeTeam(2, team.block, team.titles); }};
  for (const auto& write : writes) {
    std::optional<DiskError> e = Raised(write);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->phase, DiskPhase::Write);
    EXPECT_EQ(e->reason, kTitlesHideTable);
    EXPECT_EQ(g.bytes(), g.original());
  }

  // The game's own bytes before the block can complete the text.
  std::vector<uint8_t> d = g.original();
  // These are bytes 589 to 593, just ahead of the first name. The game still reads normally,
  // because "Very Wombat" is no anchor; only a first name beginning with "fast" would complete it.
  std::memcpy(d.data() + kNames - 5, "Very ", 5);
  std::FILE* f = std::fopen(g.game().c_str(), "r+b");
  ASSERT_TRUE(f && std::fwrite(d.data(), 1, d.size(), f) == d.size() && std::fclose(f) == 0);
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  SetName(r.titles, 1, "fast");
  // value_or keeps a write that wrongly succeeds a plain mismatch of reasons, where dereferencing
  // an empty optional would be undefined.
  EXPECT_EQ(Raised([&] { PutPlayer(1, r.player, r.titles); }).value_or(DiskError{}).reason, kTitlesHideTable);
  EXPECT_EQ(g.bytes(), d);
  SetName(r.titles, 1, "Fast");
  PutPlayer(1, r.player, r.titles);
  std::vector<uint8_t> now = g.bytes();
  // The first anchor in a file wins, so one completed at 589 would have hidden the real one at
  // 990. The capital F avoids that, and the table is still found at 1000.
  EXPECT_EQ(LocateTable(now.data(), now.size()), kTable);
}

TEST(SafetyCopy, MadeOnceBeforeTheFirstWriteAndNeverOverwritten) {
  GameDir g(kSmall);
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  TeamBlock block = ReadTeam(1);
  EXPECT_FALSE(fs::exists("ovalstr.bak")) << "reading makes no copy";
  r.player.byte1 = 7;
  PutPlayer(1, r.player, r.titles);
  EXPECT_EQ(ReadFileBytes("ovalstr.bak"), g.original());
  EXPECT_EQ(Listing(g.dir()), (std::vector<std::string>{"ovalstr.bak", "ovalstr.exe", "ovalstr.hst"}));
  r.player.byte1 = 8;
  PutPlayer(1, r.player, r.titles);
  ResetLocator();  // a new run: the copy stands, so it is kept
  SwapPlayersInBlock(2, 3, block);
  PutTeam(1, block);
  // Three writes have been made by now, the last as by a new run, and the copy still holds the
  // state before the first.
  EXPECT_EQ(ReadFileBytes("ovalstr.bak"), g.original());
  // The block was read before the player writes, so putting it back also restores player 1's old
  // byte1. The exchange of players 2 and 3 is what still sets the file apart from the original.
  EXPECT_NE(g.bytes(), g.original());
}

TEST(SafetyCopy, PutTeamMakesItToo) {
  GameDir g(kSmall);
  TeamBlock block = ReadTeam(8);
  // The block goes back unchanged, and the copy is made all the same.
  PutTeam(8, block);
  EXPECT_EQ(ReadFileBytes("ovalstr.bak"), g.original());
}

TEST(SafetyCopy, NamedInTheCaseOfTheGameFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"OVALSTR.EXE", "OVALSTR.BAK"}, {"Ovalstr.Exe", "Ovalstr.Bak"}, {"ovalstr.EXE", "ovalstr.BAK"}};
  // The extension follows the game's letter by letter, Exe to Bak and EXE to BAK, and the stem is
  // kept. The player is written back unchanged here, and the folder then holds no .hst file,
  // unlike after a write that changes something.
  for (const auto& [game, copy] : cases) {
    GameDir g(kSmall, game);
    PlayerAndTitles r = ReadPlayerAndTitles(3);
    PutPlayer(3, r.player, r.titles);
    EXPECT_EQ(Listing(g.dir()), (std::vector<std::string>{copy, game})) << game;
    EXPECT_EQ(ReadFileBytes(copy), g.original()) << game;
  }
}

// Two games whose names differ only in case each get their own copy,
// named in their own case; neither takes the other's.
TEST(SafetyCopy, EachOfTwoGamesNamedAlikeHasItsOwn) {
  GameDir g(kSmall);
  if (!NamesHaveCase(g.dir())) GTEST_SKIP() << "file names ignore case here";
  GameSpec other = kSmall;
  // Another seed gives the second game other contents, so a copy taken from the wrong file would
  // show.
  other.seed = 9;
  ASSERT_TRUE(WriteGame("OVALSTR.EXE", other));
  const std::vector<uint8_t> upper = ReadFileBytes("OVALSTR.EXE");
  for (const char* name : {"OVALSTR.EXE", "ovalstr.exe"}) {
    UseGamePath(name);
    PlayerAndTitles r = ReadPlayerAndTitles(1);
    r.player.bat_skill = 99;
    EXPECT_EQ(Failure([&] { PutPlayer(1, r.player, r.titles); }), std::nullopt) << name;
  }
  UseGamePath("");
  EXPECT_EQ(ReadFileBytes("OVALSTR.BAK"), upper);
  EXPECT_EQ(ReadFileBytes("ovalstr.bak"), g.original());
}

// An existing copy is trusted only with the game's own bytes everywhere
// but in the titles and the player table: a copy from before this editor's
// changes is, another game or edition of the same size is not.
TEST(SafetyCopy, TrustedOnlyWithTheGamesOwnBytes) {
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> copy;
    bool trusted;
  };
  const Case cases[] = {
      {"this game before its teams were changed",
       [](std::vector<uint8_t> b) {
         // The two changes sit at the outer edges of what may differ: the first byte of the name
         // block and, at 128 * 42 - 1, the last byte of the player table.
         b[kNames] = 'Q';
         b[kTable + 5375] ^= 1;
         return b;
       },
       true},
      {"another game of the same size",
       [](const std::vector<uint8_t>&) {
         GameSpec other = kSmall;
         other.seed = 9;
         return MakeGame(other);
       },
       false},
      {"another edition, one byte apart outside the teams",
       [](std::vector<uint8_t> b) {
         // Byte 593 is the last one before the name block, so an exempt range that began one byte
         // early would let this copy pass.
         b[kNames - 1] ^= 0x20;
         return b;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameDir g(kSmall);
    const std::vector<uint8_t> copy = c.copy(g.original());
    std::FILE* f = std::fopen("ovalstr.bak", "wb");
    ASSERT_TRUE(f && std::fwrite(copy.data(), 1, copy.size(), f) == copy.size() && std::fclose(f) == 0);
    PlayerAndTitles r = ReadPlayerAndTitles(1);
    r.player.bat_skill = 99;
    std::optional<DiskError> e = Raised([&] { PutPlayer(1, r.player, r.titles); });
    // Trusted or not, the copy found there is left exactly as it was.
    EXPECT_EQ(ReadFileBytes("ovalstr.bak"), copy);
    if (c.trusted) {
      EXPECT_FALSE(e) << e->reason;
      continue;
    }
    ASSERT_TRUE(e);
    EXPECT_EQ(e->reason, "Safety copy ovalstr.bak not trusted (not a copy of this game): move it away.");
    EXPECT_EQ(g.bytes(), g.original());
  }
}

// A big game, a whole number of the blocks it is read in and compared in
// halves: the copy made of it is trusted by the next run, and a copy one
// byte apart anywhere outside the teams is not, at either end of each
// half.
TEST(SafetyCopy, BigGamesComparedToTheLastByte) {
  GameSpec big = kSmall;
  big.size = 32 << 20;
  GameDir g(big);
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 99;
  ASSERT_EQ(Failure([&] { PutPlayer(1, r.player, r.titles); }), std::nullopt);
  EXPECT_EQ(ReadFileBytes("ovalstr.bak"), g.original());
  // Makes the next write meet the copy as a new run would, with the game already changed since it
  // was made.
  ResetLocator();
  r.player.bat_skill = 98;
  EXPECT_EQ(Failure([&] { PutPlayer(1, r.player, r.titles); }), std::nullopt);
  const std::vector<uint8_t> now = g.bytes();
  // The offsets are 0, 16777215, 16777216 and 33554431, so a comparison that drops a byte at the
  // start, at the middle or at the end fails here.
  for (size_t at : {size_t(0), big.size / 2 - 1, big.size / 2, big.size - 1}) {
    SCOPED_TRACE(at);
    // Each round starts again from the original, so the copy differs by this one byte outside the
    // teams and not by those of earlier rounds.
    std::vector<uint8_t> copy = g.original();
    copy[at] ^= 1;
    WriteBytes("ovalstr.bak", copy);
    ResetLocator();
    std::optional<DiskError> e = Raised([&] { PutPlayer(1, r.player, r.titles); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->reason, "Safety copy ovalstr.bak not trusted (not a copy of this game): move it away.");
    EXPECT_EQ(g.bytes(), now);
  }
}

// Without a copy nothing is written.
TEST(SafetyCopy, CopyFailureIsAWriteFailureAndLeavesTheGame) {
  GameDir g(kSmall);
  // A directory takes the copy's name, so no file can be put there.
  fs::create_directory("ovalstr.bak");
  TeamBlock block = ReadTeam(1);
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  r.player.byte1 = 99;
  EXPECT_EQ(Failure([&] { PutPlayer(1, r.player, r.titles); }), DiskPhase::Write);
  SwapPlayersInBlock(1, 2, block);
  EXPECT_EQ(Failure([&] { PutTeam(1, block); }), DiskPhase::Write);
  EXPECT_EQ(g.bytes(), g.original());
  // The listing also shows that the failed attempts left no partly made copy or other file behind.
  EXPECT_EQ(Listing(g.dir()), (std::vector<std::string>{"ovalstr.bak", "ovalstr.exe"}));
}

TEST(SafetyCopy, ReadOnlyDirectory) {
  GameDir g(kSmall);
  if (!ReadOnlyDirectoryBinds(g.dir())) GTEST_SKIP() << "read-only directories take new files here";
  // Read before the permission goes, so only the write meets the read-only directory.
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  fs::permissions(g.dir(), fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(Failure([&] { PutPlayer(1, r.player, r.titles); }), DiskPhase::Write);
  // Permission comes back before g goes out of scope, since nothing can be removed from a
  // read-only directory.
  fs::permissions(g.dir(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(g.bytes(), g.original());
}

TEST(StorageFailures, MissingGameGivesItsReport) {
  if (fs::exists("/games/cricket") || fs::exists("/cricket")) GTEST_SKIP() << "game dirs exist";
  TeamBlock block{};
  const std::pair<const char*, std::function<void()>> ops[] = {
      {"ReadPlayerAndTitles", [] { ReadPlayerAndTitles(1); }},
      {"PutPlayer", [] { PutPlayer(1, PlayerRecord{}, TeamTitles{}); }},
      {"ReadTeamAndTitles", [] { ReadTeamAndTitles(1); }},
      {"PutTeam", [&] { PutTeam(1, block); }},
  };
  // The phases follow the order of ops. A missing game is a write failure for PutPlayer but a read
  // failure for PutTeam.
  const DiskPhase phases[] = {DiskPhase::Read, DiskPhase::Write, DiskPhase::Read, DiskPhase::Read};
  for (int i = 0; i < 4; ++i) {
    // Every operation gets a new game to lose, so none depends on what an earlier one left.
    GameDir g(kSmall);
    fs::remove(g.game());
    EXPECT_EQ(Failure(ops[i].second), phases[i]) << ops[i].first;
  }
}

TEST(StorageFailures, ReadOnlyGame) {
  GameDir g(kSmall);
  if (!ReadOnlyFileBinds(g.dir())) GTEST_SKIP() << "read-only files can be written here";
  // The permissions are replaced, not reduced, leaving the owner read access alone; the two reads
  // below still work.
  fs::permissions(g.game(), fs::perms::owner_read);
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  TeamBlock block = ReadTeam(1);
  EXPECT_EQ(Failure([&] { PutPlayer(1, r.player, r.titles); }), DiskPhase::Write);
  EXPECT_EQ(Failure([&] { PutTeam(1, block); }), DiskPhase::Read);
}

// The table was found, then the file lost its end: reading the last players
// is a read failure, not a record of stale bytes.
TEST(StorageFailures, ShortReadIsAReadFailure) {
  GameDir g(kSmall);
  // The table must be found while the file is whole. Searched for afterwards, it would reach past
  // the end, and the failure would come from the search and not from the short read.
  ASSERT_EQ(PlayerTableOffset(), kTable);
  // 100 bytes of the table remain: players 1 and 2 whole and 16 bytes of player 3. Player 1 can
  // therefore still be read, while player 128, at 6334, lies wholly beyond the end.
  fs::resize_file(g.game(), kTable + 100);
  EXPECT_EQ(Failure([] { ReadPlayerAndTitles(kPlayers); }), DiskPhase::Read);
  EXPECT_EQ(Failure([] { ReadTeamAndTitles(8); }), DiskPhase::Read);
  EXPECT_EQ(Failure([] { ReadPlayerAndTitles(1); }), std::nullopt);
}

TEST(TeamBlock, PlayerInBlockTakesTheTeamPosition) {
  GameDir g(kSmall);
  TeamBlock block = ReadTeam(3);
  // A player's number is reduced to a place in the team: 35 is (35 - 1) % 16 + 1 = 3, and 48 is
  // 16.
  EXPECT_TRUE(Same(PlayerInBlock(35, block), PlayerInBlock(3, block)));
  EXPECT_TRUE(Same(PlayerInBlock(35, block), Stored(g.original(), 35)));
  EXPECT_TRUE(Same(PlayerInBlock(48, block), Stored(g.original(), 48)));
}

TEST(TeamBlock, SwapPlayersInBlockExchangesTwoRecords) {
  GameDir g(kSmall);
  TeamBlock block = ReadTeam(1);
  const TeamBlock start = block;
  SwapPlayersInBlock(1, 16, block);
  // The three comparisons cover the whole block: the old last record comes first, the old first
  // one last, and the 14 between stay where they were.
  EXPECT_TRUE(std::equal(block.begin(), block.begin() + 42, start.begin() + 15 * 42));
  EXPECT_TRUE(std::equal(block.begin() + 15 * 42, block.end(), start.begin()));
  EXPECT_TRUE(std::equal(block.begin() + 42, block.begin() + 15 * 42, start.begin() + 42));
  SwapPlayersInBlock(1, 16, block);
  EXPECT_EQ(block, start);
  // Swapping a player with himself must leave the record whole, although source and target are the
  // same bytes.
  SwapPlayersInBlock(5, 5, block);
  EXPECT_EQ(block, start);
}

}  // namespace

namespace {

// A copy of the game that turns up on the search path after the table was
// found (here an exactly named one beside an upper-case original) must not
// be read or written at the first file's offsets.
TEST(GameFileChoice, OpensStayOnTheFileTheTableWasFoundIn) {
  GameDir g(kSmall, "OVALSTR.EXE");
  if (!NamesHaveCase(g.dir())) GTEST_SKIP() << "file names ignore case here";
  // This read finds the table and with it settles the file for the rest of the run, before the
  // second game appears.
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  std::string first(r.player.name);
  GameSpec other = kSmall;
  other.seed = 7;
  // A new search would prefer this exact name, and its other seed gives it different players, so a
  // switch of file would show in the name read below.
  ASSERT_TRUE(WriteGame("ovalstr.exe", other));
  std::vector<uint8_t> intruder = ReadFileBytes("ovalstr.exe");

  r = ReadPlayerAndTitles(1);
  EXPECT_EQ(std::string(r.player.name), first);
  r.player.bat_skill = 151;
  PutPlayer(1, r.player, r.titles);
  EXPECT_EQ(ReadFileBytes("ovalstr.exe"), intruder);
  // Byte 2 of a record is bat_skill, so the write reached player 1 of the first file.
  EXPECT_EQ(ReadFileBytes("OVALSTR.EXE")[kTable + 2], 151);
}

}  // namespace
