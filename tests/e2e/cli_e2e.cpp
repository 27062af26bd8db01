// The bulk-editing commands through the built program: exit status,
// standard output and error, and the game file's bytes afterwards.
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "gamedata/locator.h"
#include "gamedata/records.h"
#include "support/gamedir.h"
#include "teamfile/teamfile.h"
#include "support/seams.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTable = 441237;  // the generator's default table offset

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs ovsedit with `args` in `dir`, `input` on its standard input;
// `in_child` runs in the child just before the program starts (to open
// another file as its standard output, or to set limits).
Outcome Ovsedit(const std::string& dir, std::vector<std::string> args, const std::string& input = "",
                const std::function<void()>& in_child = {}, rusage* usage = nullptr,
                std::string program = OVSEDIT_BIN) {
  std::string io = dir + "/.io";
  fs::create_directories(io);
  WriteText(io + "/in", input);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open((io + "/in").c_str(), O_RDONLY);
    int out = open((io + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open((io + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0), dup2(out, 1), dup2(err, 2);
    if (in_child) in_child();
    std::vector<char*> argv{program.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  Outcome r;
  int st = 0;
  rusage ru{};
  if (wait4(pid, &st, 0, &ru) == pid && WIFEXITED(st)) r.status = WEXITSTATUS(st);
  if (usage) *usage = ru;
  r.out = ReadText(io + "/out");
  r.err = ReadText(io + "/err");
  fs::remove_all(io);
  return r;
}

std::vector<uint8_t> Bytes(const std::string& path) { return ReadFileBytes(path); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The cell of a column in a CSV row split by Split.
std::string& CellOf(std::vector<std::string>& cells, const std::vector<std::string>& header,
                    const std::string& column) {
  for (size_t i = 0; i < header.size(); ++i)
    if (header[i] == column) return cells[i];
  throw std::runtime_error("no column " + column);
}

// The cells of an exported row, whose quoted text cells hold no comma or
// quote on the generator's game; the quotes are taken off.
std::vector<std::string> Split(const std::string& row) {
  std::vector<std::string> cells;
  std::stringstream s(row);
  for (std::string c; std::getline(s, c, ',');) {
    if (c.size() >= 2 && c.front() == '"' && c.back() == '"') c = c.substr(1, c.size() - 2);
    cells.push_back(c);
  }
  return cells;
}

std::string Join(const std::vector<std::string>& cells) {
  std::string s;
  for (size_t i = 0; i < cells.size(); ++i) s += (i ? "," : "") + cells[i];
  return s;
}

// For Ovsedit's in_child: `path` opened with `flags` as standard output.
std::function<void()> StdoutTo(const std::string& path, int flags) {
  return [=] {
    int fd = open(path.c_str(), flags);
    if (fd < 0) _exit(125);
    dup2(fd, 1);
  };
}

// The names in a directory, sorted.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Cli : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeGameDir("cli");
    game_ = dir_ + "/ovalstr.exe";
    original_ = Bytes(game_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool Untouched() const { return Bytes(game_) == original_ && !fs::exists(dir_ + "/ovalstr.bak"); }
  std::string dir_, game_;
  std::vector<uint8_t> original_;
};

TEST_F(Cli, HelpAndVersion) {
  for (const char* flag : {"-h", "--help"}) {
    Outcome r = Ovsedit(dir_, {flag});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: ovsedit [--game PATH] [--mouse | --no-mouse] [--terminal-palette]\n", 0), 0u)
        << r.out;
    for (const char* option : {"\n  --no-mouse ", "\n  --mouse ", "\n  --terminal-palette "})
      EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_NE(r.out.find("ovsedit [--game PATH] import FILE [--dry-run] [--verbose]"), std::string::npos);
    EXPECT_EQ(r.err, "");
  }
  Outcome r = Ovsedit(dir_, {"--version"});
  EXPECT_EQ(r.status, 0);
  // The release version, not the edition the screens name.
  EXPECT_EQ(r.out, "ovsedit " OVS_VERSION "\n");
  EXPECT_NE(r.out, std::string("ovsedit ") + kEdition + "\n");
  EXPECT_TRUE(Untouched());
}

TEST_F(Cli, UsageErrorsExitWithTwoAndTouchNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {"frobnicate"},       {"--frob"},           {"import"},
      {"export", "a", "b"}, {"diff", "--against"}, {"save-team", "1"},
      {"load-team"},        {"save-team", "9", "X.OVS"}, {"save-team", "ZZZ", "X.OVS"},
      {"import", "x.csv", "--dryrun"}};
  for (const auto& args : cases) {
    Outcome r = Ovsedit(dir_, args);
    std::string what = args[0] + (args.size() > 1 ? " " + args[1] : "");
    EXPECT_EQ(r.status, 2) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(r.err.rfind("ovsedit: ", 0), 0u) << what << ": " << r.err;
    const std::string try_help = "\nTry 'ovsedit --help'.\n";
    ASSERT_GT(r.err.size(), try_help.size()) << what;
    EXPECT_EQ(r.err.substr(r.err.size() - try_help.size()), try_help) << what << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(dir_ + "/X.OVS"));
  EXPECT_TRUE(Untouched());
}

TEST_F(Cli, ExportToStandardOutputOrAFileReadsOnly) {
  Outcome out = Ovsedit(dir_, {"export"});
  Outcome dash = Ovsedit(dir_, {"export", "-"});
  Outcome file = Ovsedit(dir_, {"export", "all.csv"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(Lines(out.out).size(), 129u);
  EXPECT_EQ(out.out.substr(0, 7), "player,");
  EXPECT_EQ(dash.out, out.out);
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(file.out, "");
  EXPECT_EQ(ReadText(dir_ + "/all.csv"), out.out);
  EXPECT_TRUE(Untouched());
}

// The README's worked example: three names and a skill, a dry run, the
// import and the diff against the safety copy.
TEST_F(Cli, DryRunThenImportThenDiff) {
  ASSERT_EQ(Ovsedit(dir_, {"export", "squad.csv"}).status, 0);
  std::vector<std::string> rows = Lines(ReadText(dir_ + "/squad.csv"));
  const std::vector<std::string> exported = rows;
  std::vector<std::string> header = Split(rows[0]);
  std::vector<std::string> expected;
  auto set = [&](int n, const std::string& column, const std::string& value) {
    std::vector<std::string> cells = Split(rows[size_t(n)]);
    std::string& cell = CellOf(cells, header, column);
    std::vector<std::string> old = Split(exported[size_t(n)]);
    std::string name = CellOf(old, header, "name");
    const TeamSlot at = TeamSlotOf(n);
    std::string team = std::to_string(at.team), slot = std::to_string(at.slot);
    std::string q = column == "name" ? "\"" : "";
    expected.push_back("team " + team + " slot " + slot + " \"" + name + "\": " + column + " " +
                       q + cell + q + " -> " + q + value + q);
    cell = value;
    rows[size_t(n)] = Join(cells);
  };
  set(1, "name", "A. Newman");
  set(2, "name", "B. Newman");
  set(40, "name", "C. Newman");
  set(40, "batting_skill", "14.9");
  std::string csv;
  for (const std::string& r : rows) csv += r + "\n";  // as an editor saves it: LF only
  WriteText(dir_ + "/squad.csv", csv);

  Outcome dry = Ovsedit(dir_, {"import", "squad.csv", "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.err, "");
  std::vector<std::string> lines = Lines(dry.out);
  ASSERT_EQ(lines.size(), 5u) << dry.out;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), expected);
  EXPECT_EQ(lines[4], "3 players changed in 2 teams (dry run: nothing written)");
  EXPECT_TRUE(Untouched());

  Outcome imp = Ovsedit(dir_, {"import", "squad.csv"});
  EXPECT_EQ(imp.status, 0) << imp.err;
  EXPECT_EQ(imp.out, "3 players changed in 2 teams\n");
  EXPECT_EQ(Bytes(dir_ + "/ovalstr.bak"), original_);
  std::vector<uint8_t> now = Bytes(game_);
  ASSERT_EQ(now.size(), original_.size());
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] == original_[i]) continue;
    size_t rel = i - kTable, n = rel / 42 + 1, at = rel % 42;
    bool name = (n == 1 || n == 2 || n == 40) && at >= 22;
    EXPECT_TRUE(i >= size_t(kTable) && (name || (n == 40 && at == 2))) << "offset " << i;
  }
  EXPECT_EQ(now[kTable + 39 * 42 + 2], 48);  // 14.9
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&now[kTable + 22])), "A. Newman");

  // diff labels each slot by what it holds now.
  Outcome diff = Ovsedit(dir_, {"diff"});
  EXPECT_EQ(diff.status, 1);
  EXPECT_EQ(Lines(diff.out), (std::vector<std::string>{
                                 "team 1 slot 1 \"A. Newman\": name \"N. Upcott\" -> \"A. Newman\"",
                                 "team 1 slot 2 \"B. Newman\": name \"Z. Upcott\" -> \"B. Newman\"",
                                 "team 3 slot 8 \"C. Newman\": name \"L. Abberley\" -> \"C. Newman\"",
                                 "team 3 slot 8 \"C. Newman\": batting_skill 9.7 -> 14.9",
                             }));
  // The same file again changes nothing more.
  Outcome again = Ovsedit(dir_, {"import", "squad.csv", "--verbose"});
  EXPECT_EQ(again.out, "0 players changed in 0 teams\n");
  EXPECT_EQ(Bytes(game_), now);
}

