// Every input that ever broke a fuzz target, and every seed, run again
// through the target's check.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/targets.h"
#include "../../fuzz/fixture.h"
#include "gamedata/records.h"
#include "support/gamedir.h"

namespace fs = std::filesystem;

namespace {

using Check = std::string (*)(const uint8_t*, size_t);

struct Target {
  const char* name;
  Check check;
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

const Target kTargets[] = {{"team_file", CheckTeamFileLoad}, {"team_fields", CheckTeamFields},
                           {"locator", CheckLocator},
                           {"keydecode", CheckKeyDecoder},   {"lineinput", CheckLineInput},
                           {"dialogs", CheckValueDialogs},   {"import", CheckCsvImport},
                           {"workbook", CheckWorkbookImport}};

const fs::path kRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();

std::vector<fs::path> Inputs(const char* target) {
  std::vector<fs::path> files;
  for (fs::path dir : {kRoot / "tests" / "fuzz_corpus" / target, kRoot / "fuzz" / "seeds" / target}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
      if (e.is_regular_file()) files.push_back(e.path());
  }
  return files;
}

class FuzzReplay : public testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, SavedInputsHold) {
  const Target& t = GetParam();
  const std::vector<fs::path> inputs = Inputs(t.name);
  // Every target has seeds: none found means the directories were missed.
  ASSERT_FALSE(inputs.empty()) << "no saved inputs under " << kRoot;
  for (const fs::path& file : inputs) {
    std::vector<uint8_t> bytes = ReadFileBytes(file.string());
    EXPECT_EQ(t.check(bytes.data(), bytes.size()), "") << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// The file checks the targets rely on must see what they look for.
TEST(FuzzChecks, SeeChangesOutsideTheOwnedRanges) {
  const int32_t base = 1000;
  std::vector<uint8_t> before(7000, 'x'), after = before;
  after[base - 406] = 'a';                 // name block
  after[base - 297] = 'b';                 // last abbreviation byte
  after[base + 2 * kTeamBlockSize] = 'c';  // team 3's first record
  EXPECT_EQ(CheckOwnedChanges(before, after, base, 3), "");
  EXPECT_NE(CheckOwnedChanges(before, after, base, 2), "");
  after = before;
  after[base - 296] = 'd';  // game data between the abbreviations and the table
  EXPECT_NE(CheckOwnedChanges(before, after, base, 1), "");
  after.pop_back();
  EXPECT_NE(CheckOwnedChanges(before, after, base, 1), "");
}

TEST(FuzzChecks, SeeANameBlockWithoutEightNames) {
  const int32_t base = 1000;
  std::vector<uint8_t> game(7000, 'x');
  for (int i = 0; i < 8; ++i) game[base - 406 + 9 * i + 8] = 0;
  EXPECT_EQ(CheckNameBlock(game, base), "");
  game[base - 406 + 9 * 7 + 8] = 'y';
  EXPECT_NE(CheckNameBlock(game, base), "");
}

}  // namespace
