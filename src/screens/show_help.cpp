// The help screen of the player editor: its navigation keys, a pulsing
// title and a spinner until any key.

#include "console/console.h"
#include "screens/idle_wait.h"
#include "screens/screens.h"

namespace {

enum Colour {
  kBlack = 0, kMagenta = 5, kBrown = 6, kLightGrey = 7, kDarkGrey = 8,
  kLightBlue = 9, kLightGreen = 10, kLightRed = 12, kYellow = 14, kWhite = 15
};

// Four frames and the closing null; IdleEffects takes its index modulo 4, so a new frame needs
// that number changed too.
const char cursor[5] = "|\\-/";

// Counted in polls. The wrap is a multiple of both steps, and 30000 / 1500 = 20 spinner steps is a
// multiple of 4, so the frames keep their order across it.
constexpr long kTitleStep = 1000, kSpinStep = 1500, kPollWrap = 30000;

// After the prompt and its spinner (column 43).
constexpr int kMouseHintX = 46;
const char kMouseHint[] = "Shift+drag selects text";

// DrawEntries prints the key text as it stands, so each key is padded to 15 characters to line up
// the dashes.
struct Entry {
  const char* key;
  int key_colour;
  const char* what;
  int what_colour;
};

const Entry kEntries[] = {
    {"Left Arrow     ", kYellow, "     Go back one player in current team", kLightBlue},
    {"Right Arrow    ", kYellow, "     Advance one player in current team", kLightBlue},
    {"<              ", kYellow, "     Go back one player in current team", kLightBlue},
    {">              ", kYellow, "     Advance one player in current team", kLightBlue},
    {"Shift + <      ", kYellow, "     Go back one player", kLightBlue},
    {"Shift + >      ", kYellow, "     Advance one player", kLightBlue},
    {"Up Arrow       ", kYellow, "     Advance one team, stopping at team 8", kLightBlue},
    {"Down Arrow     ", kYellow, "     Go back one team, stopping at team 1", kLightBlue},
    {"]              ", kYellow, "     Advance one team, stopping at team 8", kLightBlue},
    {"[              ", kYellow, "     Go back one team, stopping at team 1", kLightBlue},
    {"shift + ]      ", kYellow, "     Advance one team, cycling back to team 1", kLightBlue},
    {"shift + [      ", kYellow, "     Go back one team, cycling back to team 8", kLightBlue},
    {"SPACE          ", kBrown, "     Team Randomiser", kMagenta},
    {"Q              ", kLightGreen, "     Back to Main Menu", kLightRed},
    {"Esc            ", kLightGreen, "     Back to Main Menu", kLightRed},
    {"F1             ", kBrown, "     This help screen", kMagenta},
};

// The title's colour at each brightness step: it fades in and out.
const int kStepColour[5] = {kBlack, kDarkGrey, kLightGrey, kLightGrey, kWhite};

// Sets no background for the list, so it relies on the black one ClearScreen leaves. The 16
// entries fill rows 4 to 19; more than 20 would run into the prompt on row 24.
void DrawEntries() {
  con::gotoxy(1, 4);
  for (const Entry& e : kEntries) {
    con::textcolor(e.key_colour);
    con::cputs(e.key);
    con::textcolor(kWhite);
    con::cputs("-");
    con::textcolor(e.what_colour);
    con::cputs(e.what);
    con::cputs("\r\n");
  }
  con::gotoxy(1, 24);
  con::textcolor(kBlack);
  con::textbackground(kWhite);
  // These 42 characters end just before column 43, where IdleEffects puts the spinner; a change of
  // length means moving both the spinner and the mouse hint.
  con::cputs("  Press any key to return to the editor : ");
  con::textcolor(kLightGrey);
  con::textbackground(kBlack);
  // With the mouse taken by the editor, a terminal selects text with Shift.
  if (con::mouseon()) {
    con::gotoxy(kMouseHintX, 24);
    con::textcolor(kDarkGrey);
    con::cputs(kMouseHint);
    con::textcolor(kLightGrey);
  }
}

// The title's next brightness step, and the spinner's next frame.
void IdleEffects(long polls, int& step, int& direction, const char* title) {
  if (polls % kTitleStep == 0) {
    con::gotoxy(20, 2);
    con::textcolor(kStepColour[step]);
    con::textbackground(kBlack);
    con::cputs(title);
    con::gotoxy(43, 24);
    step += direction;
    // Turning back at either end repeats that step, so the order is 0 1 2 3 4 4 3 2 1 0 0 1, and
    // the title is black on black for two steps running.
    if (step == 5) { direction = -1; step = 4; }
    if (step == -1) { direction = 1; step = 0; }
  }
  if (polls % kSpinStep == 0) {
    con::gotoxy(43, 24);
    con::textcolor(kYellow);
    con::textbackground(kBlack);
    // At poll 1500 the index is 1, a backslash; at 6000 it is 4 % 4 = 0, the upright bar.
    con::putch(cursor[(polls / kSpinStep) % 4]);
    con::textcolor(kBlack);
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
  // Zero is a multiple of both steps and would count as due at once, hence the start at 1.
  long polls = 1;
  IdleUntil(polls, {kTitleStep, kSpinStep}, kPollWrap, con::keyorclickwaiting,
            [&](long at) { IdleEffects(at, step, direction, title); });
  // Takes the key or click that ended the wait, which would otherwise be left for the next reader.
  con::getkeyorclick();
  // The spinner leaves the text colour black, which would not show on the black background.
  con::textcolor(kLightGrey);
}