TEST_F(Cli, ExportThenImportChangesNoByteAndMakesNoCopy) {
  Outcome exp = Ovsedit(dir_, {"export"});
  Outcome imp = Ovsedit(dir_, {"import", "-"}, exp.out);
  EXPECT_EQ(imp.status, 0) << imp.err;
  EXPECT_EQ(imp.out, "0 players changed in 0 teams\n");
  EXPECT_TRUE(Untouched());
}

// The export as a spreadsheet program saves it again: whole numbers
// without their ".0", truth values for yes and no, no quotes, an empty row.
// The same values change nothing; the same sheet saved with ';' between
// the fields is refused in one line that says what to do.
TEST_F(Cli, ASpreadsheetsSaveOfTheExportChangesNothing) {
  // A running speed set apart from the one its whole-number skill gives.
  ASSERT_EQ(Ovsedit(dir_, {"import", "-"}, "player,running_skill,running_speed\n1,7.0,Very Fast\n").status, 0);
  const std::vector<uint8_t> before = Bytes(game_);
  std::string csv = Ovsedit(dir_, {"export"}).out, sheet;
  for (std::string row : Lines(csv)) {
    std::string out;
    for (const std::string& cell : Split(row)) {
      std::string c = cell;
      if (c.size() > 2 && c.compare(c.size() - 2, 2, ".0") == 0) c.resize(c.size() - 2);
      if (c == "yes" || c == "no") c = c == "yes" ? "TRUE" : "FALSE";
      out += (out.empty() ? "" : ",") + c;
    }
    sheet += out + "\n,,,,\n";
  }
  ASSERT_NE(sheet.find(",TRUE,"), std::string::npos);
  WriteText(dir_ + "/sheet.csv", sheet);
  Outcome r = Ovsedit(dir_, {"import", "sheet.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0 players changed in 0 teams\n");
  // The form a German or French spreadsheet opens with a double click, read
  // back without being told; a separator that is none is a usage error.
  ASSERT_EQ(Ovsedit(dir_, {"export", "de.csv", "--separator", ";", "--decimal-comma"}).status, 0);
  std::string de = ReadText(dir_ + "/de.csv");
  EXPECT_EQ(de.substr(0, 12), "player;team;");
  EXPECT_EQ(Ovsedit(dir_, {"export", "--separator", ":"}).status, 2);
  de += ";\n";  // an empty row, as a spreadsheet may leave
  WriteText(dir_ + "/de.csv", de);
  r = Ovsedit(dir_, {"import", "de.csv", "--dry-run"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0 players changed in 0 teams (dry run: nothing written)\n");
  EXPECT_EQ(Bytes(game_), before);
}

// A pandas save with its index and a column of the user's own: the dry
// run names what it leaves aside, one line each.
TEST_F(Cli, ColumnsLeftAsideAreNamedInTheDryRun) {
  std::string csv = ",player,name,notes\n0,1,N. Upton,new\n1,2,,\n";
  Outcome r = Ovsedit(dir_, {"import", "-", "--dry-run"}, csv);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0], "<stdin>:1: column 1 (A) has no name and holds the row numbers 0 to 1 (an index or row names): ignored");
  EXPECT_EQ(lines[1], "<stdin>:1: \"notes\": not a column of the game: ignored");
  EXPECT_NE(lines[2].find("name \""), std::string::npos);
  EXPECT_TRUE(Untouched());
}

// A workbook, named in any case: exported, and imported back unchanged; a
// CSV under a workbook's name is refused in one line.
TEST_F(Cli, WorkbookExportAndImport) {
  Outcome exp = Ovsedit(dir_, {"export", "squad.XLSX"});
  ASSERT_EQ(exp.status, 0) << exp.err;
  EXPECT_EQ(exp.out, "");
  EXPECT_EQ(ReadText(dir_ + "/squad.XLSX").substr(0, 2), "PK");
  Outcome imp = Ovsedit(dir_, {"import", "squad.XLSX"});
  EXPECT_EQ(imp.status, 0) << imp.err;
  EXPECT_EQ(imp.out, "0 players changed in 0 teams\n");
  WriteText(dir_ + "/csv.xlsx", Ovsedit(dir_, {"export"}).out);
  imp = Ovsedit(dir_, {"import", "csv.xlsx"});
  EXPECT_EQ(imp.status, 1);
  EXPECT_EQ(imp.err, "ovsedit: csv.xlsx: not a workbook: Not a zip archive\n");
  exp = Ovsedit(dir_, {"export", "squad.ods"});
  EXPECT_EQ(exp.status, 1);
  EXPECT_EQ(exp.err, "ovsedit: squad.ods: a workbook is exported as .xlsx, which LibreOffice opens as it opens .ods\n");
  EXPECT_FALSE(fs::exists(dir_ + "/squad.ods"));
  // The CSV's own forms mean nothing to a workbook.
  exp = Ovsedit(dir_, {"export", "local.xlsx", "--separator", ";", "--decimal-comma"});
  EXPECT_EQ(exp.status, 2);
  EXPECT_EQ(exp.err.rfind("ovsedit: --separator and --decimal-comma are for a CSV; a workbook keeps numbers as numbers\n", 0), 0u) << exp.err;
  EXPECT_FALSE(fs::exists(dir_ + "/local.xlsx"));
  EXPECT_TRUE(Untouched());
}

TEST_F(Cli, ProblemsAreListedUpToFiftyThenCountedAndNothingIsWritten) {
  std::string csv = "player,batting_skill\r\n";
  for (int n = 1; n <= 60; ++n) csv += std::to_string(n) + ",15.0\r\n";
  WriteText(dir_ + "/bad.csv", csv);
  Outcome r = Ovsedit(dir_, {"import", "bad.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  std::vector<std::string> lines = Lines(r.err);
  ASSERT_EQ(lines.size(), 51u);
  EXPECT_EQ(lines[0], "bad.csv:2: batting_skill: \"15.0\" is out of range (1.0 to 14.9)");
  EXPECT_EQ(lines[49].substr(0, 11), "bad.csv:51:");
  EXPECT_EQ(lines[50], "bad.csv: 60 problems, the first 50 shown; nothing was written");
  EXPECT_TRUE(Untouched());

  Outcome stdin_run = Ovsedit(dir_, {"import", "-", "--dry-run"}, "player,hand\n1,Lft\n");
  EXPECT_EQ(stdin_run.status, 1);
  EXPECT_EQ(stdin_run.err,
            "<stdin>:2: hand: expected Left or Right, not \"Lft\"\n"
            "<stdin>: 1 problem; nothing was written\n");
}

TEST_F(Cli, DataAndDiskErrorsExitWithOne) {
  Outcome missing = Ovsedit(dir_, {"import", "nosuch.csv"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "ovsedit: cannot read nosuch.csv: No such file or directory\n");
  std::string empty = MakeEmptyDir("cli-empty");
  Outcome nogame = Ovsedit(empty, {"export"});
  EXPECT_EQ(nogame.status, 1);
  EXPECT_EQ(nogame.out, "");
  EXPECT_EQ(nogame.err,
            std::string("ovsedit: No game file ovalstr.exe in the current folder, ") +
                (kUnderWine ? "c:\\games\\cricket\\, c:\\cricket\\, \\games\\cricket\\ or \\cricket\\.\n"
                            : "/games/cricket/ or /cricket/.\n") +
            "ovsedit: Run ovsedit in the game's folder, or name the file: ovsedit --game PATH.\n");
  Outcome named = Ovsedit(empty, {"--game", empty + "/nosuch", "export"});
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err, "ovsedit: --game " + empty + "/nosuch: No such file or directory.\n"
                       "ovsedit: Name the game file ovalstr.exe, or the folder that holds it.\n");
  Outcome nodiff = Ovsedit(empty, {"diff"});
  EXPECT_EQ(nodiff.status, 2);
  // Nothing is written over the only copies of the game's data.
  fs::copy_file(game_, dir_ + "/OVALSTR.BAK");
  for (const char* name : {"ovalstr.exe", "./OVALSTR.BAK"}) {
    for (std::vector<std::string> args : {std::vector<std::string>{"export", name},
                                          std::vector<std::string>{"save-team", "1", name}}) {
      Outcome r = Ovsedit(dir_, args);
      EXPECT_EQ(r.status, 1) << args[0] << " " << name;
      EXPECT_EQ(r.err, "ovsedit: " + std::string(name) +
                           " is the game file or its safety copy; name another file\n");
    }
  }
  EXPECT_EQ(Bytes(dir_ + "/OVALSTR.BAK"), original_);
  fs::remove(dir_ + "/OVALSTR.BAK");
  Outcome cannot = Ovsedit(dir_, {"export", "nodir/x.csv"});
  EXPECT_EQ(cannot.status, 1);
  EXPECT_EQ(cannot.err, "ovsedit: cannot write nodir/x.csv: No such file or directory\n");
  fs::remove_all(empty);
  EXPECT_TRUE(Untouched());
}

TEST_F(Cli, GameOptionNamesTheFileOrItsFolder) {
  std::string elsewhere = MakeEmptyDir("cli-cwd");
  Outcome by_dir = Ovsedit(elsewhere, {"--game", dir_, "export"});
  Outcome by_file = Ovsedit(elsewhere, {"export", "--game", game_});
  Outcome here = Ovsedit(dir_, {"export"});
  EXPECT_EQ(by_dir.status, 0) << by_dir.err;
  EXPECT_EQ(by_dir.out, here.out);
  EXPECT_EQ(by_file.out, here.out);
  fs::remove_all(elsewhere);
}

TEST_F(Cli, DiffAgainstAnotherGameFile) {
  Outcome none = Ovsedit(dir_, {"diff"});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "ovsedit: no game file ovalstr.bak to compare with\n");
  fs::copy_file(game_, dir_ + "/copy.exe");
  Outcome same = Ovsedit(dir_, {"diff", "--against", "copy.exe"});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");
  ASSERT_EQ(Ovsedit(dir_, {"import", "-"}, "player,team_name,fielding_position\n9,Kew,Gully\n").status, 0);
  Outcome diff = Ovsedit(dir_, {"diff", "--against", "copy.exe"});
  EXPECT_EQ(diff.status, 1);
  std::vector<std::string> lines = Lines(diff.out);
  ASSERT_EQ(lines.size(), 2u) << diff.out;
  EXPECT_EQ(lines[0], "team 1: team_name \"Wombat Downs\" -> \"Kew\"");
  EXPECT_NE(lines[1].find(": fielding_position "), std::string::npos);
  EXPECT_NE(lines[1].find(" -> Gully"), std::string::npos);
}

// Byte for byte what File/Save writes, which is SaveTeamFile.
TEST_F(Cli, SaveTeamByNumberOrAbbreviation) {
  Outcome by_abbr = Ovsedit(dir_, {"save-team", "wdn", "ABBR.OVS"});
  Outcome by_number = Ovsedit(dir_, {"save-team", "1", "number.ovs"});
  EXPECT_EQ(by_abbr.status, 0) << by_abbr.err;
  EXPECT_EQ(by_number.status, 0) << by_number.err;
  UseGamePath(game_);
  ASSERT_TRUE(SaveTeamFile(1, dir_ + "/expected.ovs"));
  UseGamePath("");
  ResetLocator();
  EXPECT_EQ(ReadText(dir_ + "/ABBR.OVS"), ReadText(dir_ + "/expected.ovs"));
  EXPECT_EQ(ReadText(dir_ + "/number.ovs"), ReadText(dir_ + "/expected.ovs"));
  EXPECT_TRUE(Untouched());
  Outcome cannot = Ovsedit(dir_, {"save-team", "1", "nodir/x.ovs"});
  EXPECT_EQ(cannot.status, 1);
  EXPECT_EQ(cannot.err, "ovsedit: cannot write the team file nodir/x.ovs: No such file or directory\n");
}

// A game that cannot be written is refused before a change, with the
// reason and what to do: as a user without the right (root drops it for
// the run), and as root for a file nobody may write.
TEST_F(Cli, AReadOnlyGameIsRefusedWithTheReason) {
  if (OVS_UNDER_WINE) GTEST_SKIP() << "Unix permissions";
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(game_.c_str(), 0444), 0);
  const std::string sheet = "player,name\n1,X. Newname\n";
  auto as_user = [] {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
  };
  Outcome user = Ovsedit(dir_, {"import", "-"}, sheet, as_user);
  EXPECT_EQ(user.status, 1);
  EXPECT_EQ(user.err,
            "ovsedit: Cannot write the game file ovalstr.exe: Permission denied. Nothing was written.\n"
            "ovsedit: Make it writable (chmod u+w ovalstr.exe), or work on a copy of the game.\n");
  EXPECT_TRUE(Untouched());
  if (geteuid() == 0) {
    Outcome root = Ovsedit(dir_, {"import", "-"}, sheet);
    EXPECT_EQ(root.status, 1);
    EXPECT_EQ(Lines(root.err)[0],
              "ovsedit: The game file ovalstr.exe is read-only (no write permission). Nothing was written.");
    EXPECT_TRUE(Untouched());
  }
  Outcome unchanged = Ovsedit(dir_, {"import", "-"}, "player,name\n", as_user);
  EXPECT_EQ(unchanged.status, 0) << "nothing to write is no write: " << unchanged.err;
}

TEST_F(Cli, LoadTeamIsAllOrNothing) {
  ASSERT_EQ(Ovsedit(dir_, {"save-team", "3", "T3.OVS"}).status, 0);
  WriteText(dir_ + "/bad.ovs", "not a team file\r\n");
  Outcome bad = Ovsedit(dir_, {"load-team", "5", "bad.ovs"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "ovsedit: bad.ovs is not a team file that can be loaded; nothing was changed\n");
  EXPECT_EQ(Bytes(game_), original_);

  Outcome missing = Ovsedit(dir_, {"load-team", "5", "nosuch.ovs"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "ovsedit: cannot load nosuch.ovs: file not found; nothing was changed\n");

  Outcome load = Ovsedit(dir_, {"load-team", "5", "T3.OVS"});
  EXPECT_EQ(load.status, 0) << load.err;
  // Teams 3 and 5 now share their titles: said, and an abbreviation no
  // longer names one of them.
  EXPECT_NE(load.err.find("ovsedit: warning: teams 3 and 5 now have the same name and abbreviation ("),
            std::string::npos)
      << load.err;
  const size_t open = load.err.find('('), close = load.err.find(')');
  ASSERT_NE(close, std::string::npos);
  const std::string shared = load.err.substr(open + 1, close - open - 1);
  Outcome by_abbr = Ovsedit(dir_, {"save-team", shared, "X.OVS"});
  EXPECT_EQ(by_abbr.status, 2);
  EXPECT_EQ(Lines(by_abbr.err)[0],
            "ovsedit: teams 3 and 5 both have the abbreviation " + shared + "; give the team's number");
  EXPECT_FALSE(fs::exists(dir_ + "/X.OVS"));
  std::vector<uint8_t> now = Bytes(game_);
  EXPECT_TRUE(std::equal(now.begin() + kTable + 4 * 672, now.begin() + kTable + 5 * 672,
                         original_.begin() + kTable + 2 * 672));
  EXPECT_EQ(Bytes(dir_ + "/ovalstr.bak"), original_);
  Outcome diff = Ovsedit(dir_, {"diff"});
  EXPECT_EQ(diff.status, 1);
  EXPECT_EQ(Lines(diff.out)[0].substr(0, 18), "team 5: team_name ");
}

// A running editor holds the game: the commands that write fail with the
// message a second editor gets; reading ones and a dry run still work.
TEST_F(Cli, CommandsThatWriteWaitForARunningEditor) {
  ASSERT_EQ(Ovsedit(dir_, {"save-team", "1", "T1.OVS"}).status, 0);
  std::string csv = Ovsedit(dir_, {"export"}).out;
  Pty editor(dir_);
  // The lock is taken before the title screen shows anything.
  ASSERT_TRUE(editor.wait_for(
      [&] { return editor.screen().find_first_not_of(" \n") != std::string::npos; }, 30000))
      << editor.screen();
  // What a second editor started here is told.
  std::string busy;
  if (kUnderWine) {
    // Windows' lock is kept by wine's server, out of this process's sight,
    // and does not name its holder.
    busy = "ovsedit: ovalstr.exe is open in another ovsedit.";
  } else {
    fs::path old = fs::current_path();
    fs::current_path(dir_);
    ResetLocator();
    EXPECT_FALSE(LockGame(busy));
    fs::current_path(old);
    ResetLocator();
    EXPECT_NE(busy.find("(process " + std::to_string(editor.pid()) + ")"), std::string::npos) << busy;
  }
  busy += "\n";
  Outcome imp = Ovsedit(dir_, {"import", "-"}, "player,name\n1,Someone Else\n");
  EXPECT_EQ(imp.status, 1);
  EXPECT_EQ(imp.err, busy);
  Outcome load = Ovsedit(dir_, {"load-team", "2", "T1.OVS"});
  EXPECT_EQ(load.status, 1);
  EXPECT_EQ(load.err, busy);
  EXPECT_EQ(Ovsedit(dir_, {"import", "-", "--dry-run"}, csv).status, 0);
  EXPECT_EQ(Ovsedit(dir_, {"export"}).out, csv);
  EXPECT_TRUE(Untouched());
}

// Standard output opened on the game file or its safety copy, appending
// (>>) or over its start (1<>): nothing is printed into them, by any command.
TEST_F(Cli, NoCommandPrintsIntoTheGameOrItsCopy) {
  const std::string refused =
      "ovsedit: standard output is the game file or its safety copy; nothing was done\n";
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const std::vector<Case> cases = {{{"export"}, 1},
                                   {{"export", "-"}, 1},
                                   {{"import", "-", "--dry-run"}, 1},
                                   {{"diff", "--against", "ovalstr.exe"}, 2},
                                   {{"--help"}, 1},
                                   {{"--game", "ovalstr.exe", "--version"}, 1}};
  for (int flags : {O_WRONLY | O_APPEND, O_RDWR}) {
    for (const Case& c : cases) {
      Outcome r = Ovsedit(dir_, c.args, "", StdoutTo(game_, flags));
      EXPECT_EQ(r.status, c.status) << c.args[0] << " " << flags;
      EXPECT_EQ(r.err, refused) << c.args[0] << " " << flags;
    }
  }
  EXPECT_TRUE(Untouched());
  // The copy, reached through a link in another folder.
  ASSERT_EQ(Ovsedit(dir_, {"import", "-"}, "player,name\n1,Someone Else\n").status, 0);
  const std::vector<uint8_t> changed = Bytes(game_);
  std::string elsewhere = MakeEmptyDir("cli-link");
  fs::create_symlink(dir_ + "/ovalstr.bak", elsewhere + "/sheet.csv");
  Outcome r = Ovsedit(dir_, {"export"}, "", StdoutTo(elsewhere + "/sheet.csv", O_WRONLY | O_APPEND));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, refused);
  EXPECT_EQ(Bytes(dir_ + "/ovalstr.bak"), original_);
  EXPECT_EQ(Bytes(game_), changed);
  fs::remove_all(elsewhere);
}

// However an output names the game file or its copy (another letter case,
// a link, a hard link, another way to the folder), it is refused, and no
// file is made that the game's case-blind search would take for the game.
TEST_F(Cli, TheGameUnderAnyNameIsNoOutput) {
  fs::rename(game_, dir_ + "/OVALSTR.EXE");
  fs::create_directory(dir_ + "/sub");
  std::string elsewhere = MakeEmptyDir("cli-names");
  fs::create_symlink(dir_ + "/OVALSTR.EXE", elsewhere + "/link.csv");
  fs::create_hard_link(dir_ + "/OVALSTR.EXE", elsewhere + "/hard.csv");
  const std::vector<std::string> names = {"ovalstr.exe", "Ovalstr.Bak", "sub/../ovalstr.EXE",
                                          elsewhere + "/link.csv", elsewhere + "/hard.csv"};
  for (const std::string& name : names) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", name}, std::vector<std::string>{"save-team", "1", name}}) {
      Outcome r = Ovsedit(dir_, args);
      EXPECT_EQ(r.status, 1) << args[0] << " " << name;
      EXPECT_EQ(r.err, "ovsedit: " + name + " is the game file or its safety copy; name another file\n");
    }
  }
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"OVALSTR.EXE", "sub"}));
  EXPECT_EQ(Bytes(dir_ + "/OVALSTR.EXE"), original_);
  // Another name in the same folder is fine.
  EXPECT_EQ(Ovsedit(dir_, {"export", "ovalstr.csv"}).status, 0);
  fs::remove_all(elsewhere);
}

