// The editor's entry point. With a command on the command line it runs that
// command without the terminal; otherwise the terminal is set up around the
// full-screen program's run and restored on every way out, so reports
// printed afterwards stay visible in the shell.
#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "platform/platform.h"
#include "batch/batch.h"
#include "batch/fields.h"
#include "shell/shell.h"

namespace {

// Detaches the console first, so nothing draws on a closed terminal.
void Restore(std::unique_ptr<con::Backend>& term) {
  con::attach(nullptr);
  term.reset();
}

}  // namespace

int main(int argc, char** argv) {
  plat::PlugStandardStreams();
  // A change a run left unfinished is undone by any run, command or editor,
  // which says so in one line.
  SetNotice([](const std::string& line) { std::fprintf(stderr, "ovsedit: %s\n", Escaped(line).c_str()); });
  if (int status = RunCommandLine(argc, argv); status >= 0) return status;
  std::setlocale(LC_ALL, "");
  // A second editor on the same game file would undo the first one's
  // changes unseen: it ends before anything is drawn.
  std::string busy;
  if (!LockGame(busy)) {
    std::fprintf(stderr, "%s\n", Escaped(busy).c_str());
    return 1;
  }
  std::string why;
  con::TerminalOptions options;
  options.mouse = MouseWanted() > 0   ? con::TerminalOptions::Mouse::kOn
                  : MouseWanted() < 0 ? con::TerminalOptions::Mouse::kOff
                                      : con::TerminalOptions::Mouse::kAuto;
  options.terminal_palette = TerminalPalette();
  std::unique_ptr<con::Backend> term = con::OpenTerminal(why, options);
  if (!term) {
    std::fprintf(stderr, "ovsedit: %s\n", Escaped(why).c_str());
    return 2;
  }
  con::attach(term.get());
  try {
    int status = RunProgram();
    Restore(term);
    std::printf("%s\n\n%s\n%s\n", FarewellLine(0), FarewellLine(1), FarewellLine(2));
    return status;
  } catch (const DiskError& e) {
    Restore(term);
    // The reason may name a file, whose name is shown escaped.
    std::fputs(DiskReport(DiskError{e.phase, Escaped(e.reason)}).c_str(), stdout);
    return 1;
  } catch (const con::Interrupted& e) {
    Restore(term);
    return 128 + e.signo;
  } catch (const std::bad_alloc&) {
    Restore(term);
    std::fputs("ovsedit: out of memory\n", stderr);
    return 1;
  } catch (const std::exception& e) {
    // Anything unforeseen must still give the user a usable terminal back.
    Restore(term);
    std::fprintf(stderr, "ovsedit: %s\n", Escaped(e.what()).c_str());
    return 1;
  } catch (...) {
    Restore(term);
    std::fputs("ovsedit: unexpected failure\n", stderr);
    return 1;
  }
}
