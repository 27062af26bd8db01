// The command line: the bulk-editing commands, run without the terminal.
// Usage errors exit with 2, data and disk errors with 1 (diff: 1 means the
// files differ, 2 any trouble), each after its lines on standard error.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "gamedata/diskerror.h"
#include "gamedata/gamefile.h"
#include "gamedata/locator.h"
#include "platform/platform.h"
#include "shell/batch.h"
#include "shell/fields.h"
#include "teamfile/teamfile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUsage = 2;
constexpr int kFailed = 1;
// Import prints at most this many problem lines; its closing line still gives the full number.
constexpr size_t kShownProblems = 50;

// Printed as it stands for --help. The options and commands set up in RunCommandLine carry no
// descriptions, so a change there must be made here by hand.
const char kHelp[] =
    "Usage: ovsedit [--game PATH]\n"
    "       ovsedit [--game PATH] export [FILE]\n"
    "       ovsedit [--game PATH] import FILE [--dry-run] [--verbose]\n"
    "       ovsedit [--game PATH] save-team TEAM FILE\n"
    "       ovsedit [--game PATH] load-team TEAM FILE\n"
    "       ovsedit [--game PATH] diff [--against FILE]\n"
    "       ovsedit -h | --help\n"
    "       ovsedit --version\n"
    "\n"
    "Without a command, the full-screen editor of the game's teams and players.\n"
    "\n"
    "Commands:\n"
    "  export [FILE]       all 128 players as CSV (FILE - or none: standard output)\n"
    "  import FILE         apply a CSV (FILE, or - for standard input); every value\n"
    "                      is checked first, and nothing is written on a problem\n"
    "    --dry-run           check and list the changes, write nothing\n"
    "    --verbose           list every changed field\n"
    "  save-team TEAM FILE write team TEAM (1 to 8 or its abbreviation) to a file\n"
    "  load-team TEAM FILE load a team file into slot TEAM, all or nothing\n"
    "  diff                what differs from the safety copy ovalstr.bak\n"
    "    --against FILE      ... or from another game file\n"
    "\n"
    "Options:\n"
    "  --game PATH         the game file, or the folder that holds it\n"
    "  -h, --help          this text\n"
    "  --version           the program's name and version\n"
    "\n"
    "Exit status: 0 done, 1 a data or disk error (diff: the files differ), 2 a usage\n"
    "error (diff: any trouble). See ovsedit(1).\n";

// Returns the status so that a caller can print and leave in one return statement; Fail works the
// same way.
int Usage(const std::string& what) {
  std::fprintf(stderr, "ovsedit: %s\nTry 'ovsedit --help'.\n", what.c_str());
  return kUsage;
}

int Fail(const std::string& what, int status = kFailed) {
  std::fprintf(stderr, "ovsedit: %s\n", what.c_str());
  return status;
}

// One line for a failed access to the game file.
int DiskTrouble(const DiskError& e, int status) {
  // The cases run from the most specific to the least: no game path at all, then a reason carried
  // by the error, then a sentence built from the phase. The later two name the file, so the empty
  // path must be dealt with first.
  std::string game = GamePath();
  if (game.empty()) return Fail("no game file ovalstr.exe found (name it with --game)", status);
  if (!e.reason.empty()) return Fail(game + ": " + e.reason, status);
  return Fail(std::string("cannot ") + (e.phase == DiskPhase::Read ? "read" : "write") +
                  " the game file " + game + (e.phase == DiskPhase::Read ? ", or it holds no player table" : ""),
              status);
}