// Output that does not arrive is a failure: a full disk, or a pipe closed
// by its reader. diff says so with 2, as for any trouble; an import whose
// list of changes was lost writes nothing.
TEST_F(Cli, LostOutputFails) {
  const std::string change = "player,name\n1,Someone Else\n";
  ASSERT_EQ(Ovsedit(dir_, {"import", "-"}, change).status, 0);  // something for diff to list
  const std::vector<uint8_t> changed = Bytes(game_);
  const std::string full = "ovsedit: cannot write standard output: No space left on device";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"export"}, 1, full},
      {{"import", "-", "--dry-run"}, 1, full},
      {{"import", "-", "--verbose"}, 1, full + "; nothing was written"},
      {{"diff"}, 2, full},
      {{"--help"}, 1, full},
      {{"--version"}, 1, full}};
  for (const Case& c : cases) {
    Outcome r = Ovsedit(dir_, c.args, "player,name\n1,Another One\n", StdoutTo("/dev/full", O_WRONLY));
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.err, c.err + "\n") << c.args[0];
  }
  EXPECT_EQ(Bytes(game_), changed);
  if (kUnderWine) return;  // SIGPIPE is Unix's
  // A pipe whose reader has gone.
  Outcome r = Ovsedit(dir_, {"export"}, "", [] {
    int fds[2];
    if (pipe(fds) != 0) _exit(125);
    std::signal(SIGPIPE, SIG_IGN);  // else the signal ends it, which is failure too
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ovsedit: cannot write standard output: Broken pipe\n");
  // Closed from the start: the number is not handed to a file the program
  // opens (the game file, the sheet read), so nothing printed lands there.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export"}, std::vector<std::string>{"import", "sheet.csv", "--dry-run"}}) {
    WriteText(dir_ + "/sheet.csv", change);
    Outcome closed = Ovsedit(dir_, args, "", [] { close(1); });
    EXPECT_EQ(closed.status, 1) << args[0];
    EXPECT_EQ(closed.err, "ovsedit: cannot write standard output: Bad file descriptor\n") << args[0];
    EXPECT_EQ(ReadText(dir_ + "/sheet.csv"), change);
  }
  EXPECT_EQ(Bytes(game_), changed);
}

