// The full-screen editor's own options: how it takes the mouse and the
// colours, which only the terminal it opens cares about.
#include <CLI/CLI.hpp>

#include "shell/shell.h"

EditorOptions EditorOptionsInto(EditorFlags& flags) {
  EditorOptions o;
  // Captures `flags` by reference: the lambda runs only after this function has returned, and
  // parsing then fills the caller's own struct.
  o.declare = [&flags](CLI::App& app) {
    CLI::Option* no_mouse = app.add_flag("--no-mouse", flags.no_mouse);
    // Giving both mouse options is a parse error, so at most one of the two flags comes out of the
    // command line true.
    app.add_flag("--mouse", flags.mouse)->excludes(no_mouse);
    app.add_flag("--terminal-palette", flags.terminal_palette);
  };
  o.usage = "[--mouse | --no-mouse] [--terminal-palette]";
  o.help =
      "  --no-mouse          leave the mouse to the terminal (its selection without\n"
      "                      Shift); the editor then takes no clicks\n"
      "  --mouse             take the mouse under GNU screen too, where Escape then\n"
      "                      waits for the next key\n"
      "  --terminal-palette  keep the terminal's own sixteen colours rather than the\n"
      "                      DOS ones of a 256-colour terminal\n";
  return o;
}

con::TerminalOptions TerminalOptionsOf(const EditorFlags& flags) {
  using Mouse = con::TerminalOptions::Mouse;
  con::TerminalOptions t;
  // With neither flag set the result is kAuto; if a caller set both, `mouse` would win because it
  // is tested first.
  t.mouse = flags.mouse ? Mouse::kOn : flags.no_mouse ? Mouse::kOff : Mouse::kAuto;
  t.terminal_palette = flags.terminal_palette;
  return t;
}
