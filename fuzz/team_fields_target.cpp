// A well-formed team file whose team name, abbreviation, player names and
// attribute bytes come from the input: it must load, the game file must
// hold exactly what the loading rules make of those fields, and the team
// saved again must load back to the same bytes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fixture.h"
#include "gamedata/records.h"
#include "targets.h"
#include "teamfile/teamfile.h"

namespace {

struct Fields {
  std::string name, abbr;
  std::string players[16];
  uint8_t bytes[16][22] = {};
};

// Line ends and NULs cannot stand inside a field of a text file.
std::string Clean(const std::string& s, size_t max) {
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n' && c != '\0' && out.size() < max) out += c;
  return out;
}

// The input split at line feeds: team name, abbreviation, sixteen names;
// what follows the last of them gives the attribute bytes.
Fields Split(const uint8_t* data, size_t size) {
  Fields f;
  size_t at = 0;
  auto next = [&](size_t max) {
    size_t end = at;
    while (end < size && data[end] != '\n') ++end;
    std::string field(reinterpret_cast<const char*>(data + at), end - at);
    at = std::min(size, end + 1);
    return Clean(field, max);
  };
  f.name = next(120);
  f.abbr = next(10);
  for (std::string& p : f.players) p = next(20);
  for (size_t i = 0; at < size && i < 16 * 22; ++i, ++at) f.bytes[i / 22][i % 22] = data[at];
  return f;
}

char Code(int v) {
  static const char kCode[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789{}";
  return kCode[v & 63];
}

// The coded word as the team file layout defines it, built here from the
// layout rather than by the editor's own encoder.
std::string CodedWord(const uint8_t* b) {
  int carriers[8] = {};
  for (int n = 0; n < 22; ++n) {
    if (b[n] & 128) carriers[n / 6] |= 1 << (n % 6);
    if (b[n] & 64) carriers[4 + n / 6] |= 1 << (n % 6);
  }
  std::string w;
  for (int c : carriers) w += Code(c);
  for (int n = 0; n < 22; ++n) w += Code(b[n]);
  return w;
}

std::string TeamFileText(const Fields& f) {
  std::string s = "File_Summary V4.20:\r\n===================\r\n\r\nTeam_number:       3\r\n";
  s += "Team_name:         " + f.name + "\r\n";
  s += "Team_abbreviation: " + f.abbr + "\r\n\r\nsummary lines left out\r\n\r\nRAW_Data:\r\n\r\n";
  for (int p = 0; p < 16; ++p) {
    std::string field = f.players[p];
    field.resize(40, ' ');
    s += field + " " + CodedWord(f.bytes[p]) + "\r\n";
  }
  return s;
}

std::string StripLeadingBlanks(const std::string& s) {
  size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

// The eight names of a name block.
std::vector<std::string> Names(const std::vector<uint8_t>& game, int32_t base) {
  std::vector<std::string> names;
  const char* p = reinterpret_cast<const char*>(game.data() + base - kNameBlockBack);
  for (size_t o = 0, t = 0; t < 8; ++t) {
    names.emplace_back(p + o, strnlen(p + o, kNameBlockSize - o));
    o = std::min<size_t>(kNameBlockSize - 1, o + names.back().size() + 1);
  }
  return names;
}

// What the name field of a raw line becomes: its first 25 columns less
// trailing blanks, the first column always kept, then the 20 bytes the
// game holds, filled with NULs.
std::string StoredName(const std::string& name) {
  std::string field = name;
  field.resize(25, ' ');
  size_t end = field.find_last_not_of(' ');
  field.resize(end == std::string::npos ? 1 : end + 1);
  field.resize(20, '\0');
  return field;
}

// The team name the loading rules store in `slot`: cut to the room the
// other names leave.
std::string StoredTeamName(const Fields& f, int slot, const std::vector<std::string>& before) {
  size_t others = 0;
  for (int t = 0; t < 8; ++t)
    if (t != slot - 1) others += before[size_t(t)].size();
  std::string name = StripLeadingBlanks(f.name);
  name.resize(std::min({name.size(), size_t(kMaxTeamNames) - std::min(others, size_t(kMaxTeamNames)), size_t(74)}));
  return name;
}

// The 4 stored abbreviation bytes: three characters, blank-filled, and a NUL.
std::string StoredAbbr(const Fields& f) {
  std::string abbr = StripLeadingBlanks(f.abbr).substr(0, 3);
  abbr.resize(3, ' ');
  abbr.push_back('\0');
  return abbr;
}

// Whether those titles, written over the game file, would hold the text
// the player table is found by: the names packed with their NULs over the
// old block, the abbreviation, and the game's bytes either side. Built
// from the layout rather than by the editor's own packing.
bool WouldHideTable(std::vector<uint8_t> game, int32_t base, int slot, const Fields& f,
                    std::vector<std::string> names) {
  names[size_t(slot - 1)] = StoredTeamName(f, slot, names);
  size_t o = size_t(base - kNameBlockBack);
  for (const std::string& n : names) {
    std::copy(n.begin(), n.end(), game.begin() + long(o));
    game[o + n.size()] = 0;
    o += n.size() + 1;
  }
  std::string abbr = StoredAbbr(f);
  std::copy(abbr.begin(), abbr.end(), game.begin() + base - kAbbrBlockBack + (slot - 1) * 4);
  const char anchor[] = "Very fast";
  auto from = game.begin() + base - kNameBlockBack - 8, to = game.begin() + base - kTitlesEndBack + 8;
  return std::search(from, to, anchor, anchor + 9) != to;
}

std::string Compare(const std::vector<uint8_t>& game, int32_t base, int slot, const Fields& f,
                    const std::vector<std::string>& before) {
  std::vector<std::string> names = Names(game, base);
  for (int t = 0; t < 8; ++t) {
    if (t == slot - 1) continue;
    if (names[size_t(t)] != before[size_t(t)]) return "team " + std::to_string(t + 1) + "'s name changed";
  }
  std::string name = StoredTeamName(f, slot, before);
  if (names[size_t(slot - 1)] != name) return "team name \"" + names[size_t(slot - 1)] + "\", wanted \"" + name + "\"";
  std::string abbr = StoredAbbr(f);
  if (std::memcmp(game.data() + base - kAbbrBlockBack + (slot - 1) * 4, abbr.data(), 4) != 0) return "abbreviation";
  for (int p = 0; p < 16; ++p) {
    const uint8_t* rec = game.data() + base + ((slot - 1) * 16 + p) * kRecordSize;
    if (std::memcmp(rec, f.bytes[p], 22) != 0) return "player " + std::to_string(p + 1) + "'s bytes";
    if (std::memcmp(rec + 22, StoredName(f.players[p]).data(), 20) != 0)
      return "player " + std::to_string(p + 1) + "'s name";
  }
  return {};
}

// The loaded team saved again: the save succeeds, and loading its file
// into the same slot changes nothing.
std::string SavedAndLoadedBack(const GameDir& game, int slot, const std::vector<uint8_t>& loaded) {
  if (!SaveTeamFile(slot, "S.OVS")) return "the loaded team could not be saved";
  if (!LoadTeamFile(slot, "S.OVS")) return "the saved team file was refused";
  return game.bytes() == loaded ? std::string() : "the saved team loads back different";
}

}  // namespace

std::string CheckTeamFields(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  FreshGame fresh;
  const GameDir& game = fresh.game();
  Fields f = Split(data + 1, size - 1);
  std::string text = TeamFileText(f);
  if (!WriteBytes("F.OVS", reinterpret_cast<const uint8_t*>(text.data()), text.size()))
    return "cannot write the team file";
  const int slot = 1 + data[0] % 8;
  int result = -1;
  if (std::string why = LoadFromScript(slot, result); !why.empty()) return why;
  // The names lie ahead of the player table: one that would put the text
  // the table is found by there makes the file unusable.
  if (WouldHideTable(game.original(), game.table(), slot, f, Names(game.original(), game.table())))
    return result == 1 && game.bytes() == game.original()
               ? std::string()
               : "a team name that would hide the player table was taken";
  if (result != 0) return "a well-formed team file was refused";
  std::vector<uint8_t> after = game.bytes();
  std::string fault = CheckOwnedChanges(game.original(), after, game.table(), slot);
  if (fault.empty()) fault = CheckNameBlock(after, game.table());
  if (fault.empty()) fault = Compare(after, game.table(), slot, f, Names(game.original(), game.table()));
  if (fault.empty()) fault = SavedAndLoadedBack(game, slot, after);
  return fault;
}
