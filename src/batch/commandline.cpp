// The command line: the bulk-editing commands, run without the terminal.
// Usage errors exit with 2, data and disk errors with 1 (diff: 1 means the
// files differ, 2 any trouble), each after its lines on standard error.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/advice.h"
#include "gamedata/diskerror.h"
#include "gamedata/edits.h"
#include "gamedata/locator.h"
#include "platform/platform.h"
#include "batch/batch.h"
#include "batch/fields.h"
#include "batch/history_words.h"
#include "batch/workbook.h"
#include "teamfile/teamfile.h"
#include "gamedata/history.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUsage = 2;
constexpr int kFailed = 1;
constexpr size_t kShownProblems = 50;

// The help in three parts, the editor's own usage and options between
// them (EditorOptions).
const char kHelpHead[] = "Usage: ovsedit [--game PATH] ";
const char kHelpCommands[] =
    "\n"
    "       ovsedit [--game PATH] export [FILE] [--separator SEP] [--decimal-comma]\n"
    "       ovsedit [--game PATH] import FILE [--dry-run] [--verbose]\n"
    "       ovsedit [--game PATH] save-team TEAM FILE\n"
    "       ovsedit [--game PATH] load-team TEAM FILE\n"
    "       ovsedit [--game PATH] diff [--against FILE] [--verbose]\n"
    "       ovsedit [--game PATH] history [--verbose]\n"
    "       ovsedit [--game PATH] undo [N] | redo [N]\n"
    "       ovsedit [--game PATH] restore [--team TEAM]\n"
    "       ovsedit -h | --help\n"
    "       ovsedit --version\n"
    "\n"
    "Without a command, the full-screen editor of the game's teams and players.\n"
    "\n"
    "Commands:\n"
    "  export [FILE]       all 128 players as CSV (FILE - or none: standard output),\n"
    "                      or as a workbook when FILE ends in .xlsx\n"
    "    --separator SEP     between the fields: , (the default), ; | or tab\n"
    "    --decimal-comma     41,9 for 41.9, as German or French spreadsheets read it\n"
    "                        (import reads either form by itself)\n"
    "  import FILE         apply a CSV (FILE, or - for standard input) or a workbook\n"
    "                      (FILE.xlsx or .ods); every value is checked first, and\n"
    "                      nothing is written on a problem\n"
    "    --dry-run           check and list the changes, write nothing\n"
    "    --verbose           list every changed field\n"
    "  save-team TEAM FILE write team TEAM (1 to 8 or its abbreviation) to a file\n"
    "  load-team TEAM FILE load a team file into slot TEAM, all or nothing\n"
    "  diff                what differs from the safety copy ovalstr.bak\n"
    "    --against FILE      ... or from another game file\n"
    "    --verbose           also the game's own bytes that no column shows\n"
    "  history             the changes made to the game file, newest first\n"
    "    --verbose           list every changed field\n"
    "  undo [N]            take back the last change (or the last N)\n"
    "  redo [N]            put back the last change taken back (or the last N)\n"
    "  restore             put back the teams and players of ovalstr.bak, as one\n"
    "                      change that can be taken back\n"
    "    --team TEAM         ... of one team only\n"
    "\n"
    "Options:\n"
    "  --game PATH         the game file, or the folder that holds it\n";
const char kHelpTail[] =
    "  -h, --help          this text\n"
    "  --version           the program's name and version\n"
    "\n"
    "Exit status: 0 done, 1 a data or disk error (diff: the files differ), 2 a usage\n"
    "error (diff: any trouble). See ovsedit(1).\n";

// What the command run by this process has come to, for its last word
// (RunCommandLine): a process runs one command, so one is kept.
struct CommandRun {
  // The reason the first write to standard output failed (ENOSPC, EPIPE),
  // 0 while none has, and whether the user has been told: it is said once.
  int output_error = 0;
  bool output_told = false;
  // The game changed: a failure after it must not read as if nothing had
  // been done.
  bool game_changed = false;
};
CommandRun run;

void Print(std::FILE* to, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), to) != text.size() && to == stdout && !run.output_error)
    run.output_error = errno ? errno : EIO;
}

// Every line the commands print for the user: what came from a file or
// from the command line (cells, file names, paths) is escaped, so that no
// control byte reaches the terminal.
void Say(std::FILE* to, const std::string& line) { Print(to, Escaped(line) + "\n"); }

int Usage(const std::string& what) {
  Say(stderr, "ovsedit: " + what);
  Say(stderr, "Try 'ovsedit --help'.");
  return kUsage;
}

