// The batting and bowling average dialogs of the player editor.
#include <cmath>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/screens.h"

namespace {

enum Colour { kBlack = 0, kRed = 4, kLightGrey = 7, kWhite = 15 };

constexpr int kWidth = 33;
constexpr long kMaxTenths = 65535;  // what a low and a high byte can hold

// A box row: blank, corner, line, corner, blank (cp437).
std::string Frame(char left, char right) {
  return " " + std::string(1, left) + std::string(kWidth - 4, '\xC4') +
         std::string(1, right) + " ";
}

void Row(int y, const std::string& s) {
  con::gotoxy(2, y);
  con::cputs(s);
}

void DrawBox(const char* what, unsigned tenths) {
  con::textcolor(kBlack);
  con::textbackground(kLightGrey);
  Row(12, Frame('\xDA', '\xBF'));
  Row(13, std::string(" \xB3 Old ") + what + " average : ");
  con::textcolor(kRed);
  // Unsigned: a high byte of 128 or more is still a positive average.
  con::cprintf("%3u.%u", tenths / 10, tenths % 10);
  con::textcolor(kBlack);
  con::cputs(" \xB3 ");
  Row(14, Frame('\xC3', '\xB4'));
  Row(15, std::string(" \xB3 New ") + what + " average : ");
  con::textcolor(kWhite);
  con::textbackground(kBlack);
  con::cputs("     ");
  con::textcolor(kBlack);
  con::textbackground(kLightGrey);
  con::cputs(" \xB3 ");
  Row(16, Frame('\xC0', '\xD9'));
}

// The typed text as tenths, or -1 when it is no number or has no stored
// form (below 0, above 6553.5, not finite).
long TypedAverage(const std::string& text) {
  float fl = 0;
  if (std::sscanf(text.c_str(), "%f", &fl) != 1) return -1;
  if (!std::isfinite(fl) || fl < 0) return -1;
  long tenths = TypedTenths(fl);
  return tenths <= kMaxTenths ? tenths : -1;
}

}  // namespace

void EnterAverage(AverageKind kind) {
  bool bat = kind == AverageKind::Bat;
  int16_t& low = bat ? Player.byte5 : Player.byte9;
  int16_t& high = bat ? Player.byte6 : Player.byte10;
  DrawBox(bat ? "batting" : "bowling", AverageTenths(low & 0xFF, high & 0xFF));

  con::gotoxy(27, 15);
  con::setcursor(2);
  con::textcolor(kWhite);
  con::textbackground(kBlack);
  std::string string = con::lineinput(5);
  con::setcursor(0);
  if (string.empty()) return;

  // A text with no stored form keeps the old average, as a rejected skill
  // keeps the old skill; the player is written either way.
  if (long tenths = TypedAverage(string); tenths >= 0)
    AverageStore(unsigned(tenths), low, high);
  PutPlayer(player);
}
