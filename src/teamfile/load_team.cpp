// File/Open...: a team file read into the current team slot of the game
// file. The whole file is read and checked before anything is written, so a
// damaged file changes nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "gamedata/locator.h"
#include "gamedata/storage.h"
#include "screens/dialog_parts.h"
#include "teamfile/dialog.h"
#include "teamfile/filename.h"
#include "teamfile/teamfile.h"

namespace {

constexpr size_t kWordBuffer = 101;  // the reader's word buffer, less its NUL
constexpr size_t kNameColumns = 25;  // the part of a raw line taken as the name
constexpr size_t kPlayerName = 20;   // what the game keeps of a player's name
constexpr size_t kTeamName = sizeof(t_type::name) - 1;

// Characters of a DOS text file, whichever line ends it has: CR LF and a
// lone LF both end a line.
class TextReader {
 public:
  explicit TextReader(std::FILE* f) : f_(f) {}

  int Get() {
    int c = Raw();
    if (c != '\r') return c;
    int next = Raw();
    if (next == '\n') return '\n';
    back_.push_back(next);
    return c;
  }

  // A white-space separated word; false at the end of the file or for a
  // word longer than the word buffer.
  bool Word(std::string& w) {
    int c;
    do c = Get(); while (c != EOF && IsSpace(c));
    w.clear();
    while (c != EOF && !IsSpace(c)) {
      if (w.size() == kWordBuffer) return false;
      w += static_cast<char>(c);
      c = Get();
    }
    back_.push_back(c);
    return !w.empty();
  }

  // The rest of the line, its end consumed; false when the file has ended.
  bool Line(std::string& s) {
    s.clear();
    int c = Get();
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = Get()) s += static_cast<char>(c);
    return true;
  }

  void SkipBlanks() {
    int c;
    do c = Get(); while (c == ' ');
    back_.push_back(c);
  }

 private:
  static bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  // Characters read ahead come back first, the last one read ahead first;
  // a line end put back as LF alone still ends its line.
  int Raw() {
    if (back_.empty()) return std::getc(f_);
    int c = back_.back();
    back_.pop_back();
    return c;
  }

  std::FILE* f_;
  std::vector<int> back_;
};

struct TeamFile {
  std::string name, abbr;
  p_type players[16];  // names cut to fit the game, bytes decoded
};

bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// The label and the value of a header line, the value from its first
// non-blank character to the line end. A value of blanks alone (the
// editor stores a blank abbreviation as three blanks) is saved as nothing
// after the label and reads back empty.
bool ReadValue(TextReader& in, std::string& value) {
  std::string label;
  if (!in.Word(label)) return false;
  in.SkipBlanks();
  return in.Line(value);
}

bool ReadHeader(TextReader& in, TeamFile& tf) {
  std::string w;
  // "File_Summary V4.20:", the equals signs, "Team_number:" and its number.
  for (int i = 0; i < 5; ++i)
    if (!in.Word(w)) return false;
  return ReadValue(in, tf.name) && ReadValue(in, tf.abbr);
}

// Words up to "RAW_Data:", the rest of its line and the empty line after it.
bool SkipToRawData(TextReader& in) {
  std::string w;
  do {
    if (!in.Word(w)) return false;
  } while (w != "RAW_Data:");
  std::string rest, empty;
  return in.Line(rest) && IsBlank(rest) && in.Line(empty) && IsBlank(empty);
}

// A raw line: the name is its first 25 characters less trailing blanks (the
// first character always stays), the coded word the one word after them.
bool ParseRawLine(const std::string& line, p_type& p) {
  if (line.size() < kNameColumns) return false;
  size_t end = line.find_last_not_of(' ', kNameColumns - 1);
  std::string name = line.substr(0, end == std::string::npos ? 1 : end + 1);
  size_t from = line.find_first_not_of(" \t", kNameColumns);
  if (from == std::string::npos) return false;
  size_t to = line.find_first_of(" \t", from);
  if (to != std::string::npos && !IsBlank(line.substr(to))) return false;
  p = p_type{};
  std::memcpy(p.name, name.data(), std::min(name.size(), kPlayerName));
  return DecodeWord(line.substr(from, to == std::string::npos ? to : to - from), p);
}

std::optional<TeamFile> ReadTeamFile(std::FILE* f) {
  TextReader in(f);
  TeamFile tf;
  if (!ReadHeader(in, tf) || !SkipToRawData(in)) return std::nullopt;
  std::string line;
  for (p_type& p : tf.players)
    if (!in.Line(line) || !ParseRawLine(line, p)) return std::nullopt;
  if (std::ferror(f)) return std::nullopt;
  return tf;
}

// The file's name and abbreviation in slot t's entry, cut so the eight
// names keep within the game's block and the abbreviation is three
// characters, blank-filled as the player editor makes it.
void SetTeamEntry(int t, const TeamFile& tf) {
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

std::optional<TeamFile> ReadTeam(const std::string& path) {
  File f{std::fopen(path.c_str(), "rb")};
  if (!f) return std::nullopt;
  return ReadTeamFile(f.get());
}

// The whole new team built in memory and written at once: the sixteen
// records over slot t and the names with the file's name and abbreviation
// in slot t's entry. Player is left holding the last of them.
void WriteTeam(int t, const TeamFile& tf) {
  GetPlayer((t - 1) * 16 + 1);  // the other slots' names, from the game file
  SetTeamEntry(t, tf);
  TeamBlock block;
  for (int p = 0; p < 16; ++p) PackRecord(tf.players[p], block.data() + p * kRecordSize);
  PutWholeTeam(t, block);
  Player = tf.players[15];
}

}  // namespace

bool LoadTeamFile(int t, const std::string& path) {
  std::optional<TeamFile> tf = ReadTeam(path);
  if (!tf) return false;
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

  std::optional<TeamFile> tf = ReadTeam(TeamFilePath(stem));
  if (!tf) {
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
