// The team browser's menu table: what keeps a new item to one line of it
// (its letter, its row, its text in the box), and how a key finds an item.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "menu_places.h"
#include "console/console.h"
#include "screens/browser_menus.h"

namespace {

// Each item's letter chooses it alone in its menu, each text fills at most
// the box's 16 cells, rows go down from below the box's top without
// running into the next menu's title row, and File has the one Quit.
TEST(BrowserMenus, TheTableHoldsTogether) {
  int quits = 0;
  for (int n = 1; n <= int(Menus().size()); ++n) {
    const Menu& m = MenuNumbered(n);
    SCOPED_TRACE(m.rest);
    EXPECT_EQ(MenuOpenedBy(m.open_key), n);
    EXPECT_EQ(MenuTitledAt(m.title_x), n);
    std::set<char> letters;
    int row = kMenuTop;
    for (const MenuItem& item : m.items) {
      SCOPED_TRACE(ItemLabel(item));
      EXPECT_TRUE(letters.insert(item.Letter()).second) << "the letter chooses another item";
      EXPECT_LE(ItemLabel(item).size(), size_t(kMenuWidth - 4));
      EXPECT_GT(item.row, row);
      row = item.row;
      if (!item.run) ++quits;
      EXPECT_EQ(ItemForKey(m, item.Letter(), false), &item);
      EXPECT_EQ(ItemForKey(m, item.Letter() + ('a' - 'A'), false), &item);
      EXPECT_EQ(ItemAt(m, m.box_x, item.row), &item);
      EXPECT_EQ(ItemAt(m, m.box_x + kMenuWidth - 1, item.row), &item);
      EXPECT_EQ(ItemAt(m, m.box_x + kMenuWidth, item.row), nullptr);
    }
    EXPECT_LT(m.Bottom(), con::kRows - 1) << "the box ends above the status line";
    EXPECT_EQ(ItemAt(m, m.box_x, kMenuTop), nullptr);
    EXPECT_EQ(ItemAt(m, m.box_x, m.Bottom()), nullptr);
  }
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(PlaceOf("Quit").menu, 1);
}

// A key's code is a letter typed, or the scan code of an extended key (F8
// is 66, "B"): an item takes the scan code only where the table says so.
TEST(BrowserMenus, ALetterIsTypedUnlessTheItemTakesItsScanCode) {
  const MenuItem items[] = {
      {"", " B", "ackup", 3, nullptr},
      {"", " O", "pen...", 4, nullptr, true},
  };
  const Menu m{" X", "yz ", 20, 0, 20, items};
  constexpr int F8 = 66, End = 79;
  struct Case { int code; bool scan; const MenuItem* chosen; };
  const Case cases[] = {
      {'B', false, &items[0]}, {'b', false, &items[0]}, {F8, true, nullptr},
      {'O', false, &items[1]}, {'o', false, &items[1]}, {End, true, &items[1]},
      {'X', false, nullptr},   {0, false, nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ItemForKey(m, c.code, c.scan), c.chosen) << c.code << (c.scan ? " as a scan code" : "");
}

}  // namespace
