// The journal belongs to its game alone: other files beside it, entries
// under its name that are no journal, journals that would write outside the
// editor's bytes, hard links in other folders, and other programs acting
// between the journal and the write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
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
#include "support/old_journal.h"
#include "support/seams.h"

namespace {

namespace fs = std::filesystem;

// Player 1 written once (the safety copy stands), then a second write of it
// killed at its first write to the game: the complete journal stays, as
// after kill -9. The game is then torn by hand, half new. Returns the game
// as it was before the killed write.
std::vector<uint8_t> TornAfterAKill(const GameDir& g, const std::function<bool()>& journal_there =
                                                          [] { return fs::exists("ovalstr.jnl"); }) {
  UseGamePath("ovalstr.exe");
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 151;
  PutPlayer(1, r.player, r.titles);
  UseGamePath("ovalstr.exe");
  r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 152;
  r.player.name[0] = '#';
  bool journal_synced = false;
  plat::SetStepHook([&](plat::Step s) {
    if (journal_synced && s == plat::Step::Write) return plat::StepFault::Kill;
    if (s == plat::Step::Sync && journal_there()) journal_synced = true;
    return plat::StepFault::None;
  });
  EXPECT_THROW(PutPlayer(1, r.player, r.titles), plat::Killed);
  plat::SetStepHook({});
  const std::vector<uint8_t> before = g.bytes();
  std::vector<uint8_t> torn = before;
  torn[kTable + 2] = 152;
  WriteBytes(g.game(), torn);
  UseGamePath("");
  return before;
}

struct Start {
  std::vector<std::string> notices;
  std::optional<DiskError> error;
};
// A new run on `path` (empty: the search path) that reads player 1.
Start NextStart(const std::string& path = "") {
  UseGamePath(path);
  Start s;
  SetNotice([&](const std::string& line) { s.notices.push_back(line); });
  s.error = Raised([] { ReadAllTeams(); });
  SetNotice({});
  UseGamePath("");
  return s;
}

// Reading the safety copy, or any other file of the game's stem, leaves the
// game's journal alone: only the game itself takes it back.
TEST(JournalBinding, AnotherFileOfTheStemNeverTakesTheJournal) {
  for (const char* other : {"ovalstr.bak", "ovalstr.old"}) {
    SCOPED_TRACE(other);
    GameDir g(SmallSpec());
    const std::vector<uint8_t> before = TornAfterAKill(g);
    if (!fs::exists(other)) fs::copy_file("ovalstr.bak", other);
    const std::vector<uint8_t> torn = g.bytes();
    Start s = NextStart(other);
    EXPECT_FALSE(s.error) << s.error->reason;
    EXPECT_EQ(s.notices, std::vector<std::string>{});
    EXPECT_TRUE(fs::exists("ovalstr.jnl"));
    EXPECT_EQ(g.bytes(), torn);
    s = NextStart();
    ASSERT_FALSE(s.error) << s.error->reason;
    EXPECT_EQ(s.notices, std::vector<std::string>{"ovalstr.exe: a change cut short was undone from ovalstr.jnl."});
    EXPECT_EQ(g.bytes(), before);
  }
}

// A game file whose journal would have its own name is refused before
// anything is read or removed: named so, or reached through a link.
TEST(JournalBinding, AGameNamedLikeItsJournalIsRefused) {
  const std::pair<const char*, const char*> cases[] = {{"season1.jnl", "season1.jnl"}, {"ovalstr.exe", "GAME.JNL"}};
  for (const auto& [use, real] : cases) {
    SCOPED_TRACE(use);
    GameDir g(SmallSpec());
    fs::rename("ovalstr.exe", real);
    if (std::string(use) != real) fs::create_symlink(real, use);
    Start s = NextStart(use);
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->reason, std::string(real) + " has the name its own journal would have: rename the game file.");
    EXPECT_EQ(ReadFileBytes(real), g.original());
  }
}

