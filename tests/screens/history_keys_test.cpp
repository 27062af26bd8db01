// Undo and redo from the screens: the keys of the player editor and the
// team browser, their one-line note, and the File menu's history view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "gamedata/history.h"
#include "gamedata/storage.h"
#include "screens/screens.h"

namespace {

// The hook for read i runs just before that key is answered, so it sees what the key before it
// left: of "AuYuQ", hook 1 sees the edit made by A, hook 2 the first undo, hook 3 the redo and
// hook 4 the second undo.
TEST(HistoryKeys, PlayerEditorUndoesAndRedoesWithANote) {
  EditorBench b;
  const std::vector<uint8_t> before = b.dir.bytes();
  std::vector<uint8_t> edited;
  std::string note_after_undo, note_after_redo, note_later, hand;
  b.script.before[0] = [&] { hand = b.screen.text(5); };
  b.script.before[1] = [&] {
    edited = b.dir.bytes();
    // Row 5 has to change here, or finding it equal to hand after the undo would prove nothing.
    EXPECT_NE(b.screen.text(5), hand);
  };
  b.script.before[2] = [&] {
    note_after_undo = b.screen.text(25, 45, 79);
    EXPECT_EQ(b.dir.bytes(), before) << "u takes the edit back";
    EXPECT_EQ(b.screen.text(5), hand) << "and the player is shown anew";
  };
  b.script.before[3] = [&] { note_after_redo = b.screen.text(25, 45, 79); };
  b.script.before[4] = [&] { note_later = b.screen.text(25, 45, 79); };
  b.Run(1, "AuYuQ");
  EXPECT_NE(edited, before);
  EXPECT_EQ(note_after_undo.substr(0, 22), "Undone: player editor ");
  EXPECT_EQ(note_after_redo.substr(0, 22), "Redone: player editor ");
  EXPECT_EQ(note_later.substr(0, 22), "Undone: player editor ");
  EXPECT_EQ(b.dir.bytes(), before);
}

TEST(HistoryKeys, TeamBrowserSaysWhenThereIsNothingToUndo) {
  EditorBench b;
  std::string note;
  // Twenty columns are read, five more than the message fills, so the blanks after it are checked
  // too.
  b.script.before[1] = [&] { note = b.screen.text(25, 1, 20); };
  b.script.keys("uq");
  b.session.team = 1;
  TeamBrowser(b.session);
  EXPECT_EQ(note, "Nothing to undo     ");
  EXPECT_EQ(b.dir.bytes(), b.dir.original());
}

// A read-only game (browse only): u and y take nothing back, and say why.
TEST(HistoryKeys, AReadOnlyGameIsNotTakenBack) {
  EditorBench b;
  {
    PlayerAndTitles r = ReadPlayerAndTitles(2);
    r.player.bat_skill = 90;
    RecordAs as("an edit");
    PutPlayer(2, r.player, r.titles);
  }
  // The baseline is taken after the edit, since the edit is meant to survive both keys.
  const std::vector<uint8_t> edited = b.dir.bytes();
  std::string undo_note, redo_note;
  b.script.before[1] = [&] { undo_note = b.screen.text(25, 1, 34); };
  b.script.before[2] = [&] { redo_note = b.screen.text(25, 1, 34); };
  b.script.keys("uyq");
  b.session.team = 1;
  // Set only once the edit is on record, so the refusal comes from this flag and not from an empty
  // history.
  b.session.read_only = true;
  TeamBrowser(b.session);
  EXPECT_EQ(undo_note, "Read-only game: nothing is written");
  EXPECT_EQ(redo_note, "Read-only game: nothing is written");
  EXPECT_EQ(b.dir.bytes(), edited);
}

// The view lists the changes newest first; Return on the second takes
// back both.
TEST(HistoryKeys, HistoryViewStepsBackToAChosenChange) {
  EditorBench b;
  for (int skill : {90, 91}) {
    // Each pass reads the player afresh, so the second edit builds on a skill of 90.
    PlayerAndTitles r = ReadPlayerAndTitles(2);
    r.player.bat_skill = int16_t(skill);
    RecordAs as(skill == 90 ? "first edit" : "second edit");
    PutPlayer(2, r.player, r.titles);
  }
  std::string first_row, second_row, note;
  // Reads 0 and 1 take ! and u, so at read 2 the list is up and P is still unanswered.
  b.script.before[2] = [&] {
    first_row = b.screen.text(3);
    second_row = b.screen.text(4);
  };
  b.script.before[4] = [&] { note = b.screen.text(25, 1, 40); };
  // P has the code of Down's scan code, 80, and moves to the second row before Return chooses it.
  b.script.keys("!uP\rq");
  b.session.team = 1;
  TeamBrowser(b.session);
  EXPECT_NE(first_row.find("#2"), std::string::npos) << first_row;
  EXPECT_NE(first_row.find("second edit"), std::string::npos) << first_row;
  EXPECT_NE(second_row.find("first edit"), std::string::npos) << second_row;
  EXPECT_EQ(note, "Undone: 2 changes, down to #1           ");
  // The original bytes return only if the chosen change #1 is undone along with #2.
  EXPECT_EQ(b.dir.bytes(), b.dir.original());
}

}  // namespace