// The sheet is replaced only by a whole one: writing past a limit on file
// size fails as a full disk does, and the old sheet is as it was.
TEST_F(Cli, FailedExportKeepsTheOldSheet) {
  if (kUnderWine) GTEST_SKIP() << "file size limits are Unix's";
  WriteText(dir_ + "/squad.csv", "the old sheet\r\n");
  Outcome r = Ovsedit(dir_, {"export", "squad.csv"}, "", [] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit most{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &most);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "ovsedit: cannot write squad.csv: File too large\n");
  EXPECT_EQ(ReadText(dir_ + "/squad.csv"), "the old sheet\r\n");
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"ovalstr.exe", "squad.csv"}));
}

// No import reads more than 1 MiB: a larger file is refused before it is
// read, endless input (a device, standard input) once that much has come,
// and the message quotes only the start of a huge cell. Memory stays small
// (limited for the run: by the sanitizer's RSS limit, or the address space).
TEST_F(Cli, ImportReadsAtMostOneMebibyte) {
  constexpr size_t kMost = 1024 * 1024;
  const std::string header = "player,hand\n1,\"";
  const std::string cell(kMost - header.size() - 2, 'A');
  WriteText(dir_ + "/cell.csv", header + cell + "\"\n");  // exactly 1 MiB
  WriteText(dir_ + "/over.csv", header + cell + "\"\n\n");
  { std::ofstream(dir_ + "/huge.csv"); }
  fs::resize_file(dir_ + "/huge.csv", uintmax_t(4) << 30);  // sparse: takes no room
  const std::string too_large = " is larger than 1 MiB; a sheet of all 128 players is about 16 KB\n";
  auto limited = [](std::function<void()> more) {
    return [more] {
      if (more) more();
      if (kUnderWine) return;
#if defined(__SANITIZE_ADDRESS__)
      const char* old = std::getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS", (std::string(old ? old : "") + ":hard_rss_limit_mb=512").c_str(), 1);
#else
      rlimit most{rlim_t(1) << 30, rlim_t(1) << 30};
      setrlimit(RLIMIT_AS, &most);
#endif
    };
  };
  auto stdin_zero = [] {
    int fd = open("/dev/zero", O_RDONLY);
    if (fd < 0) _exit(125);
    dup2(fd, 0);
  };
  struct Case {
    std::vector<std::string> args;
    std::function<void()> in_child;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"import", "huge.csv"}, {}, "ovsedit: huge.csv" + too_large},
      {{"import", "over.csv"}, {}, "ovsedit: over.csv" + too_large},
      {{"import", "/dev/zero", "--dry-run"}, {}, "ovsedit: /dev/zero" + too_large},
      {{"import", "-"}, stdin_zero, "ovsedit: standard input" + too_large},
      {{"import", "cell.csv"}, {},
       "cell.csv:2: hand: expected Left or Right, not \"" + std::string(72, 'A') +
           "\"\u2026\ncell.csv: 1 problem; nothing was written\n"}};
  for (const Case& c : cases) {
    if (kUnderWine && c.args[1] == "/dev/zero") continue;  // no devices there
    rusage ru{};
    Outcome r = Ovsedit(dir_, c.args, "", limited(c.in_child), &ru);
    EXPECT_EQ(r.status, 1) << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[1];
    if (!kUnderWine) {
      EXPECT_LT(ru.ru_maxrss, 256 * 1024) << c.args[1] << ": KiB at most";
    }
  }
  EXPECT_TRUE(Untouched());
}

