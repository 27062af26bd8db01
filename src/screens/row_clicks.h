// Clicks on a list with a highlight (the team browser's players, the photo
// picker's rows) turned into the keys that would do the same, so they are
// handled one at a time like typed ones.
#pragma once

#include <deque>

#include "console/console.h"

// A click on list row `row` with the highlight on row `at`: Up or Down
// once for each row between, as the keys would take it there; a double
// click on the highlighted row is Return.
std::deque<int> KeysToRow(int row, int at, con::Mouse::Kind kind);
