/*
 * Turns row distance into arrow keys: from row 5 to 2 gives three Ups.
 */
#include "screens/row_clicks.h"

#include <cstdlib>

std::deque<int> KeysToRow(int row, int at, con::Mouse::Kind kind) {
  if (kind == con::Mouse::DoubleClick && row == at) return {con::key::Enter};
  return std::deque<int>(size_t(std::abs(row - at)), row < at ? con::key::Up : con::key::Down);
}