// Running out of memory is one line and a failure, never an abort: a sheet
// of half a million rows (within the size limit) under a limit on memory
// that an export keeps well within.
TEST_F(Cli, OutOfMemoryIsAFailureNotAnAbort) {
  if (kUnderWine) GTEST_SKIP() << "memory limits are Unix's";
  // The address sanitizer reserves far more address space than any limit
  // that would show this, and its own allocation limits end the program in
  // a report instead of raising std::bad_alloc: a sanitized build runs this
  // against an editor without it (tools/plain-test.sh, from the suite).
  const char* plain = std::getenv("OVS_PLAIN_OVSEDIT");
  const bool given = plain && *plain;
  const std::string program = given ? plain : OVSEDIT_BIN;
#if defined(__SANITIZE_ADDRESS__)
  if (!given) GTEST_SKIP() << "needs an editor without the address sanitizer (OVS_PLAIN_OVSEDIT)";
#endif
  std::string rows = "player\n";
  while (rows.size() + 2 <= 1024 * 1024) rows += "1\n";
  WriteText(dir_ + "/rows.csv", rows);
  constexpr rlim_t kMost = rlim_t(64) << 20;
  auto scarce = [] {
    rlimit most{kMost, kMost};
    setrlimit(RLIMIT_AS, &most);
  };
  // The sanitized test's own child could meet an allocation of its runtime
  // between the limit and the exec, and fail there: the plain editor is
  // given its limit by prlimit instead.
  auto run = [&](std::vector<std::string> args) {
    if (!given) return Ovsedit(dir_, std::move(args), "", scarce, nullptr, program);
    args.insert(args.begin(), {"--as=" + std::to_string(kMost), "--", program});
    return Ovsedit(dir_, std::move(args), "", {}, nullptr, "/usr/bin/prlimit");
  };
  Outcome exp = run({"export"});
  EXPECT_EQ(exp.status, 0) << exp.err;
  EXPECT_EQ(Lines(exp.out).size(), 129u);
  for (const char* dry : {"--dry-run", "--verbose"}) {
    Outcome r = run({"import", "rows.csv", dry});
    EXPECT_EQ(r.status, 1) << dry;
    EXPECT_EQ(r.err, "ovsedit: out of memory\n") << dry;
    EXPECT_EQ(r.out, "") << dry;
  }
  EXPECT_TRUE(Untouched());
}