int Fail(const std::string& what, int status = kFailed) {
  Say(stderr, "ovsedit: " + what);
  return status;
}

// ": No space left on device", or nothing when the system gave no reason.
std::string Reason(int error) { return error ? std::string(": ") + std::strerror(error) : ""; }

// A failed access to the game file: the error's own reason, then what the
// system says about the file now and what to do.
int DiskTrouble(const DiskError& e, int status) {
  std::string game = GamePath();
  if (!e.reason.empty()) Fail(game + ": " + e.reason, status);
  for (const std::string& line : AdviceLines(e)) Fail(line, status);
  return status;
}

// An import sheet is read whole, so its size is bounded: an export of all
// 128 players is about 16 KB, and nothing larger than this is a sheet of
// them. Standard input and devices are held to it as they are read.
constexpr size_t kMostInput = 1024 * 1024;
constexpr char kTooLarge[] = " is larger than 1 MiB; a sheet of all 128 players is about 16 KB";

// Reads at most one byte more than kMostInput; `too_large` says whether
// that byte came.
bool ReadBounded(std::FILE* f, std::string& out, bool& too_large) {
  char buf[64 * 1024];
  size_t n;
  while (out.size() <= kMostInput &&
         (n = std::fread(buf, 1, std::min(sizeof buf, kMostInput + 1 - out.size()), f)) > 0)
    out.append(buf, n);
  too_large = out.size() > kMostInput;
  return too_large || !std::ferror(f);
}

// The input named on the command line, "-" for standard input.
bool ReadInput(const std::string& name, std::string& text, std::string& why) {
  const bool from_stdin = name == "-";
  const std::string shown = from_stdin ? "standard input" : name;
  errno = 0;
  plat::File file(from_stdin ? nullptr : plat::OpenInput(name));
  std::FILE* f = from_stdin ? stdin : file.get();
  bool too_large = false, ok = false;
  if (f) {
    // A file that is too large is refused before any of it is read.
    std::optional<plat::FileId> id = plat::IdOfFile(f);
    too_large = id && plat::KindOf(name) == plat::Kind::Regular && id->size > int64_t(kMostInput);
    ok = !too_large && ReadBounded(f, text, too_large);
  }
  if (too_large) {
    text.clear();
    why = shown + kTooLarge;
    return false;
  }
  if (!ok && errno == ETIMEDOUT && !f)
    why = "cannot read " + shown + ": no program writes into it";
  else if (!ok)
    why = "cannot read " + shown + Reason(errno);
  return ok;
}

// The file replaced only when the new one is whole, as a team file is, so
// that a full disk keeps the old sheet; a FIFO or a device (a pipe named
// like /dev/fd/3) is written into as standard output is.
bool WriteFile(const std::string& name, const std::string& text, std::string& why) {
  errno = 0;
  bool ok = false;
  switch (plat::KindOf(name)) {
    case plat::Kind::Directory: errno = EISDIR; break;
    case plat::Kind::Other: {
      plat::File f(std::fopen(name.c_str(), "wb"));
      ok = f && std::fwrite(text.data(), 1, text.size(), f.get()) == text.size() &&
           std::fclose(f.release()) == 0;
      break;
    }
    default:
      if (std::optional<std::string> target = SaveTarget(name)) {
        plat::AtomicFile out(*target);
        ok = out.is_open() && std::fwrite(text.data(), 1, text.size(), out.stream()) == text.size() &&
             out.Commit();
      }
  }
  if (!ok) why = "cannot write " + name + Reason(errno);
  return ok;
}

// Whether everything written to standard output so far has arrived: a full
// disk (ENOSPC) or a closed pipe (EPIPE, when SIGPIPE is ignored) loses it,
// and that is a failure like any other.
bool OutputArrived(std::string& why) {
  errno = 0;
  if (std::fflush(stdout) != 0 && !run.output_error) run.output_error = errno ? errno : EIO;
  if (!run.output_error && !std::ferror(stdout)) return true;
  why = "cannot write standard output" + Reason(run.output_error);
  run.output_told = true;  // the caller says so, once
  return false;
}

// The message is the one a second full-screen editor gives.
bool Lock() {
  std::string message;
  if (LockGame(message)) return true;
  Say(stderr, message);
  return false;
}

// A game file that cannot be written, or that nobody may write (which
// root still could), is refused before a change, with what to do.
bool MayWrite() {
  Advice a = WriteAdvice();
  if (a.cause.empty()) return true;
  Say(stderr, "ovsedit: " + a.cause + " Nothing was written.");
  Say(stderr, "ovsedit: " + a.todo);
  return false;
}

