// File/Save...: the save dialog, which writes the current team, as stored
// in the game file, to a team file.
#include <string>

#include "console/console.h"
#include "gamedata/storage.h"
#include "screens/dialog_parts.h"
#include "screens/file_dialog.h"
#include "screens/screens.h"
#include "teamfile/filename.h"
#include "teamfile/teamfile.h"

namespace {

void DrawSaveBox(const Session& s) {
  con::textbackground(7);
  con::textcolor(0);
  DrawBoxLine(12, kFileBoxWidth, box::TopLeft, box::TopRight);
  DialogRow(13, " \xB3 Old filename: ");
  con::textcolor(4);
  {
    con::Glyphs names;
    con::cprintf("%-8.8s", s.titles[s.team].name);
  }
  con::textcolor(0);
  con::cputs("         \xB3 ");
  DrawBoxLine(14, kFileBoxWidth, box::TeeLeft, box::TeeRight);
  DialogRow(15, " \xB3 New filename: ");
  InputField(8, "         \xB3 ");
  DrawBoxLine(16, kFileBoxWidth, box::TeeLeft, box::TeeRight);
  DrawBoxLine(17, kFileBoxWidth, box::Vertical, box::Vertical, ' ');
  DrawBoxLine(18, kFileBoxWidth, box::BottomLeft, box::BottomRight);
}

}  // namespace

int SaveTeam(Session& s) {
  DrawSaveBox(s);
  std::string stem = ReadStem(15);
  if (stem.empty()) return 1;
  const std::string file = stem.substr(0, 8) + ".OVS";
  con::textbackground(7);
  con::gotoxy(5, 17);
  con::textcolor(0);
  con::cputs("Saving ");
  con::textcolor(4);
  con::cprintf("%s...", file.c_str());

  if (!SaveTeamFile(s.team, TeamFilePath(stem.substr(0, 8)))) {
    MessageAndKey(17, 4, "Error during save. Press a key");
    return 1;
  }
  // The screens' record ends as a save has always left it: holding the
  // team's last player, with the titles as the game file has them.
  ReadPlayerInto(s, PlayerNumber(s.team, kSlots));
  NoteBelow(25, con::kLightGrey, "Saved as " + FullPath(TeamFilePath(stem.substr(0, 8))));
  MessageAndKey(17, 1, "Success. Press a key");
  return 0;
}
