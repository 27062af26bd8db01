// The program's life: title screen, the browser and editor loop, farewell;
// and the editor's own options on the command line.
#pragma once

#include <cstdint>
#include <string>

#include "batch/batch.h"
#include "console/terminal.h"

// The whole run of the program on the attached console, as main runs it:
// ends with the farewell lines on the console. Returns the exit status.
// Disk errors leave it as DiskError.
// `notice` stays on the browser's bottom row; with `read_only` the screens
// browse and write nothing.
int RunProgram(const std::string& notice = {}, bool read_only = false);
// The three farewell lines (each without a line end), as printed at the end.
const char* FarewellLine(int i);  // i = 0..2

// The editor's own options on the command line, as given.
struct EditorFlags {
  bool mouse = false, no_mouse = false, terminal_palette = false;
};
// Those options for the command line to parse with its own, into `flags`
// (which must outlive the parse).
EditorOptions EditorOptionsInto(EditorFlags& flags);
// What they ask of the terminal.
con::TerminalOptions TerminalOptionsOf(const EditorFlags& flags);
