// The four skill dialogs of the player editor: the old value in a box over
// the editor screen, the new one typed as whole and tenth.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/screens.h"

namespace {

enum Colour { kBlack = 0, kRed = 4, kLightGrey = 7, kWhite = 15 };

// A box row of the given width: blank, corner, line, corner, blank (cp437).
std::string Frame(int width, char left, char right) {
  return " " + std::string(1, left) + std::string(width - 4, '\xC4') +
         std::string(1, right) + " ";
}
std::string Top(int w) { return Frame(w, '\xDA', '\xBF'); }
std::string Rule(int w) { return Frame(w, '\xC3', '\xB4'); }
std::string Bottom(int w) { return Frame(w, '\xC0', '\xD9'); }

void Row(int y, const std::string& s) {
  con::gotoxy(2, y);
  con::cputs(s);
}

struct Dialog {
  const char* old_label;
  const char* new_label;
  const char* closing;
  const char* note;   // after "NOTE: " on the first note row; null: no notes
  const char* note2;  // the second note row
  int input_x;
  int hi_tenth;       // the whole part is 1..14, the tenth 0..hi_tenth
};

const Dialog& DialogOf(SkillKind kind) {
  static const Dialog bat{"Old batting skill : ", "New batting skill : ",
                          " \xB3 ", nullptr, nullptr, 25, 9};
  static const Dialog bowl{"Old bowling skill : ", "New bowling skill : ",
                           " \xB3 ", nullptr, nullptr, 25, 9};
  static const Dialog field{
      "Old fielding skill : ", "New fielding skill : ",
      "                  \xB3 ",
      " Only increments of 0.5 are accepted \xB3 ",
      " \xB3 So 13.6 will be rounded DOWN to 13.5       \xB3 ", 26, 9};
  static const Dialog run{
      "Old running skill : ", "New running skill : ",
      "                   \xB3 ",
      " Cannot have values of xx.9!         \xB3 ",
      " \xB3 Example : Cannot have 1.9, 2.9, 3.9, etc   \xB3 ", 25, 8};
  switch (kind) {
    case SkillKind::Bat: return bat;
    case SkillKind::Bowl: return bowl;
    case SkillKind::Field: return field;
    case SkillKind::Run: break;
  }
  return run;
}

int16_t& Stored(SkillKind kind) {
  switch (kind) {
    case SkillKind::Bat: return Player.byte3;
    case SkillKind::Bowl: return Player.byte7;
    case SkillKind::Field: return Player.byte11;
    case SkillKind::Run: break;
  }
  return Player.byte15;
}

Skill Shown(SkillKind kind, int v) {
  switch (kind) {
    case SkillKind::Bat: return BatShown(v);
    case SkillKind::Bowl: return BowlShown(v);
    case SkillKind::Field: return FieldShown(v);
    case SkillKind::Run: break;
  }
  return RunShown(v);
}

int StoredFor(SkillKind kind, int a, int b) {
  switch (kind) {
    case SkillKind::Bat: return BatStored(a, b);
    case SkillKind::Bowl: return BowlStored(a, b);
    case SkillKind::Field: return FieldStored(a, b);
    case SkillKind::Run: break;
  }
  return RunStored(a, b);
}

// Draws the box; returns the row of the new value.
int DrawBox(const Dialog& dlg, Skill old) {
  int width = dlg.note ? 48 : 30;
  con::textcolor(kBlack);
  con::textbackground(kLightGrey);
  int y = 12;
  Row(y++, Top(width));
  if (dlg.note) {
    Row(y, " \xB3 ");
    con::textcolor(kRed);
    con::cputs("NOTE: ");
    con::textcolor(kBlack);
    con::cputs(dlg.note);
    Row(++y, dlg.note2);
    Row(++y, Rule(width));
    ++y;
  }
  Row(y, std::string(" \xB3 ") + dlg.old_label);
  con::textcolor(kRed);
  con::cprintf("%2d.%d", old.whole, old.tenth);
  con::textcolor(kBlack);
  con::cputs(dlg.closing);
  Row(++y, Rule(width));
  Row(++y, std::string(" \xB3 ") + dlg.new_label);
  con::textcolor(kWhite);
  con::textbackground(kBlack);
  con::cputs("    ");
  con::textcolor(kBlack);
  con::textbackground(kLightGrey);
  con::cputs(dlg.closing);
  Row(y + 1, Bottom(width));
  return y;
}

}  // namespace

void EnterSkill(SkillKind kind) {
  const Dialog& dlg = DialogOf(kind);
  int16_t& stored = Stored(kind);
  int y = DrawBox(dlg, Shown(kind, stored));

  int num = 0, select = 0;
  con::gotoxy(dlg.input_x, y);
  con::setcursor(2);
  con::textcolor(kWhite);
  con::textbackground(kBlack);
  std::string string = con::lineinput(4);
  con::setcursor(0);
  if (string.empty()) return;

  // As "%d.%d" reads it: 13 is 13.0, a text without a leading number is 0.
  std::sscanf(string.c_str(), "%d.%d", &num, &select);
  if (num >= 1 && num <= 14 && select >= 0 && select <= dlg.hi_tenth) {
    stored = int16_t(StoredFor(kind, num, select));
    if (kind == SkillKind::Run) Player.byte17 = int16_t(num / 3);
  }
  // A rejected entry writes the player unchanged, as an accepted one would.
  PutPlayer(player);
}
