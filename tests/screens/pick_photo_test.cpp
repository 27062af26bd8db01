// The photo picker: its list, its ends and what Return and Escape leave.
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "gamedata/storage.h"
#include "screens/screens.h"
#include "support/golden_screen.h"

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kDown = Ext(80), kUp = Ext(72);

// Opens the picker on player 7, whose photo number is 30.
int Pick(EditorBench& b, const std::string& keys) {
  b.SetAttrs(7, {{19, 30}});
  b.session.player = 7;
  ReadPlayerInto(b.session, 7);
  b.script.keys(keys);
  PickPhoto(b.session);
  EXPECT_EQ(b.script.pending(), 0u);
  return b.Record(7).photo_number;
}

std::string Padded(const char* s) {
  std::string t = s;
  t.resize(80, ' ');
  return t;
}

// Reached from the player editor, as the program reaches it, so that the
// cells the picker does not draw hold what the editor leaves.
TEST(PhotoPicker, StartsAtRowOneWhateverThePhoto) {
  EditorBench b;
  b.SetAttrs(7, {{19, 30}});
  bool compared = false;
  // Read 0 is the editor's B, read 1 the picker's first key.
  b.script.before[1] = [&compared] {
    // Grey rows above and below the list, the first row white on blue,
    // the others on grey, the hint white on red.
    EXPECT_TRUE(ScreenIs("photo_picker"));
    compared = true;
  };
  b.Run(7, "B\r\x1b");
  EXPECT_TRUE(compared) << "the picker never waited for a key";
  EXPECT_EQ(b.script.pending(), 0u);
  EXPECT_EQ(b.Record(7).photo_number, 1);
}

TEST(PhotoPicker, StopsAtBothEndsWithoutWrapping) {
  EditorBench b;
  EXPECT_EQ(Pick(b, kUp + "\r"), 1);
  EXPECT_EQ(Pick(b, Repeat(kDown, 70) + "\r"), 71);
  EXPECT_EQ(Pick(b, Repeat(kDown, 75) + "\r"), 71);
  // Rows 52 to 71 shown, the last highlighted.
  EXPECT_EQ(b.screen.text(2), Padded("Black;Moustache;Shaved head"));
  EXPECT_EQ(b.screen.text(21), Padded("WIndies Symbol"));
  EXPECT_EQ(b.screen.bg(1, 21), 1);
  EXPECT_EQ(b.screen.bg(1, 20), 7);
  // Up from the bottom scrolls back only when the highlight leaves the top.
  EXPECT_EQ(Pick(b, Repeat(kDown, 25) + Repeat(kUp, 20) + "\r"), 6);
  EXPECT_EQ(b.screen.text(2), Padded("Unshaven"));
  EXPECT_EQ(b.screen.bg(1, 2), 1);
}

TEST(PhotoPicker, ArrowCodesCapitalsAndOtherKeys) {
  EditorBench b;
  // The 0 of an arrow only redraws; capital P and H are Down and Up.
  EXPECT_EQ(Pick(b, kDown + "PPHx\r"), 3);
  EXPECT_EQ(b.screen.bg(1, 4), 1);
}

TEST(PhotoPicker, EscapeChangesAndWritesNothing) {
  EditorBench b;
  b.SetAttrs(7, {{19, 30}});
  std::vector<uint8_t> before = b.dir.bytes();
  // A write would restore the poked team-name byte.
  b.script.before[6] = [&b] { b.Poke(b.NamesAt(), '#'); };
  EXPECT_EQ(Pick(b, Repeat(kDown, 3) + "\x1b"), 30);
  before[size_t(b.NamesAt())] = '#';
  EXPECT_EQ(b.dir.bytes(), before);
  EXPECT_EQ(b.session.record.photo_number, 30);
}

}  // namespace
