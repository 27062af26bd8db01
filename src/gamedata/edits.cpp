/*
 * Changes player records and team titles in memory, and turns stored values into shown ones. A
 * typed skill passes through its kind's conversion to a byte, and both skill setters end in
 * StoreSkill, so the running speed is set along with the running skill. Text passes through
 * PutBytes, which clears the field before it copies. The setters take a skill or a team name as
 * given, so SkillAllowed and TeamNameRoom are to be asked first.
 */
#include "gamedata/edits.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

int TopTenth(SkillKind kind) { return kind == SkillKind::Run ? 8 : 9; }

bool SkillAllowed(SkillKind kind, int whole, int tenth) {
  return whole >= 1 && whole <= 14 && tenth >= 0 && tenth <= TopTenth(kind);
}

int16_t& SkillByte(PlayerRecord& p, SkillKind kind) {
  switch (kind) {
    case SkillKind::Bat: return p.bat_skill;
    case SkillKind::Bowl: return p.bowl_skill;
    case SkillKind::Field: return p.field_skill;
    case SkillKind::Run: break;
  }
  return p.run_skill;
}

Skill ShownSkill(SkillKind kind, int byte) {
  switch (kind) {
    case SkillKind::Bat: return BatShown(byte);
    case SkillKind::Bowl: return BowlShown(byte);
    case SkillKind::Field: return FieldShown(byte);
    case SkillKind::Run: break;
  }
  return RunShown(byte);
}

namespace {

int StoredFor(SkillKind kind, int whole, int tenth) {
  switch (kind) {
    case SkillKind::Bat: return BatStored(whole, tenth);
    case SkillKind::Bowl: return BowlStored(whole, tenth);
    case SkillKind::Field: return FieldStored(whole, tenth);
    case SkillKind::Run: break;
  }
  return RunStored(whole, tenth);
}

void StoreSkill(PlayerRecord& p, SkillKind kind, int whole, int byte) {
  SkillByte(p, kind) = int16_t(byte);
  // Integer division: a whole part of 14 gives speed 4, and 1 or 2 gives 0.
  if (kind == SkillKind::Run) p.run_speed = int16_t(whole / 3);
}

}  // namespace

void SetSkill(PlayerRecord& p, SkillKind kind, int whole, int tenth) {
  StoreSkill(p, kind, whole, StoredFor(kind, whole, tenth));
}

// The speed comes from the whole part as passed, not from the lowered byte: with whole 9 it is 3,
// however many steps are taken off.
void SetSkillStepsBelow(PlayerRecord& p, SkillKind kind, int whole, int steps) {
  StoreSkill(p, kind, whole, StoredFor(kind, whole, 0) - steps);
}

// High 2 and low 15 give 51.2 + 1.5 = 52.7.
double ShownAverage(int low, int high) { return high * 25.6 + low / 10.0; }

namespace {

template <size_t N>
void PutBytes(char (&field)[N], std::string_view bytes, size_t most) {
  std::memset(field, 0, N);
  // Stopping at N - 1 keeps a zero at the end. The bytes must not be a view of the field itself,
  // which is already cleared here.
  std::memcpy(field, bytes.data(), std::min({bytes.size(), most, N - 1}));
}

}  // namespace

void SetPlayerName(PlayerRecord& p, std::string_view bytes) { PutBytes(p.name, bytes, kMaxName); }

void SetTeamNameBytes(TeamTitle& t, std::string_view bytes) { PutBytes(t.name, bytes, kMaxTeamNames); }

void SetAbbrBytes(TeamTitle& t, std::string_view bytes) {
  std::string abbr(bytes.substr(0, kAbbrSize));
  // "AB" becomes "AB" and one blank; empty text becomes three blanks.
  abbr.resize(kAbbrSize, ' ');
  PutBytes(t.abbr, abbr, kAbbrSize);
}

size_t TeamNamesLength(const TeamTitles& teams) {
  size_t total = 0;
  for (int t = 1; t <= kTeams; ++t) total += strnlen(teams[t].name, sizeof teams[t].name);
  return total;
}

int TeamNameRoom(const TeamTitles& teams, int t) {
  int used = 0;
  for (int o = 1; o <= kTeams; ++o)
    if (o != t) used += int(strnlen(teams[o].name, sizeof teams[o].name));
  // Other names that already overfill the shared limit give 0, not a negative room.
  return used < kMaxTeamNames ? kMaxTeamNames - used : 0;
}

namespace {
std::string_view AbbrOf(const TeamTitle& t) {
  std::string_view a(t.abbr, strnlen(t.abbr, 4));
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  return a;
}
}  // namespace

int TeamWithSameTitles(const TeamTitles& teams, int t) {
  std::string_view name(teams[t].name, strnlen(teams[t].name, sizeof teams[t].name));
  for (int o = 1; o <= kTeams; ++o) {
    if (o == t) continue;
    std::string_view other(teams[o].name, strnlen(teams[o].name, sizeof teams[o].name));
    // Filling blanks are trimmed on both sides, so "AB" matches "AB" with a blank; two empty names
    // count as equal too.
    if (other == name && AbbrOf(teams[o]) == AbbrOf(teams[t])) return o;
  }
  return 0;
}

const char* BowlerTypeName(int type, BowlerTypeText where) {
  static const char* const kBrowser[4] = {"Spin ", "Med  ", "Fast ", "Slow "};
  static const char* const kEditor[4] = {"Spin bowler", "Medium bowler", "Fast bowler",
                                         "?Unknown type of bowler"};
  static const char* const kTeamFile[4] = {"Spin ", "Med  ", "Fast ", "Fast "};
  static const char* const kCsv[4] = {"Spin", "Medium", "Fast", nullptr};
  // Other bits of a whole bowler_type value are dropped, so the index stays within the four
  // entries.
  type &= kBowlerType;
  switch (where) {
    case BowlerTypeText::Browser: return kBrowser[type];
    case BowlerTypeText::Editor: return kEditor[type];
    case BowlerTypeText::TeamFile: return kTeamFile[type];
    case BowlerTypeText::Csv: break;
  }
  return kCsv[type];
}