// File names and paths reach the terminal escaped, as cells do.
TEST_F(Cli, FileNamesInMessagesAreEscaped) {
  if (kUnderWine) GTEST_SKIP() << "Windows' file names hold no control characters";
  const std::string evil = "evil\x1B]0;OWNED\x07\x1B[2J";
  const std::string shown = "evil\\x1B]0;OWNED\\x07\\x1B[2J";
  Outcome missing = Ovsedit(dir_, {"import", evil + ".csv"});
  EXPECT_EQ(missing.err, "ovsedit: cannot read " + shown + ".csv: No such file or directory\n");
  WriteText(dir_ + "/" + evil + ".csv", "player,hand\n1,Lft\n");
  Outcome bad = Ovsedit(dir_, {"import", evil + ".csv"});
  EXPECT_EQ(bad.err, shown + ".csv:2: hand: expected Left or Right, not \"Lft\"\n" + shown +
                         ".csv: 1 problem; nothing was written\n");
  Outcome nodir = Ovsedit(dir_, {"export", evil + "/x.csv"});
  EXPECT_EQ(nodir.err, "ovsedit: cannot write " + shown + "/x.csv: No such file or directory\n");
  fs::create_directory(dir_ + "/" + evil);
  WriteText(dir_ + "/" + evil + "/ovalstr.exe", "no game\n");
  Outcome game = Ovsedit(dir_, {"--game", dir_ + "/" + evil, "export"});
  EXPECT_EQ(game.status, 1);
  EXPECT_EQ(game.err, "ovsedit: " + dir_ + "/" + shown +
                          "/ovalstr.exe holds no player table: it is not the game's own ovalstr.exe.\n"
                          "ovsedit: Name the game's own file with --game PATH, or copy it back from ovalstr.bak.\n");
  for (const Outcome& r : {missing, bad, nodir, game}) EXPECT_EQ(r.err.find('\x1B'), std::string::npos);
}

