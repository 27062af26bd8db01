// The console attached to a script backend for one test, with readers for
// the cells: rows as text (code page 437 bytes) and colours.
#pragma once

#include <string>

#include "console/console.h"
#include "console/script_backend.h"

class ScriptConsole {
 public:
  ScriptConsole();   // clears the screen state and attaches the backend
  ~ScriptConsole();  // detaches
  con::ScriptBackend& script() { return backend_; }

  // Characters of row y (1..25), columns from..to inclusive, as bytes.
  std::string text(int y, int from = 1, int to = con::kCols) const;
  const con::Cell& cell(int x, int y) const;
  int fg(int x, int y) const { return cell(x, y).fg; }
  int bg(int x, int y) const { return cell(x, y).bg; }
  // The whole screen as 25 lines of text, for failure messages.
  std::string dump() const;

 private:
  con::ScriptBackend backend_;
};