// TEAM as a number 1..8 or an abbreviation without regard to case (read
// from the titles); 0 when it is neither, or when two teams share the
// abbreviation (a command must not pick one of them unseen), with the
// reason in `why`.
int TeamNamed(const std::string& text, std::string& why) {
  if (std::optional<int> t = WholeNumber(text, 1, 8)) return *t;
  const TeamTitles titles = ReadTitles();
  std::vector<int> found;
  for (int t = 1; t <= kTeams; ++t)
    if (plat::SameNameIgnoringCase(AbbrText(titles[t]), text)) found.push_back(t);
  if (found.size() > 1) {
    why = "teams " + std::to_string(found[0]) + " and " + std::to_string(found[1]) +
          " both have the abbreviation " + text + "; give the team's number";
    return 0;
  }
  if (found.empty()) why = "no team " + text + " (give 1 to 8 or an abbreviation)";
  return found.empty() ? 0 : found[0];
}

// Said after a load that gave team t the titles another team has.
void WarnSameTitles(int t) {
  const TeamTitles titles = ReadTitles();
  if (int o = TeamWithSameTitles(titles, t))
    Say(stderr, "ovsedit: warning: teams " + std::to_string(std::min(t, o)) + " and " +
                    std::to_string(std::max(t, o)) + " now have the same name and abbreviation (" +
                    AbbrText(titles[t]) + "); name them by number");
}

// The only copies of the game's data: the game file and its safety copy,
// the copy both where it stands beside the name the game was found by and
// beside the file behind a link.
std::vector<std::string> GameDataPaths() {
  std::string game = GamePath();
  if (game.empty()) return {};
  std::vector<std::string> paths = {game, SafetyCopyPath(game)};
  std::string real = plat::ResolveLinks(game);
  if (real != game) paths.insert(paths.end(), {real, SafetyCopyPath(real)});
  return paths;
}

std::optional<plat::FileId> IdOfDir(const std::string& path) {
  std::string dir = fs::path(path).parent_path().string();
  return plat::IdOfPath(dir.empty() ? "." : dir);
}

// An output that would replace or grow the game file or its safety copy:
// the same file by identity, however it is named (a link, another spelling
// of the folder), or a new file that would stand in the folder of one of
// them under its name in another letter case, where the game's own
// case-blind search would take it for the game.
bool IsGameData(const std::string& file) {
  if (file.empty() || file == "-") return false;
  std::optional<plat::FileId> id = plat::IdOfPath(file);
  const std::string target = SaveTarget(file).value_or(file);
  const std::string name = fs::path(target).filename().string();
  std::optional<plat::FileId> dir = IdOfDir(target);
  for (const std::string& data : GameDataPaths()) {
    std::optional<plat::FileId> data_id = plat::IdOfPath(data);
    if (id && data_id && id->SameFile(*data_id)) return true;
    if (!plat::SameNameIgnoringCase(name, fs::path(data).filename().string())) continue;
    std::optional<plat::FileId> data_dir = IdOfDir(data);
    if (dir && data_dir && dir->SameFile(*data_dir)) return true;
  }
  return false;
}

// A standard stream opened on the game file or its safety copy
// (`>> ovalstr.exe`, `1<> ovalstr.exe`): what is printed would land in it.
// A stream whose volume the system does not tell is refused on its file
// index alone.
bool StreamIsGameData(std::FILE* f) {
  std::optional<plat::FileId> id = plat::IdOfFile(f);
  if (!id) return false;
  for (const std::string& data : GameDataPaths()) {
    std::optional<plat::FileId> data_id = plat::IdOfPath(data);
    if (data_id && id->MaybeSameFile(*data_id)) return true;
  }
  return false;
}

int RefuseGameData(const std::string& file) {
  return Fail(file + " is the game file or its safety copy; name another file");
}

// A file named like a journal would be taken for one (and removed) by the
// next run of the game beside it.
int RefuseJournalName(const std::string& file) {
  return Fail(file + " has the name of a journal (.jnl); name another file");
}

