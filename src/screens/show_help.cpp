// The help screen of the player editor: its navigation keys, a pulsing
// title and a spinner until any key.

#include "console/console.h"
#include "screens/idle_wait.h"
#include "screens/screens.h"

namespace {

const char cursor[5] = "|\\-/";

constexpr long kTitleStep = 1000, kSpinStep = 1500, kPollWrap = 30000;

// After the prompt and its spinner (column 43).
constexpr int kMouseHintX = 46;
const char kMouseHint[] = "Shift+drag selects text";

struct Entry {
  const char* key;
  int key_colour;
  const char* what;
  int what_colour;
};

const Entry kEntries[] = {
    {"Left Arrow     ", con::kYellow, "     Go back one player in current team", con::kLightBlue},
    {"Right Arrow    ", con::kYellow, "     Advance one player in current team", con::kLightBlue},
    {"<              ", con::kYellow, "     Go back one player in current team", con::kLightBlue},
    {">              ", con::kYellow, "     Advance one player in current team", con::kLightBlue},
    {"Shift + <      ", con::kYellow, "     Go back one player", con::kLightBlue},
    {"Shift + >      ", con::kYellow, "     Advance one player", con::kLightBlue},
    {"Up Arrow       ", con::kYellow, "     Advance one team, stopping at team 8", con::kLightBlue},
    {"Down Arrow     ", con::kYellow, "     Go back one team, stopping at team 1", con::kLightBlue},
    {"]              ", con::kYellow, "     Advance one team, stopping at team 8", con::kLightBlue},
    {"[              ", con::kYellow, "     Go back one team, stopping at team 1", con::kLightBlue},
    {"shift + ]      ", con::kYellow, "     Advance one team, cycling back to team 1", con::kLightBlue},
    {"shift + [      ", con::kYellow, "     Go back one team, cycling back to team 8", con::kLightBlue},
    {"SPACE          ", con::kBrown, "     Team Randomiser", con::kMagenta},
    {"Q              ", con::kLightGreen, "     Back to Main Menu", con::kLightRed},
    {"Esc            ", con::kLightGreen, "     Back to Main Menu", con::kLightRed},
    {"F1             ", con::kBrown, "     This help screen", con::kMagenta},
    {"U              ", con::kBrown, "     Undo the last change (also in the team browser)", con::kMagenta},
    {"Y              ", con::kBrown, "     Redo the last change undone", con::kMagenta},
};

// The title's colour at each brightness step: it fades in and out.
const int kStepColour[5] = {con::kBlack, con::kDarkGrey, con::kLightGrey, con::kLightGrey, con::kWhite};

void DrawEntries() {
  con::gotoxy(1, 4);
  for (const Entry& e : kEntries) {
    con::textcolor(e.key_colour);
    con::cputs(e.key);
    con::textcolor(con::kWhite);
    con::cputs("-");
    con::textcolor(e.what_colour);
    con::cputs(e.what);
    con::cputs("\r\n");
  }
  con::gotoxy(1, 24);
  con::textcolor(con::kBlack);
  con::textbackground(con::kWhite);
  con::cputs("  Press any key to return to the editor : ");
  con::textcolor(con::kLightGrey);
  con::textbackground(con::kBlack);
  // With the mouse taken by the editor, a terminal selects text with Shift.
  if (con::mouseon()) {
    con::gotoxy(kMouseHintX, 24);
    con::textcolor(con::kDarkGrey);
    con::cputs(kMouseHint);
    con::textcolor(con::kLightGrey);
  }
}

// The title's next brightness step, and the spinner's next frame.
void IdleEffects(long polls, int& step, int& direction, const char* title) {
  if (polls % kTitleStep == 0) {
    con::gotoxy(20, 2);
    con::textcolor(kStepColour[step]);
    con::textbackground(con::kBlack);
    con::cputs(title);
    con::gotoxy(43, 24);
    step += direction;
    if (step == 5) { direction = -1; step = 4; }
    if (step == -1) { direction = 1; step = 0; }
  }
  if (polls % kSpinStep == 0) {
    con::gotoxy(43, 24);
    con::textcolor(con::kYellow);
    con::textbackground(con::kBlack);
    con::putch(cursor[(polls / kSpinStep) % 4]);
    con::textcolor(con::kBlack);
    con::gotoxy(79, 25);
  }
}

}  // namespace

void ShowHelp() {
  con::setcursor(0);
  ClearScreen();
  DrawEntries();
  const char* title = "HELP SCREEN";
  int step = 0, direction = 1;
  long polls = 1;
  IdleUntil(polls, {kTitleStep, kSpinStep}, kPollWrap, con::keyorclickwaiting,
            [&](long at) { IdleEffects(at, step, direction, title); });
  con::getkeyorclick();
  con::textcolor(con::kLightGrey);
}
