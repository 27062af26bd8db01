// Escape in every text entry and dialog leaves the game file and the
// folder as they were, and no control character reaches a name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "gamedata/storage.h"
#include "screens/screens.h"

namespace {

struct EscCase {
  const char* what;
  std::string keys;  // from the player editor's prompt, ending with its Q
};

TEST(Escape, CancelsEveryEntryOfThePlayerEditor) {
  const EscCase cases[] = {
      {"player name", "pAb\x1bq"},
      {"team name", "tAb\x1bq"},
      {"team abbreviation", "rAb\x1bq"},
      {"batting skill", "g12\x1bq"},
      {"batting average", "h45.5\x1bq"},
      {"bowling skill", "i9\x1bq"},
      {"bowling average", "j20\x1bq"},
      {"fielding skill", "l3.5\x1bq"},
      {"running skill", "m7\x1bq"},
      {"randomiser, level", " 7\x1bq"},
      {"randomiser, strictness", " 7\r3\x1bq"},
      {"photo picker", "b" + Ext(con::key::Down) + "\x1bq"},
  };
  for (const EscCase& c : cases) {
    EditorBench b;
    b.Run(1, c.keys);
    EXPECT_EQ(b.dir.bytes(), b.dir.original()) << c.what;
    EXPECT_EQ(Listing(b.dir.dir()), std::vector<std::string>{"ovalstr.exe"})
        << c.what << ": nothing written, not even the safety copy";
    EXPECT_EQ(b.script.pending(), 0u) << c.what;
  }
}

TEST(Escape, CancelsTheTeamFileDialogs) {
  for (bool save : {true, false}) {
    EditorBench b;
    b.session.team = 2;
    b.script.keys("AUS\x1b");
    EXPECT_EQ(save ? SaveTeam(b.session) : LoadTeam(b.session), 1);
    EXPECT_EQ(Listing(b.dir.dir()), std::vector<std::string>{"ovalstr.exe"}) << save;
    EXPECT_EQ(b.dir.bytes(), b.dir.original()) << save;
    EXPECT_EQ(b.script.pending(), 0u) << save;
  }
}

// Ctrl+letters and the like are dropped as they are typed: the name holds
// the printable characters only.
TEST(Escape, NoControlCharacterReachesAName) {
  EditorBench b;
  b.Run(1, "pA\x01" "b\x07\t\x7f" "c\rrX\x02Y\x1fZ\rq");
  PlayerRecord p = b.Record(1);
  EXPECT_STREQ(p.name, "Abc");
  std::vector<uint8_t> bytes = b.dir.bytes();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + b.AbbrAt(1)), 3), "XYZ");
}

}  // namespace