// An entry under the journal's name that is no journal of the editor's is
// never removed nor opened, and stops the run with a line that says what it
// is. The alarm ends the child should anything wait on the FIFO.
TEST(JournalBinding, EntriesThatAreNoJournalAreKeptAndNamed) {
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[] { WriteBytes("ovalstr.jnl", {'n', 'o', 't', 'e', 's'}); }, "ovalstr.jnl is not a journal of ovsedit: move it away."},
      {[] { ASSERT_EQ(mkfifo("ovalstr.jnl", 0600), 0); },
       "ovalstr.jnl is not an ordinary file (a FIFO or a device), not a journal: move it away."},
      {[] { fs::create_symlink("/dev/zero", "ovalstr.jnl"); },
       "ovalstr.jnl is not an ordinary file (a FIFO or a device), not a journal: move it away."},
      {[] { fs::create_directory("ovalstr.jnl"); }, "ovalstr.jnl is a directory, not a journal: move it away."},
      {[] { fs::create_symlink("nowhere", "ovalstr.jnl"); }, "ovalstr.jnl is a link to nothing, not a journal: move it away."},
  };
  for (const auto& [make, line] : cases) {
    SCOPED_TRACE(line);
    GameDir g(SmallSpec());
    make();
    EXPECT_EXIT(
        {
          alarm(10);
          Start s = NextStart();
          _exit(s.error && s.error->reason == line && fs::symlink_status("ovalstr.jnl").type() != fs::file_type::not_found
                    ? 0
                    : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(g.bytes(), g.original());
  }
}

// Where the journal's first range and first guarded span lie.
constexpr size_t kHeader = 8 + 5 * 8;
constexpr size_t kFirstRange = kHeader + 4;

// A journal with a right checksum whose range or guarded span lies outside
// the titles and the table (in the game's code, on the anchor text) is
// refused whole: not a byte of it is written.
TEST(JournalBinding, AJournalOutsideTheEditorsBytesIsRefusedWhole) {
  const std::pair<const char*, std::function<void(std::vector<uint8_t>&, int64_t)>> cases[] = {
      {"a range in the code", [](std::vector<uint8_t>& j, int64_t) { j[kFirstRange] = 0xF4, j[kFirstRange + 1] = 0x01; }},
      {"a range on the anchor text",
       [](std::vector<uint8_t>& j, int64_t) {
         const int64_t at = kTable - 10;
         for (int i = 0; i < 8; ++i) j[kFirstRange + size_t(i)] = uint8_t(uint64_t(at) >> (8 * i));
       }},
      {"a guarded span over the whole file",
       [](std::vector<uint8_t>& j, int64_t) {
         // The spans follow the ranges: their count, then offset and length each.
         size_t len = j[kFirstRange + 8] | size_t(j[kFirstRange + 9]) << 8;
         size_t span = kFirstRange + 12 + 2 * len + 4;
         for (int i = 0; i < 8; ++i) j[span + size_t(i)] = 0;
       }},
  };
  for (const auto& [what, craft] : cases) {
    SCOPED_TRACE(what);
    GameDir g(SmallSpec());
    TornAfterAKill(g);
    std::vector<uint8_t> j = ReadFileBytes("ovalstr.jnl");
    craft(j, kTable);
    ResealJournal(j);
    WriteBytes("ovalstr.jnl", j);
    const std::vector<uint8_t> torn = g.bytes();
    Start s = NextStart();
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->reason,
              "ovalstr.jnl would write outside the team names and the player table, so none of it was used: move it away.");
    EXPECT_EQ(g.bytes(), torn);
    EXPECT_TRUE(fs::exists("ovalstr.jnl"));
  }
}

// The user's state folder for the test's own journals.
struct StateHome {
  std::string old;
  bool had = false;
  explicit StateHome(const std::string& dir) {
    if (const char* v = std::getenv("XDG_STATE_HOME")) old = v, had = true;
    setenv("XDG_STATE_HOME", dir.c_str(), 1);
  }
  ~StateHome() { had ? setenv("XDG_STATE_HOME", old.c_str(), 1) : unsetenv("XDG_STATE_HOME"); }
};

// A game with a hard link in another folder keeps its journal in the
// journals' own folder, named by its identity: a run through the other
// name finds it and undoes the change there, and says where it was.
TEST(JournalBinding, AHardLinkInAnotherFolderFindsTheJournal) {
  GameDir g(SmallSpec());
  StateHome home(g.dir() + "/state");
  fs::create_directory("B");
  fs::create_hard_link("ovalstr.exe", "B/ovalstr.exe");
  const std::string journals = g.dir() + "/state/ovsedit";
  const std::vector<uint8_t> before = TornAfterAKill(g, [&] { return !Listing(journals).empty(); });
  const std::vector<std::string> seen = Listing(journals);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(fs::exists("ovalstr.jnl"));
  EXPECT_FALSE(fs::exists("B/ovalstr.jnl"));
  Start s = NextStart("B/ovalstr.exe");
  ASSERT_FALSE(s.error) << s.error->reason;
  EXPECT_EQ(s.notices, std::vector<std::string>{"ovalstr.exe: a change cut short was undone from " + g.dir() +
                                                "/state/ovsedit/" + seen[0] + "."});
  EXPECT_EQ(g.bytes(), before);
  EXPECT_EQ(Listing(g.dir() + "/state/ovsedit"), std::vector<std::string>{});
}

// The editor before kept its journals beside the game alone: one of its
// journals in the journals' own folder, though named by this game's
// identity, was never its doing, and is left alone.
TEST(JournalBinding, AJournalOfTheEditorBeforeInTheJournalsFolderIsLeftAlone) {
  GameDir g(SmallSpec());
  StateHome home(g.dir() + "/state");
  const std::vector<uint8_t> before = TornAfterAKill(g);
  const std::vector<uint8_t> torn = g.bytes();
  const std::vector<uint8_t> old = AsFirstVersion(ReadFileBytes("ovalstr.jnl"), before);
  fs::remove("ovalstr.jnl");
  struct stat st {};
  ASSERT_EQ(stat("ovalstr.exe", &st), 0);
  fs::create_directories(g.dir() + "/state/ovsedit");
  const std::string path =
      g.dir() + "/state/ovsedit/" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".jnl";
  WriteBytes(path, old);
  Start s = NextStart();
  ASSERT_TRUE(s.error);
  EXPECT_EQ(s.error->reason, path + " does not fit the game file as it is now: move it away.");
  EXPECT_EQ(g.bytes(), torn);
  EXPECT_EQ(ReadFileBytes(path), old);
}

// Another program acts in the time the journal's syncs take: a byte of a
// player rewritten, or another file renamed onto the game's name. The check
// made again right before the write finds it; nothing is written and the
// journal goes.
TEST(JournalBinding, AChangeWhileTheJournalIsSyncedWritesNothing) {
  const std::pair<const char*, std::function<void(const GameDir&)>> cases[] = {
      {"a player rewritten",
       [](const GameDir& g) {
         std::vector<uint8_t> b = g.bytes();
         b[kTable + 100 * 42 + 22] ^= 0x20;
         WriteBytes(g.game(), b);
       }},
      {"another file renamed onto the name",
       [](const GameDir& g) {
         fs::copy_file(g.game(), "other");
         fs::rename("other", g.game());
       }},
  };
  for (const auto& [what, act] : cases) {
    SCOPED_TRACE(what);
    GameDir g(SmallSpec());
    PlayerAndTitles first = ReadPlayerAndTitles(2);
    first.player.bat_skill = 99;
    PutPlayer(2, first.player, first.titles);  // the safety copy stands
    for (const WriteOp& op : WriteOps()) {
      SCOPED_TRACE(op.name);
      ResetLocator();
      auto write = op.read();
      bool acted = false;
      plat::SetStepHook([&](plat::Step s) {
        // The journal's folder synced: the last step before the check.
        if (!acted && s == plat::Step::Sync && fs::exists("ovalstr.jnl")) {
          std::vector<uint8_t> j = ReadFileBytes("ovalstr.jnl");
          if (!j.empty()) act(g), acted = true;
        }
        return plat::StepFault::None;
      });
      std::optional<DiskError> e = Raised(write);
      plat::SetStepHook({});
      const std::vector<uint8_t> after = g.bytes();
      ASSERT_TRUE(acted);
      ASSERT_TRUE(e);
      EXPECT_EQ(e->reason, kChangedElsewhere);
      EXPECT_FALSE(fs::exists("ovalstr.jnl"));
      ResetLocator();
      // What the other program left is what the file holds.
      ReadAllTeams();
      EXPECT_EQ(g.bytes(), after);
    }
  }
}

// The name is given to another file after the check, while the game is
// written: the bytes went into the file that was replaced, and the user is
// told the change was not made.
TEST(JournalBinding, ANameReplacedDuringTheWriteIsReportedAsNotMade) {
  GameDir g(SmallSpec());
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 151;
  PutPlayer(1, r.player, r.titles);
  ResetLocator();
  r = ReadPlayerAndTitles(1);
  r.player.bat_skill = 152;
  fs::copy_file(g.game(), "other");
  const std::vector<uint8_t> replacement = ReadFileBytes("other");
  bool replaced = false;
  bool journal_synced = false;
  plat::SetStepHook([&](plat::Step s) {
    if (s == plat::Step::Sync && fs::exists("ovalstr.jnl")) journal_synced = true;
    if (journal_synced && !replaced && s == plat::Step::Write) fs::rename("other", g.game()), replaced = true;
    return plat::StepFault::None;
  });
  std::optional<DiskError> e = Raised([&] { PutPlayer(1, r.player, r.titles); });
  plat::SetStepHook({});
  ASSERT_TRUE(replaced);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->phase, DiskPhase::Write);
  EXPECT_NE(e->reason.find("ovalstr.exe was replaced by another file while it was written"), std::string::npos)
      << e->reason;
  EXPECT_NE(e->reason.find("was not made"), std::string::npos) << e->reason;
  EXPECT_EQ(g.bytes(), replacement);
  EXPECT_FALSE(fs::exists("ovalstr.jnl"));
}

