// The two lines a player gets in a team file: the readable summary and the
// raw line that loading reads back.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gamedata/edits.h"
#include "teamfile/teamfile.h"

namespace {

// The player's name up to its NUL, never past the record's buffer.
std::string NameOf(const PlayerRecord& p) {
  return std::string(p.name, strnlen(p.name, sizeof p.name));
}

// snprintf returns the length the full text would have had, so the count is capped at the 127
// characters that buf really holds; a negative result, an error, gives an empty string.
std::string Format(const char* fmt, auto... args) {
  char buf[128];
  int n = std::snprintf(buf, sizeof buf, fmt, args...);
  return std::string(buf, n < 0 ? 0 : std::min<size_t>(n, sizeof buf - 1));
}

// A skill and an average as the summary line's columns show them.
std::string SummarySkill(Skill s) { return Format("%2d.%d ", s.whole, s.tenth); }

std::string SummaryAverage(int low, int high) {
  return Format("%3.1f ", AverageTenths(low, high) / 10.0);
}

// Both choices of each flag have the same width (2, 5, 5 and 2 characters), so the bowler type
// starts 14 characters in whatever the flags are.
std::string FlagsText(const PlayerRecord& p) {
  std::string s;
  s += (p.flags & kLeftHanded) ? "L " : "R ";
  s += (p.flags & kAllRounder) ? "A/R  " : "Spec ";
  s += (p.flags & kBatsman) ? "Bat  " : "Bowl ";
  s += (p.flags & kKeeper) ? "K " : "  ";
  s += BowlerTypeName(p.bowler_type, BowlerTypeText::TeamFile);
  return s;
}

}  // namespace

std::string SummaryLine(const PlayerRecord& p) {
  std::string name = NameOf(p);
  if (name.size() < 25) name.resize(25, ' ');
  std::string s = name + " " + FlagsText(p);
  s += SummarySkill(BatShown(p.bat_skill));
  s += SummarySkill(BowlShown(p.bowl_skill));
  s += SummarySkill(FieldShown(p.field_skill));
  s += SummarySkill(RunShown(p.run_skill));
  s += SummaryAverage(p.bat_average_low, p.bat_average_high);
  s += SummaryAverage(p.bowl_average_low, p.bowl_average_high);
  if (const char* pos = FieldPositionShort(p.field_position)) s += pos;
  s += ' ';
  if (const char* speed = SpeedName(p.run_speed)) s += speed;
  return s;
}

// Loading takes the first 25 characters as the name and the next word as the code, so the padding
// must leave blanks between them. A 20-character name gives 40 + 1 + 30 = 71 characters.
std::string RawLine(const PlayerRecord& p) {
  std::string name = NameOf(p);
  if (name.size() < 40) name.resize(40, ' ');
  return name + " " + EncodeWord(p);
}