int Export(const std::string& file, CsvForm form) {
  if (IsGameData(file)) return RefuseGameData(file);
  if (file != "-" && IsJournalName(file)) return RefuseJournalName(file);
  if (IsOdsName(file))
    return Fail(file + ": a workbook is exported as .xlsx, which LibreOffice opens as it opens .ods");
  if (IsWorkbookName(file)) {
    std::string bytes, why;
    if (!ExportWorkbook(ReadGameTables(), bytes, why)) return Fail(why);
    return WriteFile(file, bytes, why) ? 0 : Fail(why);
  }
  std::string csv = ExportCsv(ReadGameTables(), form), why;
  if (file.empty() || file == "-") {
    Print(stdout, csv);
    return 0;  // whether it arrived is checked for every command
  }
  return WriteFile(file, csv, why) ? 0 : Fail(why);
}

int Import(const std::string& file, bool dry_run, bool verbose) {
  std::string csv, why;
  if (!ReadInput(file, csv, why)) return Fail(why);
  std::vector<SheetRow> rows;
  const bool workbook = IsWorkbookName(file) || IsOdsName(file);
  if (workbook && !ReadWorkbook(csv, rows, why)) return Fail(file + ": " + why);
  if (!dry_run && !Lock()) return kFailed;
  GameTables before = ReadGameTables();
  const std::string shown = file == "-" ? "<stdin>" : file;
  ImportResult r = workbook ? ImportRows(std::move(rows), shown, before) : ImportCsv(csv, shown, before);
  if (!r.problems.empty()) {
    for (size_t i = 0; i < r.problems.size() && i < kShownProblems; ++i) Say(stderr, r.problems[i]);
    size_t n = r.problems.size();
    Say(stderr, shown + ": " + std::to_string(n) + " problem" + (n == 1 ? "" : "s") +
                    (n > kShownProblems ? ", the first " + std::to_string(kShownProblems) + " shown" : "") +
                    "; nothing was written");
    return kFailed;
  }
  // What the sheet held beside the game's columns, left aside.
  for (const std::string& line : r.notes) Say(stdout, line);
  if (verbose || dry_run)
    for (const std::string& line : DiffTables(before, r.after)) Say(stdout, line);
  if (dry_run) {
    Say(stdout, ImportSummary(r) + " (dry run: nothing written)");
    return 0;
  }
  // The list of changes asked for must be seen before they are made.
  if (!OutputArrived(why)) return Fail(why + "; nothing was written");
  if (!DiffTables(before, r.after).empty() && !MayWrite()) return kFailed;
  {
    RecordAs as("import " + shown);
    WriteGameTables(before, r.after);
  }
  run.game_changed = true;
  Say(stdout, ImportSummary(r));
  if (!OutputArrived(why)) return Fail(why + "; the changes were written to the game file");
  return 0;
}

int SaveTeamCommand(const std::string& team_arg, const std::string& file) {
  std::string why;
  int t = TeamNamed(team_arg, why);
  if (!t) return Usage(why);
  if (IsGameData(file)) return RefuseGameData(file);
  if (IsJournalName(file)) return RefuseJournalName(file);
  errno = 0;
  if (!SaveTeamFile(t, file)) return Fail("cannot write the team file " + file + Reason(errno));
  return 0;
}

int LoadTeamCommand(const std::string& team_arg, const std::string& file) {
  if (!Lock()) return kFailed;
  std::string why;
  int t = TeamNamed(team_arg, why);
  if (!t) return Usage(why);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec)))
    return Fail("cannot load " + file + ": file not found; nothing was changed");
  if (!MayWrite()) return kFailed;
  RecordAs as("load-team " + std::to_string(t) + " " + file);
  if (!LoadTeamFile(t, file))
    return Fail(file + " is not a team file that can be loaded; nothing was changed");
  run.game_changed = true;
  WarnSameTitles(t);
  return 0;
}

int Diff(const std::string& against, bool verbose) {
  std::string game = GamePath();
  if (game.empty()) return DiskTrouble(DiskError{DiskPhase::Read, {}}, kUsage);
  GameTables now = ReadGameTables();
  std::string other = against.empty() ? SafetyCopyPath(game) : against;
  std::error_code ec;
  if (!fs::is_regular_file(other, ec)) return Fail("no game file " + other + " to compare with", kUsage);
  UseGamePath(other);
  GameTables then = ReadGameTables();
  // In the player's words: each slot by what it holds now, a move as a
  // move, the game's own bytes only when asked for.
  DiffStyle style{true, true, verbose};
  std::vector<std::string> lines = DiffTables(then, now, style);
  bool differ = !lines.empty();
  if (!differ && !verbose) {
    style.game_bytes = true;
    differ = !DiffTables(then, now, style).empty();
    if (differ) lines.push_back("only the game's own bytes differ (--verbose lists them)");
  }
  for (const std::string& line : lines) Say(stdout, line);
  return differ ? 1 : 0;
}

