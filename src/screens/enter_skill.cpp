// The four skill dialogs of the player editor: the old value in a box over
// the editor screen, the new one typed as whole and tenth.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/dialog_parts.h"
#include "screens/screens.h"

namespace {

struct Dialog {
  const char* old_label;
  const char* new_label;
  const char* closing;
  const char* note;   // after "NOTE: " on the first note row; null: no notes
  const char* note2;  // the second note row
  int input_x;
};

const Dialog& DialogOf(SkillKind kind) {
  static const Dialog bat{"Old batting skill : ", "New batting skill : ",
                          " \xB3 ", nullptr, nullptr, 25};
  static const Dialog bowl{"Old bowling skill : ", "New bowling skill : ",
                           " \xB3 ", nullptr, nullptr, 25};
  static const Dialog field{
      "Old fielding skill : ", "New fielding skill : ",
      "                  \xB3 ",
      " Only increments of 0.5 are accepted \xB3 ",
      " \xB3 So 13.6 will be rounded DOWN to 13.5       \xB3 ", 26};
  static const Dialog run{
      "Old running skill : ", "New running skill : ",
      "                   \xB3 ",
      " Cannot have values of xx.9!         \xB3 ",
      " \xB3 Example : Cannot have 1.9, 2.9, 3.9, etc   \xB3 ", 25};
  switch (kind) {
    case SkillKind::Bat: return bat;
    case SkillKind::Bowl: return bowl;
    case SkillKind::Field: return field;
    case SkillKind::Run: break;
  }
  return run;
}

// Draws the box; returns the row of the new value.
int DrawBox(const Dialog& dlg, Skill old) {
  int width = dlg.note ? 48 : 30;
  con::textcolor(con::kBlack);
  con::textbackground(con::kLightGrey);
  int y = 12;
  DrawBoxLine(y++, width, box::TopLeft, box::TopRight);
  if (dlg.note) {
    DialogRow(y, " \xB3 ");
    con::textcolor(con::kRed);
    con::cputs("NOTE: ");
    con::textcolor(con::kBlack);
    con::cputs(dlg.note);
    DialogRow(++y, dlg.note2);
    DrawBoxLine(++y, width, box::TeeLeft, box::TeeRight);
    ++y;
  }
  DialogRow(y, std::string(" \xB3 ") + dlg.old_label);
  con::textcolor(con::kRed);
  con::cprintf("%2d.%d", old.whole, old.tenth);
  con::textcolor(con::kBlack);
  con::cputs(dlg.closing);
  DrawBoxLine(++y, width, box::TeeLeft, box::TeeRight);
  DialogRow(++y, std::string(" \xB3 ") + dlg.new_label);
  InputField(4, dlg.closing);
  DrawBoxLine(y + 1, width, box::BottomLeft, box::BottomRight);
  return y;
}

}  // namespace

void EnterSkill(Session& s, SkillKind kind) {
  const Dialog& dlg = DialogOf(kind);
  int y = DrawBox(dlg, ShownSkill(kind, SkillByte(s.record, kind)));

  int whole = 0, tenth = 0;
  std::string string = LineEntry(dlg.input_x, y, 4);
  if (string.empty()) return;

  // As "%d.%d" reads it: 13 is 13.0, a text without a leading number is 0.
  std::sscanf(string.c_str(), "%d.%d", &whole, &tenth);
  if (SkillAllowed(kind, whole, tenth)) SetSkill(s.record, kind, whole, tenth);
  // A rejected entry writes the player unchanged, as an accepted one would.
  WritePlayer(s);
}
