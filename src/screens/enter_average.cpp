// The batting and bowling average dialogs of the player editor.
#include <cmath>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/dialog_parts.h"
#include "screens/screens.h"

namespace {

constexpr int kWidth = 33;

void DrawBox(const char* what, unsigned tenths) {
  con::textcolor(con::kBlack);
  con::textbackground(con::kLightGrey);
  DrawBoxLine(12, kWidth, box::TopLeft, box::TopRight);
  DialogRow(13, std::string(" \xB3 Old ") + what + " average : ");
  con::textcolor(con::kRed);
  // Unsigned: a high byte of 128 or more is still a positive average.
  con::cprintf("%3u.%u", tenths / 10, tenths % 10);
  con::textcolor(con::kBlack);
  con::cputs(" \xB3 ");
  DrawBoxLine(14, kWidth, box::TeeLeft, box::TeeRight);
  DialogRow(15, std::string(" \xB3 New ") + what + " average : ");
  InputField(5, " \xB3 ");
  DrawBoxLine(16, kWidth, box::BottomLeft, box::BottomRight);
}

// The typed text as tenths, or -1 when it is no number or has no stored
// form (below 0, above 6553.5, not finite).
long TypedAverage(const std::string& text) {
  float fl = 0;
  if (std::sscanf(text.c_str(), "%f", &fl) != 1) return -1;
  if (!std::isfinite(fl) || fl < 0) return -1;
  long tenths = TypedTenths(fl);
  return tenths <= long(kMaxTenths) ? tenths : -1;
}

}  // namespace

void EnterAverage(Session& s, AverageKind kind) {
  bool bat = kind == AverageKind::Bat;
  int16_t& low = bat ? s.record.bat_average_low : s.record.bowl_average_low;
  int16_t& high = bat ? s.record.bat_average_high : s.record.bowl_average_high;
  DrawBox(bat ? "batting" : "bowling", AverageTenths(low & 0xFF, high & 0xFF));

  std::string string = LineEntry(27, 15, 5);
  if (string.empty()) return;

  // A text with no stored form keeps the old average, as a rejected skill
  // keeps the old skill; the player is written either way.
  if (long tenths = TypedAverage(string); tenths >= 0)
    AverageStore(unsigned(tenths), low, high);
  WritePlayer(s);
}
