// The help screen of the player editor: its navigation keys and field
// keys, a pulsing title and a spinner until any key.

#include <string>

#include "console/console.h"
#include "screens/idle_wait.h"
#include "screens/screens.h"

namespace {

constexpr long kTitleStep = 1000, kPollWrap = 30000;

// After the prompt and its spinner (column 43).
constexpr int kMouseHintX = 46;

// DrawEntries prints the key text as it stands, so each key is padded to 15 characters to line up
// the dashes.
struct Entry {
  const char* key;
  int key_colour;
  const char* what;
  int what_colour;
};

// The keys as they are typed. Capital H, K, M and P arrive as the arrows'
// scan codes, which is why their fields are listed in lower case.
const Entry kEntries[] = {
    {"Left Arrow  ,  ", con::kYellow, " Previous player in this team", con::kLightBlue},
    {"Right Arrow .  ", con::kYellow, " Next player in this team", con::kLightBlue},
    {"<              ", con::kYellow, " Previous player of all 128", con::kLightBlue},
    {">              ", con::kYellow, " Next player of all 128", con::kLightBlue},
    {"Up Arrow    ]  ", con::kYellow, " Next team, stopping at 8", con::kLightBlue},
    {"Down Arrow  [  ", con::kYellow, " Previous team, stopping at 1", con::kLightBlue},
    {"}              ", con::kYellow, " Next team, cycling to 1", con::kLightBlue},
    {"{              ", con::kYellow, " Previous team, cycling to 8", con::kLightBlue},
    {"SPACE          ", con::kBrown, " Team Randomiser", con::kMagenta},
    {"Q, Esc         ", con::kLightGreen, " Back to the team browser", con::kLightRed},
    {"F1, ;          ", con::kBrown, " This help screen", con::kMagenta},
    {"U              ", con::kBrown, " Undo the last change", con::kMagenta},
    {"Y              ", con::kBrown, " Redo the last change undone", con::kMagenta},
};

// The field keys, in a column of their own beside the navigation keys.
constexpr int kFieldsX = 50;
const Entry kFields[] = {
    {"a", con::kWhite, "Left / right handed", con::kYellow},
    {"b", con::kWhite, "Description (photo)", con::kYellow},
    {"c", con::kWhite, "All rounder / specialist", con::kYellow},
    {"d", con::kWhite, "Batsman / bowler", con::kYellow},
    {"e", con::kWhite, "Keeper / non-keeper", con::kYellow},
    {"f", con::kWhite, "Type of bowler", con::kBrown},
    {"g", con::kWhite, "Batting skill", con::kLightRed},
    {"h", con::kWhite, "Batting average", con::kLightRed},
    {"i", con::kWhite, "Bowling skill", con::kLightBlue},
    {"j", con::kWhite, "Bowling average", con::kLightBlue},
    {"k", con::kWhite, "Fielding position", con::kLightGreen},
    {"l", con::kWhite, "Fielding skill", con::kLightGreen},
    {"m", con::kWhite, "Running skill (the [M] line)", con::kLightCyan},
    {"n", con::kWhite, "Running speed (the [N] line)", con::kLightCyan},
    {"p", con::kWhite, "Player name", con::kCyan},
    {"r", con::kWhite, "Team abbreviation", con::kMagenta},
    {"t", con::kWhite, "Team name", con::kMagenta},
};

const char* const kNotes[] = {
    "Capital H, K, M and P move as the arrows: type h, k, m and p for those fields.",
    "In a dialog or a name, Esc (or Return at once) leaves the value as it was.",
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
  con::gotoxy(kFieldsX, 4);
  con::textcolor(con::kLightGrey);
  con::cputs("Fields, by the letter typed:");
  int y = 5;
  for (const Entry& f : kFields) {
    con::gotoxy(kFieldsX, y++);
    con::textcolor(f.key_colour);
    con::cputs(f.key);
    con::cputs("  ");
    con::textcolor(f.what_colour);
    con::cputs(f.what);
  }
  con::textcolor(con::kLightGrey);
  y = 22;
  for (const char* note : kNotes) {
    con::gotoxy(1, y++);
    con::cputs(note);
  }
  con::gotoxy(1, 24);
  con::textcolor(con::kBlack);
  con::textbackground(con::kWhite);
  con::cputs("  Press any key to return to the editor : ");
  con::textcolor(con::kLightGrey);
  con::textbackground(con::kBlack);
  // With the mouse taken by the editor, each system selects text its own way.
  if (const std::string hint = con::selectionhint(); !hint.empty()) {
    con::gotoxy(kMouseHintX, 24);
    con::textcolor(con::kDarkGrey);
    con::cputs(hint);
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
    con::putch(kSpinner[(polls / kSpinStep) % kSpinnerFrames]);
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
