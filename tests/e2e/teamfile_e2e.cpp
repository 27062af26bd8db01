// Team files through the whole program: File/Save... of team 1, File/Open...
// of that file into team 2, and File/Statistics, with the team file and the
// game file checked byte for byte afterwards.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/steps.h"
#include "gamedata/records.h"
#include "gamegen.h"
#include "support/gamedir.h"
#include "teamfile/teamfile.h"

namespace {

constexpr int kTable = 441237;  // the generator's default table offset

bool Has(const Pty& t, int y, const std::string& s) { return t.row(y).find(s) != std::string::npos; }

// Team 1's file as the generator's players give it.
std::string ExpectedTeamFile(const std::vector<uint8_t>& game) {
  std::string s = "File_Summary V4.20:\r\n===================\r\n\r\n"
                  "Team_number:       1\r\nTeam_name:         Wombat Downs\r\n"
                  "Team_abbreviation: WDN\r\n\r\n-=-=-=-=-=-=-=-=-=-=-=-=-=-\r\n\r\n\r\n";
  PlayerRecord p;
  for (int n = 1; n <= 16; ++n) {
    UnpackRecord(&game[kTable + (n - 1) * 42], p);
    s += SummaryLine(p) + "\r\n";
  }
  s += "\r\n\r\nDo NOT change the following data..\r\n\r\n\r\nRAW_Data:\r\n\r\n";
  for (int n = 1; n <= 16; ++n) {
    UnpackRecord(&game[kTable + (n - 1) * 42], p);
    s += RawLine(p) + "\r\n";
  }
  return s;
}

// Team 2 after loading team 1's file: team 1's records (the generator's
// names end in zero bytes already), its name and its abbreviation.
std::vector<uint8_t> ExpectedGame(std::vector<uint8_t> game) {
  std::copy(game.begin() + kTable, game.begin() + kTable + 672, game.begin() + kTable + 672);
  const char* names[] = {"Wombat Downs", "Wombat Downs", "Fenmark", "Quoll Bay",
                         "Tarnvale", "Lowmoor", "Saltreach", "Korrin"};
  size_t o = kTable - 406;
  for (const char* n : names) {
    std::memcpy(&game[o], n, std::strlen(n) + 1);
    o += std::strlen(n) + 1;
  }
  std::memcpy(&game[kTable - 328 + 4], "WDN", 4);
  return game;
}

TEST(TeamFileE2e, SaveTeamOneOpenItIntoTeamTwoAndCompare) {
  ScopedDir d(MakeGameDir("teamfile"));
  const std::vector<uint8_t> original = MakeGame();
  Pty t(d.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  ASSERT_TRUE(t.wait_for([&] { return Browsing(t, "Wombat Downs"); })) << t.screen();

  ASSERT_NO_FATAL_FAILURE(OpenFileMenu(t));
  ASSERT_NO_FATAL_FAILURE(ChooseItem(t, "Save..."));
  ASSERT_TRUE(t.wait_text("Old filename: Wombat D", 13)) << t.screen();
  ASSERT_NO_FATAL_FAILURE(TypeInto(t, "New filename", "team1"));
  ASSERT_TRUE(SaysSuccess(t, 17)) << t.screen();
  EXPECT_EQ(t.fg(5, 17), 1);
  t.chr('x');
  ASSERT_TRUE(t.wait_for([&] { return Browsing(t, "Wombat Downs"); })) << t.screen();

  t.key(VTERM_KEY_RIGHT);
  ASSERT_TRUE(t.wait_for([&] { return Browsing(t, "Amberland"); })) << t.screen();
  ASSERT_NO_FATAL_FAILURE(OpenFileMenu(t));
  ASSERT_NO_FATAL_FAILURE(ChooseItem(t, "Open..."));
  ASSERT_TRUE(t.wait_text("Filename:", 15)) << t.screen();
  ASSERT_NO_FATAL_FAILURE(TypeInto(t, "Filename:", "TEAM1"));  // the file was saved as team1.OVS
  ASSERT_TRUE(SaysSuccess(t, 20)) << t.screen();
  EXPECT_TRUE(Has(t, 19, "Writing [................]")) << t.screen();
  t.chr('x');
  ASSERT_TRUE(t.wait_for([&] { return Browsing(t, "Wombat Downs"); })) << t.screen();

  ASSERT_NO_FATAL_FAILURE(OpenFileMenu(t));
  ASSERT_NO_FATAL_FAILURE(ChooseItem(t, "Statistics"));
  ASSERT_TRUE(t.wait_text("Press any key to return to main menu:", 24)) << t.screen();
  EXPECT_TRUE(Has(t, 1, "Team comparisons")) << t.screen();
  EXPECT_TRUE(ShowsGolden(t, "e2e_team_comparison"));
  t.chr('x');
  ASSERT_TRUE(t.wait_for([&] { return Browsing(t, "Wombat Downs"); })) << t.screen();

  ASSERT_NO_FATAL_FAILURE(Quit(t));

  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(d.path))
    files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"ovalstr.bak", "ovalstr.exe", "ovalstr.hst", "team1.OVS"}));
  std::vector<uint8_t> saved = ReadFileBytes(d.path + "/team1.OVS");
  EXPECT_EQ(std::string(saved.begin(), saved.end()), ExpectedTeamFile(original));
  std::vector<uint8_t> now = ReadFileBytes(d.path + "/ovalstr.exe");
  std::vector<uint8_t> expected = ExpectedGame(original);
  ASSERT_EQ(now.size(), expected.size());
  EXPECT_TRUE(now == expected);
}

