// The CSV's fields as text and back. Every value goes through the same
// display and entry rules as the player editor, so a cell means what the
// screen would show for it.
#include "batch/fields.h"

#include <cstring>
#include <strings.h>

#include "batch/numbers.h"
#include "text/cp437.h"
#include "gamedata/edits.h"
#include "gamedata/locator.h"
#include "gamedata/photos.h"

namespace {


bool Same(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

std::string SkillText(Skill s) { return std::to_string(s.whole) + "." + std::to_string(s.tenth); }
std::string TypedText(Typed t) { return std::to_string(t.whole) + "." + std::to_string(t.tenth); }

SkillKind KindOf(Column c) {
  switch (c) {
    case Column::BattingSkill: return SkillKind::Bat;
    case Column::BowlingSkill: return SkillKind::Bowl;
    case Column::FieldingSkill: return SkillKind::Field;
    default: return SkillKind::Run;
  }
}

// A skill by its dialog's entry rule and range.
std::string SetSkillCell(Column c, std::string_view text, PlayerRecord& p) {
  const SkillKind kind = KindOf(c);
  std::optional<Typed> t = Decimal(text, 2);
  if (!t) {
    const std::string top = "14." + std::to_string(TopTenth(kind));
    if (std::optional<Neighbours> n = NeighboursOf(text, 2)) {
      std::string near;
      for (Typed v : {n->below, n->above})
        if (SkillAllowed(kind, v.whole, v.tenth))
          near += std::string(near.empty() ? "" : " or ") + TypedText(v);
      if (!near.empty()) return Quoted(text) + ": skills have one decimal: " + near;
    }
    return "not a skill: " + Quoted(text) + " (a number from 1.0 to " + top + " with one decimal)";
  }
  if (!SkillAllowed(kind, t->whole, t->tenth))
    return Quoted(text) + " is out of range (1.0 to 14." + std::to_string(TopTenth(kind)) +
           (kind == SkillKind::Run ? "; the running skill has no tenth of 9)" : ")");
  SetSkill(p, kind, t->whole, t->tenth);
  return {};
}

// An average in tenths, read exactly as written: "41.9" is 419 tenths.
std::string SetAverage(std::string_view text, int16_t& low, int16_t& high) {
  std::optional<Typed> t = Decimal(text, 5);
  if (!t) {
    if (std::optional<Neighbours> n = NeighboursOf(text, 5);
        n && unsigned(n->below.whole) * 10 + unsigned(n->below.tenth) <= kMaxTenths) {
      std::string near = TypedText(n->below);
      if (unsigned(n->above.whole) * 10 + unsigned(n->above.tenth) <= kMaxTenths)
        near += " or " + TypedText(n->above);
      return Quoted(text) + ": averages have one decimal: " + near;
    }
    return "not an average: " + Quoted(text) + " (a number from 0.0 to 6553.5 with one decimal)";
  }
  unsigned tenths = unsigned(t->whole) * 10 + unsigned(t->tenth);
  if (tenths > kMaxTenths) return Quoted(text) + " is out of range (0.0 to 6553.5)";
  AverageStore(tenths, low, high);
  return {};
}

std::string AverageText(int low, int high) {
  unsigned t = AverageTenths(low & 0xFF, high & 0xFF);
  return std::to_string(t / 10) + "." + std::to_string(t % 10);
}

// --- named values ----------------------------------------------------------

// A value by its name (without regard to case) or its number, lo..hi.
std::optional<int> Named(std::string_view text, const char* (*name)(int), int hi) {
  for (int v = 0; v <= hi; ++v)
    if (Same(text, name(v))) return v;
  return WholeNumber(text, 0, hi);
}

std::string Choices(const char* (*name)(int), int hi) {
  std::string s;
  for (int v = 0; v <= hi; ++v) s += std::string(v ? ", " : "") + name(v);
  return s + " or 0 to " + std::to_string(hi);
}

// A named value into the bits `mask` of a field, the others kept.
std::string SetNamed(std::string_view text, const char* (*name)(int), int hi, int16_t& field,
                     int mask = 0xFF) {
  std::optional<int> v = Named(text, name, hi);
  if (!v) return "expected " + Choices(name, hi) + ", not " + Quoted(text);
  field = int16_t((field & ~mask) | *v);
  return {};
}

const char* BowlerName(int v) {
  return v >= 0 && v <= kFast ? BowlerTypeName(v, BowlerTypeText::Csv) : nullptr;
}

std::string NameOrNumber(const char* name, int v) { return name ? name : std::to_string(v); }

// A flag of flags and its two words; a yes/no cell may also hold the
// truth values that spreadsheets and csvkit write for it (TRUE, False),
// and 1 or 0 as databases and csvsql do.
struct Flag {
  int bit;
  const char* on;
  const char* off;
  bool truth_values = false;
};

std::optional<Flag> FlagOf(Column c) {
  switch (c) {
    case Column::Hand: return Flag{kLeftHanded, "Left", "Right"};
    case Column::AllRounder: return Flag{kAllRounder, "yes", "no", true};
    case Column::Role: return Flag{kBatsman, "Batsman", "Bowler"};
    case Column::Keeper: return Flag{kKeeper, "yes", "no", true};
    default: return std::nullopt;
  }
}

// Set or clear, by the cell's word.
std::optional<bool> FlagSet(std::string_view text, const Flag& f) {
  if (Same(text, f.on) || (f.truth_values && Same(text, "true"))) return true;
  if (Same(text, f.off) || (f.truth_values && Same(text, "false"))) return false;
  if (f.truth_values)
    if (std::optional<int> v = WholeNumber(text, 0, 1)) return *v == 1;
  return std::nullopt;
}

std::string SetFlag(std::string_view text, const Flag& f, PlayerRecord& p) {
  std::optional<bool> set = FlagSet(text, f);
  if (!set) return "expected " + std::string(f.on) + " or " + f.off + ", not " + Quoted(text);
  p.flags = int16_t(*set ? p.flags | f.bit : p.flags & ~f.bit);
  return {};
}

// A named value's name or number, for comparing with a stored value: the
// number may be any byte, as a stored value without a name shows as one.
std::optional<int> NamedOrByte(std::string_view text, const char* (*name)(int), int hi) {
  for (int v = 0; v <= hi; ++v)
    if (Same(text, name(v))) return v;
  return WholeNumber(text, 0, 255);
}

// The text as code page 437 bytes, at most `most` of them; else why not.
std::string TextBytes(std::string_view text, size_t most, const std::string& limit,
                      std::string& bytes) {
  std::string error;
  if (!NameBytes(text, bytes, error)) return error;
  if (bytes.size() > most) return std::to_string(bytes.size()) + " characters; " + limit;
  return {};
}

std::string SetName(std::string_view text, PlayerRecord& p) {
  std::string bytes;
  std::string error = TextBytes(text, kMaxName, "the game holds 20", bytes);
  if (error.empty()) SetPlayerName(p, bytes);
  return error;
}

}  // namespace

std::string FieldText(Column c, const PlayerRecord& p) {
  switch (c) {
    case Column::Name: return NameText(std::string_view(p.name, strnlen(p.name, kMaxName)));
    case Column::Hand: return p.flags & kLeftHanded ? "Left" : "Right";
    case Column::AllRounder: return p.flags & kAllRounder ? "yes" : "no";
    case Column::Role: return p.flags & kBatsman ? "Batsman" : "Bowler";
    case Column::Keeper: return p.flags & kKeeper ? "yes" : "no";
    case Column::BowlerType:
      return NameOrNumber(BowlerName(p.bowler_type & kBowlerType), p.bowler_type & kBowlerType);
    case Column::Photo: return std::to_string(p.photo_number);
    case Column::Description: return p.photo_number >= 0 && p.photo_number < 72 ? photo[p.photo_number] : "";
    case Column::BattingSkill: return SkillText(BatShown(p.bat_skill));
    case Column::BattingAverage: return AverageText(p.bat_average_low, p.bat_average_high);
    case Column::BowlingSkill: return SkillText(BowlShown(p.bowl_skill));
    case Column::BowlingAverage: return AverageText(p.bowl_average_low, p.bowl_average_high);
    case Column::FieldingPosition: return NameOrNumber(FieldPositionName(p.field_position), p.field_position);
    case Column::FieldingSkill: return SkillText(FieldShown(p.field_skill));
    case Column::RunningSkill: return SkillText(RunShown(p.run_skill));
    case Column::RunningSpeed: return NameOrNumber(SpeedName(p.run_speed), p.run_speed);
    default: return {};
  }
}

std::string SetField(Column c, std::string_view text, PlayerRecord& p) {
  PlayerRecord q = p;
  std::string error;
  switch (c) {
    case Column::Name: error = SetName(text, q); break;
    case Column::Hand:
    case Column::AllRounder:
    case Column::Role:
    case Column::Keeper: error = SetFlag(text, *FlagOf(c), q); break;
    case Column::BowlerType:
      error = SetNamed(text, BowlerName, kFast, q.bowler_type, kBowlerType);
      break;
    case Column::Photo:
      if (std::optional<int> v = WholeNumber(text, 0, 71))
        q.photo_number = int16_t(*v);
      else
        error = "expected a photo number 0 to 71, not " + Quoted(text);
      break;
    case Column::BattingSkill:
    case Column::BowlingSkill:
    case Column::FieldingSkill:
    case Column::RunningSkill: error = SetSkillCell(c, text, q); break;
    case Column::BattingAverage: error = SetAverage(text, q.bat_average_low, q.bat_average_high); break;
    case Column::BowlingAverage: error = SetAverage(text, q.bowl_average_low, q.bowl_average_high); break;
    case Column::FieldingPosition: error = SetNamed(text, FieldPositionName, 12, q.field_position); break;
    case Column::RunningSpeed: error = SetNamed(text, SpeedName, 4, q.run_speed); break;
    default: error = "is not a player field"; break;
  }
  if (error.empty()) p = q;
  return error;
}

bool SameValue(Column c, std::string_view text, const PlayerRecord& p) {
  if (text == FieldText(c, p)) return true;
  auto same_skill = [&](Skill shown) {
    std::optional<Typed> t = Decimal(text, 2);
    return t && t->whole == shown.whole && t->tenth == shown.tenth;
  };
  auto same_average = [&](int low, int high) {
    std::optional<Typed> t = Decimal(text, 5);
    return t && unsigned(t->whole) * 10 + unsigned(t->tenth) ==
                    AverageTenths(low & 0xFF, high & 0xFF);
  };
  auto same_named = [&](const char* (*name)(int), int hi, int value) {
    std::optional<int> v = NamedOrByte(text, name, hi);
    return v && *v == value;
  };
  switch (c) {
    case Column::Hand:
    case Column::AllRounder:
    case Column::Role:
    case Column::Keeper: {
      Flag f = *FlagOf(c);
      std::optional<bool> set = FlagSet(text, f);
      return set && *set == ((p.flags & f.bit) != 0);
    }
    case Column::BowlerType: return same_named(BowlerName, kFast, p.bowler_type & kBowlerType);
    case Column::Photo: return WholeNumber(text, 0, 255) == (p.photo_number & 0xFF);
    case Column::BattingSkill: return same_skill(BatShown(p.bat_skill));
    case Column::BowlingSkill: return same_skill(BowlShown(p.bowl_skill));
    case Column::FieldingSkill: return same_skill(FieldShown(p.field_skill));
    case Column::RunningSkill: return same_skill(RunShown(p.run_skill));
    case Column::BattingAverage: return same_average(p.bat_average_low, p.bat_average_high);
    case Column::BowlingAverage: return same_average(p.bowl_average_low, p.bowl_average_high);
    case Column::FieldingPosition: return same_named(FieldPositionName, 12, p.field_position & 0xFF);
    case Column::RunningSpeed: return same_named(SpeedName, 4, p.run_speed & 0xFF);
    default: return false;  // names and the description: the text itself
  }
}

std::string TeamNameText(const TeamTitle& t) {
  return NameText(std::string_view(t.name, strnlen(t.name, sizeof t.name)));
}

std::string AbbrText(const TeamTitle& t) {
  std::string_view a(t.abbr, strnlen(t.abbr, 4));
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  return NameText(a);
}

std::string SetTeamName(std::string_view text, TeamTitle& t) {
  std::string bytes;
  std::string error = TextBytes(text, kMaxTeamNames, "the eight team names together hold 70", bytes);
  if (!error.empty()) return error;
  // The names lie ahead of the player table, which is found as the first
  // place of this text in the file: a name holding it would move the table.
  if (bytes.find(kAnchorText) != std::string::npos)
    return "holds \"" + std::string(kAnchorText) +
           "\", by which the player table is found; the game file could not be used again";
  SetTeamNameBytes(t, bytes);
  return {};
}

std::string SetAbbr(std::string_view text, TeamTitle& t) {
  std::string bytes;
  std::string error = TextBytes(text, kAbbrSize, "an abbreviation has 1 to 3", bytes);
  if (error.empty() && bytes.empty()) error = "0 characters; an abbreviation has 1 to 3";
  if (!error.empty()) return error;
  SetAbbrBytes(t, bytes);
  return {};
}

std::vector<std::string> FieldWords(Column c) {
  // The names from 0 up to the first value without one.
  auto named = [](const char* (*name)(int)) {
    std::vector<std::string> words;
    for (int v = 0; name(v); ++v) words.push_back(name(v));
    return words;
  };
  if (std::optional<Flag> f = FlagOf(c)) return {f->on, f->off};
  switch (c) {
    case Column::BowlerType: return named(BowlerName);
    case Column::FieldingPosition: return named(FieldPositionName);
    case Column::RunningSpeed: return named(SpeedName);
    default: return {};
  }
}