bool ReadAll(std::FILE* f, std::string& out) {
  char buf[64 * 1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  // fread gives 0 both at the end and on an error, so only ferror tells them apart. On false, out
  // may hold the part read so far.
  return !std::ferror(f);
}

// The input named on the command line, "-" for standard input.
bool ReadInput(const std::string& name, std::string& text, std::string& why) {
  if (name == "-") {
    if (ReadAll(stdin, text)) return true;
  } else if (std::FILE* f = std::fopen(name.c_str(), "rb")) {
    bool ok = ReadAll(f, text);
    std::fclose(f);
    if (ok) return true;
  }
  why = "cannot read " + name + ": " + std::strerror(errno);
  return false;
}

// An empty name or "-" means standard output, which is flushed but left open; a named file is
// replaced and closed.
bool WriteOutput(const std::string& name, const std::string& text, std::string& why) {
  bool to_stdout = name.empty() || name == "-";
  std::FILE* f = to_stdout ? stdout : std::fopen(name.c_str(), "wb");
  bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered bytes may reach the disk only here, so a full disk can show up as late as the flush
  // or close. The old ok stands last in the condition so that the file is closed even after a
  // short write.
  ok = (to_stdout ? std::fflush(f) == 0 : (f && std::fclose(f) == 0)) && ok;
  if (!ok) why = "cannot write " + (to_stdout ? std::string("standard output") : name) + ": " +
                 std::strerror(errno);
  return ok;
}

// The message is the one a second full-screen editor gives.
bool Lock() {
  std::string message;
  if (LockGame(message)) return true;
  std::fprintf(stderr, "%s\n", message.c_str());
  return false;
}

// TEAM as a number 1..8 or an abbreviation without regard to case; 0 when
// it is neither. Reads the titles for the abbreviations.
int TeamNamed(const std::string& text) {
  // A number returns at once, without reading the titles. Text that WholeNumber doesn't accept is
  // tried as an abbreviation.
  if (std::optional<int> t = WholeNumber(text, 1, 8)) return *t;
  GetTeam(1);
  // The lowest slot wins if two teams share an abbreviation.
  for (int t = 1; t <= 8; ++t)
    if (SameNameIgnoringCase(AbbrText(Team[t]), text)) return t;
  return 0;
}

// An output named like the game file or its safety copy would replace the
// only copies of the game's data.
bool IsGameData(const std::string& file) {
  std::string game = GamePath();
  std::error_code ec;
  // A name that doesn't exist yet, or standard output, is never taken for game data.
  if (game.empty() || file.empty() || file == "-" || !fs::exists(file, ec)) return false;
  // A copy in another letter case is still kept from being overwritten.
  const fs::path copy = SafetyCopyPath(game), dir = copy.parent_path();
  // A bare game file name has an empty parent path, so the current folder is searched instead.
  const std::string variant =
      EntryIgnoringCase(dir.empty() ? "." : dir.string(), copy.filename().string(), true);
  // equivalent compares the files themselves, not their names, so another path or a link to the
  // same file is caught too. With ec given, a missing safety copy yields false instead of an
  // exception.
  return fs::equivalent(file, game, ec) || fs::equivalent(file, copy, ec) ||
         (!variant.empty() && fs::equivalent(file, dir / variant, ec));
}

int RefuseGameData(const std::string& file) {
  return Fail(file + " is the game file or its safety copy; name another file");
}

int Export(const std::string& file) {
  if (IsGameData(file)) return RefuseGameData(file);
  // The whole CSV is built before the output is opened, since opening empties an existing file. A
  // read that throws therefore leaves the old FILE as it was.
  std::string csv = ExportCsv(ReadGameTables()), why;
  return WriteOutput(file, csv, why) ? 0 : Fail(why);
}

int Import(const std::string& file, bool dry_run, bool verbose) {
  std::string csv, why;
  if (!ReadInput(file, csv, why)) return Fail(why);
  // The lock is taken before the tables are read, so the values compared and the values replaced
  // belong to the same locked stretch. A dry run writes nothing and needs no lock.
  if (!dry_run && !Lock()) return kFailed;
  GameTables before = ReadGameTables();
  ImportResult r = ImportCsv(csv, file == "-" ? "<stdin>" : file, before);
  if (!r.problems.empty()) {
    for (size_t i = 0; i < r.problems.size() && i < kShownProblems; ++i)
      std::fprintf(stderr, "%s\n", r.problems[i].c_str());
    size_t n = r.problems.size();
    // With 60 problems, 50 lines come first and this one ends "60 problems, the first 50 shown;
    // nothing was written"; a single one gives "1 problem; nothing was written".
    std::fprintf(stderr, "%s: %zu problem%s%s; nothing was written\n",
                 file == "-" ? "<stdin>" : file.c_str(), n, n == 1 ? "" : "s",
                 n > kShownProblems ? (", the first " + std::to_string(kShownProblems) +
                                       " shown").c_str()
                                    : "");
    return kFailed;
  }
  if (verbose || dry_run)
    for (const std::string& line : DiffTables(before, r.after)) std::printf("%s\n", line.c_str());
  if (!dry_run) WriteGameTables(before, r.after);
  // Reached only once the write has returned, so a write that throws prints no summary.
  std::printf("%s%s\n", ImportSummary(r).c_str(), dry_run ? " (dry run: nothing written)" : "");
  return 0;
}

int SaveTeamCommand(const std::string& team_arg, const std::string& file) {
  int t = TeamNamed(team_arg);
  if (!t) return Usage("no team " + team_arg + " (give 1 to 8 or an abbreviation)");
  if (IsGameData(file)) return RefuseGameData(file);
  if (!SaveTeamFile(t, file)) return Fail("cannot write the team file " + file);
  return 0;
}

int LoadTeamCommand(const std::string& team_arg, const std::string& file) {
  // Locked before the team is looked up, so an abbreviation is resolved against the titles of the
  // file about to be changed.
  if (!Lock()) return kFailed;
  int t = TeamNamed(team_arg);
  if (!t) return Usage("no team " + team_arg + " (give 1 to 8 or an abbreviation)");
  if (!LoadTeamFile(t, file))
    return Fail(file + " is not a team file that can be loaded; nothing was changed");
  return 0;
}

int Diff(const std::string& against) {
  std::string game = GamePath();
  if (game.empty()) return DiskTrouble(DiskError{DiskPhase::Read, {}}, kUsage);
  // Must come before UseGamePath below, which points the same reading function at the other file.
  GameTables now = ReadGameTables();
  std::string other = against.empty() ? SafetyCopyPath(game) : against;
  std::error_code ec;
  if (!fs::is_regular_file(other, ec)) return Fail("no game file " + other + " to compare with", kUsage);
  UseGamePath(other);
  GameTables then = ReadGameTables();
  // The other file counts as the old state and the game as the new one, the same order as before
  // and after in Import.
  std::vector<std::string> lines = DiffTables(then, now);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return lines.empty() ? 0 : 1;
}

}  // namespace