// A journal whose old bytes went back but which cannot be removed (a user
// who may write the game but not its folder): the run goes on and says
// exactly that. Root may remove anything, so the child is another user.
TEST(JournalBinding, UndoneButNotRemovedSaysSo) {
  constexpr uid_t kNobody = 65534;
  GameDir g(SmallSpec());
  const std::vector<uint8_t> before = TornAfterAKill(g);
  const uid_t user = geteuid() == 0 ? kNobody : geteuid();
  for (const char* f : {"ovalstr.exe", "ovalstr.jnl", "ovalstr.bak"}) ASSERT_EQ(chown(f, user, gid_t(-1)), 0);
  ASSERT_EQ(chmod(g.dir().c_str(), 0555), 0);
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
        Start s = NextStart();
        for (const std::string& n : s.notices) std::fprintf(stderr, "%s\n", n.c_str());
        if (s.error) std::fprintf(stderr, "error: %s\n", s.error->reason.c_str());
        _exit(s.error ? 1 : 0);
      },
      testing::ExitedWithCode(0),
      "^ovalstr.exe: a change cut short was undone from ovalstr.jnl, but ovalstr.jnl could not be removed: "
      "remove it.\n$");
  chmod(g.dir().c_str(), 0755);
  EXPECT_EQ(g.bytes(), before);
}

}  // namespace
