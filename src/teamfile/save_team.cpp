// A team, as stored in the game file, written to a team file.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "gamedata/storage.h"
#include "platform/platform.h"
#include "teamfile/reader.h"
#include "teamfile/teamfile.h"

namespace {

std::string Bounded(const char* s, size_t size) { return std::string(s, strnlen(s, size)); }

// A team file as File/Save writes it, with the team it was made from.
struct SavedTeam {
  std::string text;
  std::string name, abbr;
  PlayerRecord players[kSlots];
};

void Line(std::string& out, const std::string& s) {
  out += s;
  out += "\r\n";  // team files are DOS text on every host
}

// Lines 1..49 of the team file; the players are read from the game file
// twice, once per section, as the file shows them.
SavedTeam ComposeTeamFile(int t) {
  SavedTeam s;
  const TeamTitles titles = ReadTitles();
  s.name = Bounded(titles[t].name, sizeof titles[t].name);
  s.abbr = Bounded(titles[t].abbr, sizeof titles[t].abbr);
  Line(s.text, std::string("File_Summary V") + kEdition + ":");
  Line(s.text, std::string(19, '='));
  Line(s.text, "");
  Line(s.text, "Team_number:       " + std::to_string(t));
  Line(s.text, "Team_name:         " + s.name);
  Line(s.text, "Team_abbreviation: " + s.abbr);
  Line(s.text, "");
  Line(s.text, "-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  Line(s.text, "");
  Line(s.text, "");
  for (int p = 1; p <= kSlots; ++p) Line(s.text, SummaryLine(ReadPlayer(PlayerNumber(t, p))));
  for (const char* l : {"", "", "Do NOT change the following data..", "", "", "RAW_Data:", ""})
    Line(s.text, l);
  for (int p = 1; p <= kSlots; ++p) {
    s.players[p - 1] = ReadPlayer(PlayerNumber(t, p));
    Line(s.text, RawLine(s.players[p - 1]));
  }
  return s;
}

std::string_view LeadingBlanksOff(std::string_view s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string_view::npos ? std::string_view() : s.substr(i);
}

std::string_view TrailingBlanksOff(std::string_view s) {
  size_t i = s.find_last_not_of(' ');
  return i == std::string_view::npos ? std::string_view() : s.substr(0, i + 1);
}

// The file read back by the loading rules gives the team it was made from.
// The format drops blanks before a header value and after a player's name,
// so those do not count. A name holding a line end, for one, would not
// read back.
bool ReadsBack(const SavedTeam& s) {
  std::optional<TeamFileData> tf = ParseTeamFile(s.text);
  if (!tf || tf->name != LeadingBlanksOff(s.name) || tf->abbr != LeadingBlanksOff(s.abbr)) return false;
  for (int p = 0; p < kSlots; ++p) {
    const PlayerRecord &got = tf->players[p], &want = s.players[p];
    for (int a = 1; a <= attr::kCount; ++a)
      if (Attr(got, a) != Attr(want, a)) return false;
    if (TrailingBlanksOff(Bounded(got.name, sizeof got.name)) !=
        TrailingBlanksOff(Bounded(want.name, sizeof want.name)))
      return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> SaveTarget(const std::string& path) {
  switch (plat::KindOf(path)) {
    case plat::Kind::Missing: return path;
    case plat::Kind::Regular: break;
    default: return std::nullopt;
  }
  std::string target = plat::IsLink(path) ? plat::ResolveLinks(path) : path;
  // Replacing by rename would also get past a file the user made read-only.
  if (!plat::OpenRegular(target, "r+b")) return std::nullopt;
  return target;
}

// The file is written whole beside its final name and put in place only
// once it is known to read back, so a failed save keeps the old file.
bool SaveTeamFile(int t, const std::string& path) {
  std::optional<std::string> target = SaveTarget(path);
  if (!target) return false;
  plat::AtomicFile out(*target);
  if (!out.is_open()) return false;
  const SavedTeam saved = ComposeTeamFile(t);
  if (!ReadsBack(saved)) return false;
  if (std::fwrite(saved.text.data(), 1, saved.text.size(), out.stream()) != saved.text.size()) return false;
  return out.Commit();
}
