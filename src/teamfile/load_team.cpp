// File/Open...: a team file read into the current team slot of the game
// file. The whole file is read and checked before anything is written, so a
// damaged file changes nothing.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "console/console.h"
#include "gamedata/storage.h"
#include "screens/dialog_parts.h"
#include "teamfile/dialog.h"
#include "teamfile/filename.h"
#include "teamfile/reader.h"
#include "teamfile/teamfile.h"

namespace {

constexpr size_t kTeamName = sizeof(t_type::name) - 1;

// The file's name and abbreviation in slot t's entry, cut so the eight
// names keep within the game's block and the abbreviation is three
// characters, blank-filled as the player editor makes it.
void SetTeamEntry(int t, const TeamFileData& tf) {
  int others = 0;
  for (int o = 1; o <= 8; ++o)
    if (o != t) others += static_cast<int>(strnlen(Team[o].name, sizeof Team[o].name));
  size_t room = static_cast<size_t>(std::max(0, kMaxTeamNames - others));
  t_type& entry = Team[t];
  std::memset(entry.name, 0, sizeof entry.name);
  std::memcpy(entry.name, tf.name.data(), std::min({tf.name.size(), room, kTeamName}));
  std::string abbr = tf.abbr.substr(0, 3);
  abbr.resize(3, ' ');
  std::memset(entry.abbr, 0, sizeof entry.abbr);
  std::memcpy(entry.abbr, abbr.data(), 3);
}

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

// The other slots' titles read from the game file and the file's put in
// slot t. Titles that would hide the player table make the team file
// unusable: false, with Team as the game file holds it and Player as it was.
bool TakeTitles(int t, const TeamFileData& tf) {
  const p_type shown = Player;
  GetPlayer((t - 1) * 16 + 1);
  const t_type kept = Team[t];
  SetTeamEntry(t, tf);
  if (!TitlesWouldHideTable(Team)) return true;
  Team[t] = kept;
  Player = shown;
  return false;
}

// The whole new team built in memory and written at once, after
// TakeTitles: the sixteen records over slot t and the names with the
// file's name and abbreviation in slot t's entry. Player is left holding
// the last of them.
void WriteTeam(int t, const TeamFileData& tf) {
  TeamBlock block;
  for (int p = 0; p < 16; ++p) PackRecord(tf.players[p], block.data() + p * kRecordSize);
  PutWholeTeam(t, block);
  Player = tf.players[15];
}

}  // namespace

bool LoadTeamFile(int t, const std::string& path) {
  std::optional<TeamFileData> tf = ReadTeamFile(path);
  if (!tf || !TakeTitles(t, *tf)) return false;
  WriteTeam(t, *tf);
  return true;
}

int LoadTeam() {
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

  std::optional<TeamFileData> tf = ReadTeamFile(TeamFilePath(stem));
  if (!tf || !TakeTitles(team, *tf)) {
    MessageAndKey(17, 4, "Error during load. Press a key");
    return 1;
  }
  con::textcolor(0);
  con::gotoxy(5, 18);
  con::cputs("Saving new data..");
  con::gotoxy(5, 19);
  con::cputs("Writing [                ]");
  con::gotoxy(5, 19);
  con::cputs("Writing [");
  WriteTeam(team, *tf);
  for (int p = 1; p <= 16; ++p) con::putch('.');
  MessageAndKey(20, 1, "Success. Press a key");
  return 0;
}
