// A small game file in a temporary directory, the console on a script, and
// helpers to run the save and load dialogs and to look into the game file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/records.h"
#include "screens/session.h"
#include "support/console_fixture.h"
#include "support/gamedir.h"

class TeamFileTest : public ::testing::Test {
 public:
  static GameSpec SmallGame();
  explicit TeamFileTest(const GameSpec& spec = SmallGame());

  // Makes `slot` the session's team, with the titles read as the browser
  // leaves them, types `typed` and Enter into the dialog, and a key for its
  // message.
  int Save(int slot, const std::string& typed);
  int Load(int slot, const std::string& typed);

  std::vector<uint8_t> Game() const { return gd_.bytes(); }
  void SetGame(const std::vector<uint8_t>& bytes) const;
  // Writes bytes into the game file at the given offset from the table.
  void Patch(long from_table, const std::vector<uint8_t>& bytes) const;
  void PatchName(int n, const std::string& name20) const;  // 20 name bytes
  void PatchAttrs(int n, const std::vector<int>& bytes22) const;

  // The eight names of a game file's name block, and team t's 4 stored
  // abbreviation bytes.
  std::vector<std::string> Names(const std::vector<uint8_t>& game) const;
  std::string Abbr(const std::vector<uint8_t>& game, int t) const;
  long Table() const { return gd_.table(); }

  std::string Dir() const { return gd_.dir(); }

  GameDir gd_;
  ScriptConsole sc_;
  Session session_;
};

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& bytes);
// The file's lines without their CR LF ends.
std::vector<std::string> SplitLines(const std::string& text);
std::string JoinLines(const std::vector<std::string>& lines, const std::string& end = "\r\n");
// The first offset where two byte strings differ, for failure messages.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);
