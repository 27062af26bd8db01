// The team browser's pull-down menus as one table: each menu's title on
// the menu bar and its items, with their texts, hot letters, rows and what
// they run. Drawing, the keys and the clicks all go by it, so an item is
// one line of it.
#pragma once

#include <span>
#include <string>

#include "screens/session.h"

// What an item runs: the note it leaves for the bottom row (empty for
// none). Quit has none: it ends the browser as Escape does.
using ItemRun = std::string (*)(Session& s);

struct MenuItem {
  // The item's text in three parts: black, red, black. The red part ends
  // in the hot letter, typed in either case; the box pads the last part.
  const char* before;
  const char* hot;
  const char* rest;
  int row;      // on the screen; a row skipped after the item before is a rule
  ItemRun run;  // nullptr for Quit
  // Whether an extended key whose scan code is the letter's code chooses
  // it too (End is O, Page Down Q). Without it the item is chosen by its
  // typed letter alone, so F8 (scan code 66) is no "B".
  bool by_scan_code = false;

  char Letter() const;  // the hot letter in upper case
};

struct Menu {
  const char* hot;   // the title on the menu bar: red, then black
  const char* rest;
  int title_x;       // the title's first column on row 1
  int open_key;      // the Alt key that opens it
  int box_x;         // the box's left column; it is kMenuWidth wide from row 2
  std::span<const MenuItem> items;

  int Bottom() const { return items.back().row + 1; }  // the box's last row
};

constexpr int kMenuWidth = 20;
constexpr int kMenuTop = 2;

// The menu bar from left to right; the browser's menu numbers count from 1.
std::span<const Menu> Menus();
const Menu& MenuNumbered(int n);  // 1 .. Menus().size()

// The item of `m` that key code `code` chooses, nullptr for none; `scan`
// says the code is the scan code of an extended key.
const MenuItem* ItemForKey(const Menu& m, int code, bool scan);
// The item of `m` at column x, row y, nullptr for none.
const MenuItem* ItemAt(const Menu& m, int x, int y);
// The number of the menu whose title is at column x of row 1, or that
// `code` opens; 0 for none.
int MenuTitledAt(int x);
int MenuOpenedBy(int code);

// Row 1 with menu `open` (0 for none) green; the box of menu `open` with
// item `selected` (from 1) highlighted.
void DrawMenuBar(int open);
void DrawMenu(const Menu& m, int selected);
