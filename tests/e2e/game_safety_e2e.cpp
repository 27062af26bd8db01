// The game file in a terminal while something else touches it: a second
// editor on the same file, the safety copy copied back while the editor
// is open, a FIFO in the game file's place.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/steps.h"
#include "gamedata/diskerror.h"
#include "support/gamedir.h"

namespace fs = std::filesystem;

namespace {


bool TitleShown(const Pty& t) { return t.row(4).find("EDITOR") != std::string::npos; }

bool StartsWith(const std::string& s, const std::string& head) { return s.rfind(head, 0) == 0; }

// The second editor ends at once with one line on the normal screen,
// changing nothing; so does one that reaches the file through a link from
// another directory. Once the first is killed, the file is free again.
TEST(GameSafetyE2e, OneEditorPerGameFile) {
  ScopedDir d(MakeGameDir("lock"));
  ScopedDir elsewhere(MakeEmptyDir("lock-link"));
  fs::create_symlink(d.path + "/ovalstr.exe", elsewhere.path + "/ovalstr.exe");
  const std::vector<uint8_t> original = ReadFileBytes(d.path + "/ovalstr.exe");

  Pty first(d.path);
  ASSERT_TRUE(first.wait_for([&] { return TitleShown(first); })) << first.screen();

  const std::string line = "ovsedit: ovalstr.exe is open in another ovsedit (process " +
                           std::to_string(first.pid()) + ").";
  for (const std::string& dir : {d.path, elsewhere.path}) {
    SCOPED_TRACE(dir);
    Pty second(dir);
    EXPECT_EQ(second.wait_exit(), 1);
    second.wait_for([&] { return second.closed(); }, 5000);
    EXPECT_FALSE(second.alt_screen());
    // Wine keeps the program's standard error off the terminal, and its
    // process numbers are Windows' own.
    if (!kUnderWine) {
      EXPECT_TRUE(StartsWith(second.row(1), line)) << second.screen();
      EXPECT_EQ(second.row(2).find_first_not_of(' '), std::string::npos) << second.screen();
    }
  }
  EXPECT_EQ(ReadFileBytes(d.path + "/ovalstr.exe"), original);
  EXPECT_FALSE(fs::exists(d.path + "/ovalstr.bak"));

  kill(first.pid(), SIGKILL);
  first.wait_exit();
  Pty third(elsewhere.path);
  EXPECT_TRUE(third.wait_for([&] { return TitleShown(third); })) << third.screen();
}

// The user copies the safety copy back while the editor is open: the next
// change is refused with the write-phase report and the reason, and the
// restored file stays as it was copied.
TEST(GameSafetyE2e, ACopyBackWhileOpenIsNotOverwritten) {
  ScopedDir d(MakeGameDir("copyback"));
  const std::string game = d.path + "/ovalstr.exe", copy = d.path + "/ovalstr.bak";
  Pty t(d.path);
  ASSERT_NO_FATAL_FAILURE(OpenPlayerEditor(t));
  const std::string handed = t.row(5);
  t.chr('a');
  ASSERT_TRUE(t.wait_for([&] { return t.row(5) != handed; })) << t.screen();
  ASSERT_TRUE(fs::exists(copy));

  fs::copy_file(copy, game, fs::copy_options::overwrite_existing);
  const std::vector<uint8_t> restored = ReadFileBytes(game);
  t.chr('a');
  EXPECT_EQ(t.wait_exit(), 1);
  t.wait_for([&] { return t.closed(); }, 5000);
  EXPECT_FALSE(t.alt_screen());
  EXPECT_NE(t.screen().find("An error has occurred during disk access - write phase."), std::string::npos)
      << t.screen();
  EXPECT_NE(t.screen().find(kChangedElsewhere), std::string::npos) << t.screen();
  EXPECT_EQ(ReadFileBytes(game), restored);
}

// A FIFO named as the game file is refused with the read-phase report
// before the title, instead of waiting for a writer for ever.
TEST(GameSafetyE2e, AFifoAsTheGameFileIsRefused) {
  ScopedDir d(MakeEmptyDir("fifo"));
  ASSERT_EQ(mkfifo((d.path + "/ovalstr.exe").c_str(), 0600), 0);
  Pty t(d.path);
  EXPECT_EQ(t.wait_exit(), 1);
  t.wait_for([&] { return t.closed(); }, 5000);
  EXPECT_NE(t.screen().find("An error has occurred during disk access - read phase."), std::string::npos)
      << t.screen();
  EXPECT_NE(t.screen().find("ovalstr.exe is not an ordinary file."), std::string::npos) << t.screen();
}

}  // namespace