// Lines about records the history skipped, on standard error.
bool UsableHistory(const History& h) {
  for (const std::string& line : h.problems) Say(stderr, "ovsedit: " + line);
  if (h.unusable.empty()) return true;
  Fail(h.unusable);
  return false;
}

int HistoryCommand(bool verbose) {
  if (GamePath().empty()) return DiskTrouble(DiskError{DiskPhase::Read, {}}, kFailed);
  History h = ReadHistory();
  if (!UsableHistory(h)) return kFailed;
  if (h.records.empty()) Say(stdout, "No change has been recorded in " + h.name + ".");
  for (size_t i = h.records.size(); i-- > 0;) {
    const HistoryRecord& r = h.records[i];
    std::string line = HistoryLine(r);
    if (std::find(h.undone.begin(), h.undone.end(), r.seq) != h.undone.end()) line += " (taken back)";
    Say(stdout, line);
    if (verbose)
      for (const std::string& field : HistoryFieldLines(r)) Say(stdout, "    " + field);
  }
  if (h.dropped)
    Say(stdout, std::to_string(h.dropped) + " older change" + (h.dropped == 1 ? " was" : "s were") +
                    " dropped (the history keeps at most " + std::to_string(kHistoryMostRecords) + ").");
  return 0;
}

int UndoCommand(const std::string& count, bool undo) {
  std::optional<int> n = count.empty() ? std::optional<int>(1) : WholeNumber(count, 1, int(kHistoryMostRecords));
  if (!n) return Usage("the number of changes must be 1 to " + std::to_string(kHistoryMostRecords) + ", not " + count);
  if (!Lock()) return kFailed;
  {
    History h = ReadHistory();
    if (!UsableHistory(h)) return kFailed;
    if (!(undo ? h.done : h.undone).empty() && !MayWrite()) return kFailed;
  }
  HistoryRefusal refusal;
  std::vector<HistoryRecord> acted = undo ? UndoChanges(*n, refusal) : RedoChanges(*n, refusal);
  if (!refusal.line.empty()) {
    if (!refusal.mismatch) return Fail(refusal.line);
    return Fail(std::string("cannot ") + (undo ? "undo" : "redo") + ": another program changed " +
                RefusalWords(refusal) + " since it was written; nothing was written");
  }
  run.game_changed = !acted.empty();
  for (const HistoryRecord& r : acted)
    Say(stdout, std::string(undo ? "took back #" : "put back #") + std::to_string(r.seq) + " " + r.what + ": " +
                    HistorySummary(r));
  if (int(acted.size()) < *n)
    Say(stdout, "(only " + std::to_string(acted.size()) + (undo ? " could be taken back)" : " could be put back)"));
  return 0;
}

int RestoreCommand(const std::string& team_arg) {
  if (!Lock()) return kFailed;
  const std::string game = GamePath();
  int t = 0;
  std::string why;
  if (!team_arg.empty() && !(t = TeamNamed(team_arg, why))) return Usage(why);
  const std::string copy = SafetyCopyPath(game);
  if (plat::KindOf(copy) != plat::Kind::Regular) return Fail("no safety copy " + copy + " to restore from");
  UseGamePath(copy);
  GameTables then = ReadGameTables();
  UseGamePath(game);
  if (!Lock()) return kFailed;
  GameTables now = ReadGameTables(), after = now;
  for (int k = 1; k <= kTeams; ++k)
    if (!t || k == t) after.blocks[k] = then.blocks[k], after.teams[k] = then.teams[k];
  if (!DiffTables(now, after).empty() && !MayWrite()) return kFailed;
  int written = 0;
  {
    RecordAs as(t ? "restore --team " + std::to_string(t) : "restore");
    written = WriteGameTables(now, after);
  }
  run.game_changed = written != 0;
  Say(stdout, written ? "restored from " + fs::path(copy).filename().string() + ": " +
                            std::to_string(DiffTables(now, after).size()) + " fields changed"
                      : "nothing differs from " + fs::path(copy).filename().string());
  return 0;
}

