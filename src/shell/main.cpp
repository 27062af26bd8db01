// The editor's entry point. With a command on the command line it runs that
// command without the terminal; otherwise the terminal is set up around the
// full-screen program's run and restored on every way out, so reports
// printed afterwards stay visible in the shell.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal.h"
#include "gamedata/advice.h"
#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "platform/platform.h"
#include "batch/batch.h"
#include "shell/shell.h"
#include "text/cp437.h"

namespace {

// Detaches the console first, so nothing draws on a closed terminal.
void Restore(std::unique_ptr<con::Backend>& term) {
  con::attach(nullptr);
  term.reset();
}

// The report's frame, the error's reason and what the system says now
// about the game file, each name escaped.
void PrintReport(const DiskError& e) {
  std::string text = DiskReport(DiskError{e.phase, Escaped(e.reason)});
  for (const std::string& line : AdviceLines(e)) text += Escaped(line) + "\n";
  std::fputs(text.c_str(), stdout);
}

// Lines about changes undone after a crash, kept while the editor runs: on
// its screen, then again in the shell once the terminal is given back.
std::vector<std::string> notices;

void PrintNotices() {
  for (const std::string& line : notices) std::fprintf(stderr, "ovsedit: %s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  plat::PlugStandardStreams();
  // A change a run left unfinished is undone by any run, command or editor,
  // which says so in one line.
  SetNotice([](const std::string& line) { std::fprintf(stderr, "ovsedit: %s\n", Escaped(line).c_str()); });
  EditorFlags flags;
  if (int status = RunCommandLine(argc, argv, EditorOptionsInto(flags)); status >= 0) return status;
  std::setlocale(LC_ALL, "");
  SetNotice([](const std::string& line) { notices.push_back(Escaped(line)); });
  // A second editor on the same game file would undo the first one's
  // changes unseen: it ends before anything is drawn.
  std::string busy;
  if (!LockGame(busy)) {
    PrintNotices();
    std::fprintf(stderr, "%s\n", Escaped(busy).c_str());
    return 1;
  }
  // A game file that is missing, unreadable or no game at all is said
  // before the title, not after it.
  try {
    PlayerTableOffset();
  } catch (const DiskError& e) {
    PrintNotices();
    PrintReport(e);
    return 1;
  }
  // One that cannot be written is browsed, and said so before any edit.
  Advice cannot_write = WriteAdvice();
  std::string notice = notices.empty() ? std::string() : notices.front();
  if (!cannot_write.cause.empty()) notice = Escaped(cannot_write.cause) + " Browse only.";
  std::string why;
  con::TerminalOptions options = TerminalOptionsOf(flags);
  // The end-to-end tests' clock (HACKING.md); no option of the user's.
  options.test_clock = std::getenv("OVS_TEST_CLOCK") != nullptr;
  std::unique_ptr<con::Backend> term = con::OpenTerminal(why, options);
  if (!term) {
    PrintNotices();
    std::fprintf(stderr, "ovsedit: %s\n", Escaped(why).c_str());
    return 2;
  }
  con::attach(term.get());
  try {
    int status = RunProgram(notice, !cannot_write.cause.empty());
    Restore(term);
    std::printf("%s\n\n%s\n%s\n", FarewellLine(0), FarewellLine(1), FarewellLine(2));
    std::fflush(stdout);
    PrintNotices();
    if (!cannot_write.cause.empty())
      std::fprintf(stderr, "ovsedit: %s\novsedit: %s\n", Escaped(cannot_write.cause).c_str(),
                   Escaped(cannot_write.todo).c_str());
    return status;
  } catch (const DiskError& e) {
    Restore(term);
    PrintNotices();
    PrintReport(e);
    return 1;
  } catch (const con::Interrupted& e) {
    Restore(term);
    PrintNotices();
    return 128 + e.signo;
  } catch (const std::bad_alloc&) {
    Restore(term);
    PrintNotices();
    std::fputs("ovsedit: out of memory\n", stderr);
    return 1;
  } catch (const std::exception& e) {
    // Anything unforeseen must still give the user a usable terminal back.
    Restore(term);
    PrintNotices();
    std::fprintf(stderr, "ovsedit: %s\n", Escaped(e.what()).c_str());
    return 1;
  } catch (...) {
    Restore(term);
    PrintNotices();
    std::fputs("ovsedit: unexpected failure\n", stderr);
    return 1;
  }
}
