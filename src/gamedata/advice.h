// What the user is told when the game file cannot be used: what is wrong,
// with the file's name and the system's words, and what to do about it.
// Names are given as they are; whoever shows a line escapes it.
#pragma once

#include <string>
#include <vector>

#include "gamedata/diskerror.h"

struct Advice {
  std::string cause;  // empty: nothing is wrong
  std::string todo;
};

// No game file on the search path, or none where --game points: the
// places searched and the way to name the file.
Advice NotFound();
// Why the game file cannot be read: none found, not readable (the system's
// reason), not an ordinary file, or a file that holds no player table.
Advice ReadAdvice();
// Why the game file cannot be changed: the file or its folder refused to
// this process, or a file without write permission (which root could
// still write). No cause when it can be changed.
Advice WriteAdvice();
// The lines a disk error report adds after its own (and after the error's
// reason): the real cause and what to do. None when the reason says it all.
std::vector<std::string> AdviceLines(const DiskError& e);
