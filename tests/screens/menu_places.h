// Where the team browser's menus put things, read from the menus' own
// table, so a test clicks or checks an item by its text and not by a row
// it would have to keep in step.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/browser_menus.h"

struct ItemPlace {
  int menu = 0;         // the menu's number, from 1
  int left = 0, right = 0, row = 0;  // the item's line in the box
};

// The item whose text (without its padding) is `label`, as " Quit".
inline std::string ItemLabel(const MenuItem& item) {
  return std::string(item.before) + item.hot + item.rest;
}

inline ItemPlace PlaceOf(const std::string& label) {
  for (int n = 1; n <= int(Menus().size()); ++n)
    for (const MenuItem& item : MenuNumbered(n).items)
      if (ItemLabel(item) == " " + label)
        return {n, MenuNumbered(n).box_x, MenuNumbered(n).box_x + kMenuWidth - 1, item.row};
  ADD_FAILURE() << "no menu item " << label;
  return {};
}

// The rows of menu n's items, from the top.
inline std::vector<int> ItemRows(int n) {
  std::vector<int> rows;
  for (const MenuItem& item : MenuNumbered(n).items) rows.push_back(item.row);
  return rows;
}

// Column x of row 1 on menu n's title.
inline int TitleColumn(int n) { return MenuNumbered(n).title_x; }
