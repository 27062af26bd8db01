/*
 * Cells are read back from the console's global screen, not from the backend, so a test sees what
 * was drawn since the constructor reset it, and two fixtures alive at once would share it.
 */
#include "support/console_fixture.h"

ScriptConsole::ScriptConsole() {
  con::screen() = con::Screen{};
  con::attach(&backend_);
}

ScriptConsole::~ScriptConsole() { con::attach(nullptr); }

std::string ScriptConsole::text(int y, int from, int to) const {
  std::string s;
  for (int x = from; x <= to; ++x) s.push_back(static_cast<char>(cell(x, y).ch));
  return s;
}

const con::Cell& ScriptConsole::cell(int x, int y) const { return con::screen().at(x, y); }

std::string ScriptConsole::dump() const {
  std::string s;
  for (int y = 1; y <= con::kRows; ++y) {
    for (int x = 1; x <= con::kCols; ++x) {
      uint8_t ch = cell(x, y).ch;
      // Byte 0 becomes a blank so a failure message holds no NULs.
      s.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    s.push_back('\n');
  }
  return s;
}