// On Windows too a FILE starting with a slash is a path, not an option.
TEST_F(Cli, FilesNamedFromTheRootAreFiles) {
  Outcome exp = Ovsedit(dir_, {"export", dir_ + "/slash.csv"});
  EXPECT_EQ(exp.status, 0) << exp.err;
  EXPECT_EQ(ReadText(dir_ + "/slash.csv"), Ovsedit(dir_, {"export"}).out);
  Outcome save = Ovsedit(dir_, {"save-team", "1", dir_ + "/slash.ovs"});
  EXPECT_EQ(save.status, 0) << save.err;
  EXPECT_TRUE(fs::exists(dir_ + "/slash.ovs"));
  Outcome diff = Ovsedit(dir_, {"diff", "--against", game_});
  EXPECT_EQ(diff.status, 0) << diff.err;
  EXPECT_TRUE(Untouched());
}

}  // namespace

namespace {

// Changes taken back and put back on the command line, as a user would:
// the listing, undo, redo, restore, and an undo refused because another
// program changed what the change wrote.
TEST_F(Cli, HistoryUndoRedoAndRestore) {
  Outcome none = Ovsedit(dir_, {"history"});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, "No change has been recorded in ovalstr.hst.\n");
  WriteText(dir_ + "/one.csv", "player,batting_skill\n7,12.5\n");
  WriteText(dir_ + "/two.csv", "player,batting_skill,running_skill\n8,3.0,4.0\n9,3.0,\n");
  ASSERT_EQ(Ovsedit(dir_, {"import", "one.csv"}).status, 0);
  const std::vector<uint8_t> after_one = Bytes(game_);
  ASSERT_EQ(Ovsedit(dir_, {"import", "two.csv"}).status, 0);
  const std::vector<uint8_t> after_two = Bytes(game_);