// Returns the exit status of a finished command, or -1 when the full-screen editor should run;
// main tests for a status of 0 or more.
int RunCommandLine(int argc, char** argv) {
  if (argc <= 1) return -1;
  // The commands' output is the same bytes on every system.
  plat::BinaryStdio();
  CLI::App app{"The Ovalstar team and player editor", "ovsedit"};
  // The commands share file and team_arg, which works because at most one command is accepted per
  // run.
  std::string game, file, team_arg, against;
  bool dry_run = false, verbose = false;
  app.set_help_flag("-h,--help");
  app.set_version_flag("--version", "ovsedit 4.20");
  app.add_option("--game", game);
  app.require_subcommand(0, 1);
  // Lets --game stand after the command as well as before it. Subcommands inherit this setting
  // when they are added, so it has to precede them.
  app.fallthrough();
  CLI::App* exp = app.add_subcommand("export");
  exp->add_option("FILE", file);
  CLI::App* imp = app.add_subcommand("import");
  imp->add_option("FILE", file)->required();
  imp->add_flag("--dry-run", dry_run);
  imp->add_flag("--verbose", verbose);
  CLI::App* save = app.add_subcommand("save-team");
  save->add_option("TEAM", team_arg)->required();
  save->add_option("FILE", file)->required();
  CLI::App* load = app.add_subcommand("load-team");
  load->add_option("TEAM", team_arg)->required();
  load->add_option("FILE", file)->required();
  CLI::App* diff = app.add_subcommand("diff");
  diff->add_option("--against", against);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(kHelp, stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::puts("ovsedit 4.20");
    return 0;
  } catch (const CLI::ParseError& e) {
    // The help and version exceptions also derive from ParseError, so this general handler has to
    // come after theirs.
    return Usage(e.what());
  }
  // Set before any command runs, and kept for the editor when --game is given alone.
  if (!game.empty()) UseGamePath(game);
  try {
    if (exp->parsed()) return Export(file);
    if (imp->parsed()) return Import(file, dry_run, verbose);
    if (save->parsed()) return SaveTeamCommand(team_arg, file);
    if (load->parsed()) return LoadTeamCommand(team_arg, file);
    if (diff->parsed()) return Diff(against);
  } catch (const DiskError& e) {
    // For diff a disk error must give 2, because its 1 already means that the files differ.
    return DiskTrouble(e, diff->parsed() ? kUsage : kFailed);
  }
  return -1;
}
