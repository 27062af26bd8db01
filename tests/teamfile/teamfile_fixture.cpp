/*
 * Runs the save and load dialogs against a game file on disk and reads or alters that file's bytes
 * directly. Keys are queued before the dialog is called, since it runs to its end within that
 * call. Offsets count from the player table: 42 bytes a player after it, names and abbreviations
 * before it.
 */
#include "teamfile_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "gamedata/storage.h"
#include "screens/screens.h"
#include "teamfile/teamfile.h"

GameSpec TeamFileTest::SmallGame() {
  GameSpec spec;
  // The 128 records of 42 bytes end at 2000 + 5376 = 7376, inside the 8000 bytes.
  spec.table = 2000;
  spec.size = 8000;
  return spec;
}

TeamFileTest::TeamFileTest(const GameSpec& spec) : gd_(spec) {}

namespace {

void Prepare(ScriptConsole& sc, Session& s, int slot, const std::string& typed) {
  s.team = slot;
  ReadPlayerInto(s, PlayerNumber(slot, 1));
  sc.script().keys(typed);
  sc.script().key(13);
  sc.script().key(' ');
}

}  // namespace

int TeamFileTest::Save(int slot, const std::string& typed) {
  Prepare(sc_, session_, slot, typed);
  return SaveTeam(session_);
}

int TeamFileTest::Load(int slot, const std::string& typed) {
  Prepare(sc_, session_, slot, typed);
  return LoadTeam(session_);
}

void TeamFileTest::SetGame(const std::vector<uint8_t>& bytes) const {
  WriteText(gd_.game(), std::string(bytes.begin(), bytes.end()));
}

void TeamFileTest::Patch(long from_table, const std::vector<uint8_t>& bytes) const {
  // Opened for update, because "wb" would empty the file. A failed assertion leaves only this
  // function, not the calling test.
  std::FILE* f = std::fopen(gd_.game().c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, Table() + from_table, SEEK_SET);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void TeamFileTest::PatchName(int n, const std::string& name20) const {
  std::vector<uint8_t> b(name20.begin(), name20.end());
  // Pads with NULs or cuts to 20 bytes, so the next record is never touched. Player 17's name goes
  // to 16 * 42 + 22 = 694.
  b.resize(20, 0);
  Patch((n - 1) * 42L + 22, b);
}

void TeamFileTest::PatchAttrs(int n, const std::vector<int>& bytes22) const {
  std::vector<uint8_t> b(bytes22.begin(), bytes22.end());
  Patch((n - 1) * 42L, b);
}

std::vector<std::string> TeamFileTest::Names(const std::vector<uint8_t>& game) const {
  std::vector<std::string> names;
  size_t o = Table() - 406;
  for (int t = 0; t < kTeams; ++t) {
    std::string s;
    while (o < size_t(Table() - 328) && game[o] != 0) s += char(game[o++]);
    names.push_back(s);
    ++o;
  }
  return names;
}

std::string TeamFileTest::Abbr(const std::vector<uint8_t>& game, int t) const {
  // Teams count from 1: with the table at 2000, team 2 starts at 1676. NUL bytes stay in the
  // result.
  size_t o = Table() - 328 + (t - 1) * 4;
  return std::string(game.begin() + o, game.begin() + o + 4);
}

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> b = ReadFileBytes(path);
  return std::string(b.begin(), b.end());
}

void WriteText(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    // Only CR LF ends a line, so a lone line feed stays inside it. A final CR LF adds no empty
    // line.
    size_t end = text.find("\r\n", from);
    if (end == std::string::npos) {
      lines.push_back(text.substr(from));
      break;
    }
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines, const std::string& end) {
  std::string s;
  for (const std::string& l : lines) s += l + end;
  return s;
}

std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size())
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i])
      return "first difference at offset " + std::to_string(i) + ": " + std::to_string(a[i]) +
             " vs " + std::to_string(b[i]);
  return "equal";
}