// A FIFO where a team file is named: opening it reports the load error at
// once instead of waiting for a writer for ever, and saving onto a link to
// one leaves both as they are.
TEST(TeamFileE2e, FifoIsNeitherReadNorReplaced) {
  ScopedDir d(MakeGameDir("teamfile"));
  namespace fs = std::filesystem;
  ASSERT_EQ(mkfifo((d.path + "/PIPE.OVS").c_str(), 0644), 0);
  fs::create_symlink("PIPE.OVS", d.path + "/TOPIPE.OVS");
  Pty t(d.path);
  ASSERT_NO_FATAL_FAILURE(OpenBrowser(t)) << t.screen();
  ASSERT_TRUE(t.wait_for([&] { return Browsing(t, "Wombat Downs"); })) << t.screen();

  ASSERT_NO_FATAL_FAILURE(OpenFileMenu(t));
  ASSERT_NO_FATAL_FAILURE(ChooseItem(t, "Open..."));
  ASSERT_TRUE(t.wait_text("Filename:", 15)) << t.screen();
  ASSERT_NO_FATAL_FAILURE(TypeInto(t, "Filename:", "PIPE"));
  ASSERT_TRUE(t.wait_text("Error during load. Press a key", 17, 10000)) << t.screen();
  t.chr('x');
  ASSERT_TRUE(t.wait_for([&] { return Browsing(t, "Wombat Downs"); })) << t.screen();

  ASSERT_NO_FATAL_FAILURE(OpenFileMenu(t));
  ASSERT_NO_FATAL_FAILURE(ChooseItem(t, "Save..."));
  ASSERT_TRUE(t.wait_text("Old filename:", 13)) << t.screen();
  ASSERT_NO_FATAL_FAILURE(TypeInto(t, "New filename", "TOPIPE"));
  ASSERT_TRUE(t.wait_text("Error during save. Press a key", 17)) << t.screen();
  t.chr('x');
  ASSERT_TRUE(t.wait_for([&] { return Browsing(t, "Wombat Downs"); })) << t.screen();
  ASSERT_NO_FATAL_FAILURE(Quit(t));

  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(d.path + "/PIPE.OVS")));
  EXPECT_TRUE(fs::is_symlink(d.path + "/TOPIPE.OVS"));
}

}  // namespace
