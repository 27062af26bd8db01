// A team file read into a team slot of the game file. The whole file is
// read and checked before anything is written, so a damaged file changes
// nothing.
#include <optional>
#include <string>
#include <string_view>

#include "gamedata/edits.h"
#include "gamedata/storage.h"
#include "teamfile/reader.h"
#include "teamfile/teamfile.h"

namespace {

// The file's name and abbreviation in slot t's entry, cut so the eight
// names keep within the game's block and the abbreviation is three
// characters, blank-filled as the player editor makes it.
void SetTeamEntry(int t, const TeamFileData& tf, TeamTitles& titles) {
  const size_t room = static_cast<size_t>(TeamNameRoom(titles, t));
  SetTeamNameBytes(titles[t], std::string_view(tf.name).substr(0, room));
  SetAbbrBytes(titles[t], tf.abbr);
}

}  // namespace

bool TakeTeamTitles(int t, const TeamFileData& tf, TeamTitles& titles) {
  titles = ReadTitles();
  const TeamTitle kept = titles[t];
  SetTeamEntry(t, tf, titles);
  if (!TitlesWouldHideTable(titles)) return true;
  titles[t] = kept;
  return false;
}

void WriteLoadedTeam(int t, const TeamFileData& tf, const TeamTitles& titles) {
  TeamBlock block;
  for (int p = 0; p < kSlots; ++p) PackRecord(tf.players[p], block.data() + p * kRecordSize);
  PutWholeTeam(t, block, titles);
}

bool LoadTeamFile(int t, const std::string& path) {
  std::optional<TeamFileData> tf = ReadTeamFile(path);
  TeamTitles titles;
  if (!tf || !TakeTeamTitles(t, *tf, titles)) return false;
  WriteLoadedTeam(t, *tf, titles);
  return true;
}