// The command that `argv` names, parsed and run; -1 for the full-screen
// editor. `trouble` becomes the status a failure gives (2 for diff).
int RunCommand(int argc, char** argv, const EditorOptions& editor, int& trouble) {
  CLI::App app{"The Ovalstar team and player editor", "ovsedit"};
  std::string game, file, team_arg, against, separator = ",", count;
  bool dry_run = false, verbose = false, decimal_comma = false;
  // On Windows too "/games/cricket/x.csv" is a path, not an option; the
  // subcommands take this from the app when they are made.
  app.allow_windows_style_options(false);
  app.set_help_flag("-h,--help");
  app.set_version_flag("--version", "ovsedit " OVS_VERSION);
  app.add_option("--game", game);
  editor.declare(app);
  app.require_subcommand(0, 1);
  app.fallthrough();
  CLI::App* exp = app.add_subcommand("export");
  exp->add_option("FILE", file);
  exp->add_option("--separator", separator);
  exp->add_flag("--decimal-comma", decimal_comma);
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
  diff->add_flag("--verbose", verbose);
  CLI::App* hist = app.add_subcommand("history");
  hist->add_flag("--verbose", verbose);
  CLI::App* undo = app.add_subcommand("undo");
  undo->add_option("N", count);
  CLI::App* redo = app.add_subcommand("redo");
  redo->add_option("N", count);
  CLI::App* restore = app.add_subcommand("restore");
  restore->add_option("--team", team_arg);
  // Whatever is printed would land in the only copies of the game's data.
  auto streams_are_game_data = [&] {
    if (!game.empty()) UseGamePath(game);
    if (StreamIsGameData(stderr)) return true;
    if (!StreamIsGameData(stdout)) return false;
    Fail("standard output is the game file or its safety copy; nothing was done");
    return true;
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    if (streams_are_game_data()) return kFailed;
    Print(stdout, std::string(kHelpHead) + editor.usage + kHelpCommands + editor.help + kHelpTail);
    return 0;
  } catch (const CLI::CallForVersion&) {
    if (streams_are_game_data()) return kFailed;
    Print(stdout, "ovsedit " OVS_VERSION "\n");
    return 0;
  } catch (const CLI::ParseError& e) {
    return Usage(e.what());
  }
  if (diff->parsed()) trouble = kUsage;
  if (app.get_subcommands().empty()) {
    if (!game.empty()) UseGamePath(game);
    return -1;
  }
  if (streams_are_game_data()) return trouble;
  try {
    if (exp->parsed()) {
      CsvForm form{',', decimal_comma};
      if (separator == "tab" || separator == "\t") separator = "\t";
      if (separator.size() != 1 || std::string_view(",;|\t").find(separator[0]) == std::string_view::npos)
        return Usage("no separator '" + separator + "' (give ',', ';', '|' or tab)");
      form.separator = separator[0];
      if (IsWorkbookName(file) && (form.separator != ',' || form.decimal_comma))
        return Usage("--separator and --decimal-comma are for a CSV; a workbook keeps numbers as numbers");
      return Export(file, form);
    }
    if (imp->parsed()) return Import(file, dry_run, verbose);
    if (save->parsed()) return SaveTeamCommand(team_arg, file);
    if (load->parsed()) return LoadTeamCommand(team_arg, file);
    if (diff->parsed()) return Diff(against, verbose);
    if (hist->parsed()) return HistoryCommand(verbose);
    if (undo->parsed()) return UndoCommand(count, true);
    if (redo->parsed()) return UndoCommand(count, false);
    if (restore->parsed()) return RestoreCommand(team_arg);
  } catch (const DiskError& e) {
    return DiskTrouble(e, trouble);
  }
  return -1;
}

}  // namespace

int RunCommandLine(int argc, char** argv, const EditorOptions& editor) {
  if (argc <= 1) return -1;
  // The commands' output is the same bytes on every system.
  plat::BinaryStdio();
  int trouble = kFailed, status = -1;
  // Nothing unforeseen ends in an abort: running out of memory included, it
  // is one line and a failure.
  try {
    status = RunCommand(argc, argv, editor, trouble);
  } catch (const std::bad_alloc&) {
    status = Fail("out of memory", trouble);
  } catch (const std::exception& e) {
    status = Fail(e.what(), trouble);
  } catch (...) {
    status = Fail("unexpected failure", trouble);
  }
  if (status < 0) return status;
  // What a command printed has only arrived once standard output is
  // flushed and closed without error.
  if (run.output_told) return status;
  std::string why;
  bool arrived = OutputArrived(why);
  errno = 0;
  if (arrived && std::fclose(stdout) != 0) arrived = false, why = "cannot write standard output" + Reason(errno);
  if (!arrived) return Fail(why + (run.game_changed ? "; the changes were written to the game file" : ""), trouble);
  return status;
}