  Outcome list = Ovsedit(dir_, {"history", "--verbose"});
  EXPECT_EQ(list.status, 0) << list.err;
  std::vector<std::string> lines = Lines(list.out);
  ASSERT_GE(lines.size(), 5u) << list.out;
  EXPECT_EQ(lines[0].rfind("#2  ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("  import two.csv: 2 players in 1 team"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("    team 1 slot 8 ", 0), 0u) << lines[1];
  const std::string& first = lines[lines.size() - 2];
  EXPECT_NE(first.find("  import one.csv: team 1 slot 7 \""), std::string::npos) << first;
  EXPECT_NE(first.find("\": batting_skill "), std::string::npos) << first;

  Outcome undo = Ovsedit(dir_, {"undo"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(undo.out.rfind("took back #2 import two.csv: ", 0), 0u) << undo.out;
  EXPECT_EQ(Bytes(game_), after_one);
  Outcome redo = Ovsedit(dir_, {"redo"});
  EXPECT_EQ(redo.status, 0) << redo.err;
  EXPECT_EQ(Bytes(game_), after_two);
  EXPECT_EQ(Ovsedit(dir_, {"undo", "2"}).status, 0);
  EXPECT_EQ(Bytes(game_), original_);
  Outcome nothing = Ovsedit(dir_, {"undo"});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.err, "ovsedit: There is no change to take back.\n");
  EXPECT_EQ(Ovsedit(dir_, {"undo", "0"}).status, 2);

  // Put back again, then another program changes player 7's batting skill.
  EXPECT_EQ(Ovsedit(dir_, {"redo", "2"}).status, 0);
  EXPECT_EQ(Bytes(game_), after_two);
  std::vector<uint8_t> other = after_two;
  other[kTable + 6 * 42 + 2] = 1;
  {
    std::ofstream out(game_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(other.data()), std::streamsize(other.size()));
  }
  EXPECT_EQ(Ovsedit(dir_, {"undo"}).status, 0) << "player 7 is not changed by the last change";
  const std::string history = ReadText(dir_ + "/ovalstr.hst");
  Outcome refused = Ovsedit(dir_, {"undo"});
  EXPECT_EQ(ReadText(dir_ + "/ovalstr.hst"), history) << "a refusal records nothing";
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err.rfind("ovsedit: cannot undo: another program changed team 1 slot 7 \"", 0), 0u)
      << refused.err;
  EXPECT_NE(refused.err.find("\": batting_skill 12.5 -> "), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("; nothing was written\n"), std::string::npos) << refused.err;
  std::vector<uint8_t> expected = other;
  std::copy(after_one.begin() + kTable + 7 * 42, after_one.begin() + kTable + 9 * 42,
            expected.begin() + kTable + 7 * 42);
  EXPECT_EQ(Bytes(game_), expected);

  // The safety copy's teams come back as one change, which undo takes back.
  Outcome restore = Ovsedit(dir_, {"restore"});
  EXPECT_EQ(restore.status, 0) << restore.err;
  EXPECT_EQ(Bytes(game_), original_);
  EXPECT_EQ(Ovsedit(dir_, {"undo"}).status, 0);
  EXPECT_EQ(Bytes(game_), expected);
  EXPECT_EQ(Ovsedit(dir_, {"restore", "--team", "9"}).status, 2);

  // A game nobody may write: each is refused as any change is, the history
  // still listed.
  if (OVS_UNDER_WINE) return;
  ASSERT_EQ(chmod(game_.c_str(), 0444), 0);
  const std::string before = ReadText(dir_ + "/ovalstr.hst");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"undo"}, {"redo"}, {"restore", "--team", "1"}}) {
    SCOPED_TRACE(args[0]);
    Outcome o = Ovsedit(dir_, args);
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("Nothing was written."), std::string::npos) << o.err;
    EXPECT_EQ(Bytes(game_), expected);
  }
  EXPECT_EQ(ReadText(dir_ + "/ovalstr.hst"), before);
  EXPECT_EQ(Ovsedit(dir_, {"history"}).status, 0);
}

}  // namespace
