// File/Open...: the load dialog, which reads a team file into the current
// team slot of the game file.
#include <optional>
#include <string>

#include "console/console.h"
#include "gamedata/edits.h"
#include "gamedata/storage.h"
#include "platform/platform.h"
#include "screens/dialog_parts.h"
#include "screens/file_dialog.h"
#include "screens/screens.h"
#include "teamfile/filename.h"
#include "teamfile/reader.h"
#include "teamfile/teamfile.h"
#include "gamedata/history.h"

namespace {

void DrawLoadBox() {
  con::textbackground(7);
  con::textcolor(0);
  DrawBoxLine(14, kFileBoxWidth, box::TopLeft, box::TopRight);
  DialogRow(15, " \xB3     Filename: ");
  InputField(8, "         \xB3 ");
  DrawBoxLine(16, kFileBoxWidth, box::TeeLeft, box::TeeRight);
  for (int y = 17; y <= 20; ++y) DrawBoxLine(y, kFileBoxWidth, box::Vertical, box::Vertical, ' ');
  DrawBoxLine(21, kFileBoxWidth, box::BottomLeft, box::BottomRight);
}

}  // namespace

// Returns 0 once the team is written, and 1 for an empty name or a refused load.
int LoadTeam(Session& s) {
  DrawLoadBox();
  std::string stem = ReadStem(15);
  if (stem.empty()) return 1;
  const std::string file = stem + ".OVS";
  con::textbackground(7);
  con::gotoxy(5, 17);
  con::textcolor(0);
  con::cputs("Loading ");
  con::textcolor(4);
  con::cputs(file);
  con::textcolor(0);
  con::cputs("...");

  // Each refusal overwrites the "Loading" line on row 17: with an 8-character stem that is 23
  // characters, and the shortest message has 27.
  if (s.read_only) {
    MessageAndKey(17, 4, "Game is read-only. Press a key");
    return 1;
  }
  const std::string path = TeamFilePath(stem);
  // A link is not reported as missing here; it goes on to ReadTeamFile, whose failure gives the
  // load error.
  if (plat::KindOf(path) == plat::Kind::Missing && !plat::IsLink(path)) {
    MessageAndKey(17, 4, "File not found. Press a key");
    return 1;
  }
  std::optional<TeamFileData> tf = ReadTeamFile(path);
  // TakeTeamTitles runs only if the file was read, and either failure returns before
  // WriteLoadedTeam.
  if (!tf || !TakeTeamTitles(s.team, *tf, s.titles)) {
    MessageAndKey(17, 4, "Error during load. Press a key");
    return 1;
  }
  con::textcolor(0);
  con::gotoxy(5, 18);
  con::cputs("Saving new data..");
  con::gotoxy(5, 19);
  con::cputs("Writing [                ]");
  con::gotoxy(5, 19);
  // Printing the opening again leaves the cursor just inside the bracket, where the dots start.
  con::cputs("Writing [");
  {
    // The block ends the life of `as` right after the write it labels, for example "File/Open
    // ABC.OVS team 3".
    RecordAs as("File/Open " + file + " team " + std::to_string(s.team));
    WriteLoadedTeam(s.team, *tf, s.titles);
  }
  // The write has already finished; the dots are drawn one per slot afterwards.
  for (int p = 1; p <= kSlots; ++p) con::putch('.');
  NoteBelow(25, con::kLightGrey, "Loaded from " + FullPath(path));
  // A shared title only warns, as the load is already written.
  if (int other = TeamWithSameTitles(s.titles, s.team))
    NoteBelow(24, con::kLightRed, "Team " + std::to_string(other) +
                                      " has this name and abbreviation too: change one in the editor (t, r).");
  MessageAndKey(20, 1, "Success. Press a key");
  return 0;
}
