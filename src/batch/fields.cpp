// The CSV's fields as text and back. Every value goes through the same
// display and entry rules as the player editor, so a cell means what the
// screen would show for it.
#include "batch/fields.h"

#include <cstring>
#include <iterator>
#include <strings.h>

#include "batch/numbers.h"
#include "text/cp437.h"
#include "gamedata/edits.h"
#include "gamedata/locator.h"
#include "gamedata/photos.h"

namespace {

// The highest index into the photo table; it bounds both the numbers a photo cell may give and the
// lookup of a photo's description.
constexpr int kLastPhoto = int(std::size(photo)) - 1;

// The lengths are compared first because a view has no terminating NUL and strncasecmp alone would
// accept a prefix: "ye" must not match "yes". The second argument must not be null, so a name
// function passed to Named or NamedOrByte has to give a name for each value from 0 to hi.
bool Same(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

// A skill by its dialog's entry rule and range.
std::string SetSkillCell(SkillKind kind, std::string_view text, PlayerRecord& p) {
  std::optional<Typed> t = Decimal(text, 2);
  // This branch only words the refusal; the record is not touched in it.
  if (!t) {
    const std::string top = "14." + std::to_string(TopTenth(kind));
    // A neighbour outside the skill's range is dropped from the hint. When neither is left, the
    // general message below is returned instead.
    if (std::optional<Neighbours> n = NeighboursOf(text, 2)) {
      std::string near;
      for (Typed v : {n->below, n->above})
        if (SkillAllowed(kind, v.whole, v.tenth))
          near += std::string(near.empty() ? "" : " or ") + DecimalText(v);
      if (!near.empty()) return Quoted(text) + ": skills have one decimal: " + near;
    }
    return "not a skill: " + Quoted(text) + " (a number from 1.0 to " + top + " with one decimal)";
  }
  // A number that reads well can still be one the skill cannot have, so the range is checked
  // before SetSkill writes anything.
  if (!SkillAllowed(kind, t->whole, t->tenth))
    return Quoted(text) + " is out of range (1.0 to 14." + std::to_string(TopTenth(kind)) +
           (kind == SkillKind::Run ? "; the running skill has no tenth of 9)" : ")");
  SetSkill(p, kind, t->whole, t->tenth);
  return {};
}

// An average in tenths, read exactly as written: "41.9" is 419 tenths.
std::string SetAverage(std::string_view text, int16_t& low, int16_t& high) {
  // Both parameters are references into the record, so the two halves of the average are stored in
  // place, and only once the number has passed the range check.
  std::optional<Typed> t = Decimal(text, 5);
  if (!t) {
    // The hint needs at least the lower neighbour in range; beyond that the general message is
    // given. The upper one is checked by itself: at the top of the range 6553.5 makes 65535 tenths
    // and is offered, while 6553.6 makes 65536 and is left out.
    if (std::optional<Neighbours> n = NeighboursOf(text, 5);
        n && unsigned(n->below.whole) * 10 + unsigned(n->below.tenth) <= kMaxTenths) {
      std::string near = DecimalText(n->below);
      if (unsigned(n->above.whole) * 10 + unsigned(n->above.tenth) <= kMaxTenths)
        near += " or " + DecimalText(n->above);
      return Quoted(text) + ": averages have one decimal: " + near;
    }
    return "not an average: " + Quoted(text) + " (a number from 0.0 to 6553.5 with one decimal)";
  }
  unsigned tenths = unsigned(t->whole) * 10 + unsigned(t->tenth);
  if (tenths > kMaxTenths) return Quoted(text) + " is out of range (0.0 to 6553.5)";
  AverageStore(tenths, low, high);
  return {};
}

// The attributes are signed 16-bit fields that stand for bytes, so each half is cut to its low 8
// bits before the two are joined: a field holding -93 counts as 163.
unsigned StoredTenths(const PlayerRecord& p, const cells::Average& a) {
  return AverageTenths(Attr(p, a.low) & 0xFF, Attr(p, a.high) & 0xFF);
}

// --- named values ----------------------------------------------------------

// A value by its name (without regard to case) or its number, lo..hi.
std::optional<int> Named(std::string_view text, const char* (*name)(int), int hi) {
  // Names are tried before numbers, and a text that is neither gives no value.
  for (int v = 0; v <= hi; ++v)
    if (Same(text, name(v))) return v;
  return WholeNumber(text, 0, hi);
}

// For hi = 2 and the names A, B and C this gives "A, B, C or 0 to 2".
std::string Choices(const char* (*name)(int), int hi) {
  std::string s;
  for (int v = 0; v <= hi; ++v) s += std::string(v ? ", " : "") + name(v);
  return s + " or 0 to " + std::to_string(hi);
}

// A named value into the bits `mask` of a field, the others kept.
std::string SetNamed(std::string_view text, const cells::Named& n, PlayerRecord& p) {
  std::optional<int> v = Named(text, n.name, n.hi);
  if (!v) return "expected " + Choices(n.name, n.hi) + ", not " + Quoted(text);
  int16_t& field = Attr(p, n.attr);
  // Nothing is shifted, so the mask has to start at the lowest bit and cover hi, or the value
  // would spill into the kept bits. With mask 7, a field of 0x2D and the value 2: 0x2D & ~7 is
  // 0x28, and the result is 0x2A.
  field = int16_t((field & ~n.mask) | *v);
  return {};
}

// Reads back what SetNamed stores, again without a shift. The result can be as large as the mask,
// which may be above hi and have no name.
int NamedValue(const PlayerRecord& p, const cells::Named& n) { return Attr(p, n.attr) & n.mask; }

// A null name marks a value without one; its number is shown so that it still appears in the cell.
std::string NameOrNumber(const char* name, int v) { return name ? name : std::to_string(v); }

// Set or clear, by the cell's word.
std::optional<bool> FlagSet(std::string_view text, const cells::Flag& f) {
  // The words true and false, and the numbers 1 and 0, count only for flags with truth_values;
  // other flags know just their own two words. No value means the text is none of these, which is
  // not the same as clear.
  if (Same(text, f.on) || (f.truth_values && Same(text, "true"))) return true;
  if (Same(text, f.off) || (f.truth_values && Same(text, "false"))) return false;
  if (f.truth_values)
    if (std::optional<int> v = WholeNumber(text, 0, 1)) return *v == 1;
  return std::nullopt;
}

std::string SetFlag(std::string_view text, const cells::Flag& f, PlayerRecord& p) {
  std::optional<bool> set = FlagSet(text, f);
  if (!set) return "expected " + std::string(f.on) + " or " + f.off + ", not " + Quoted(text);
  // The other flags in the field are kept: with flags 5 and bit 4, setting leaves 5 and clearing
  // gives 1.
  p.flags = int16_t(*set ? p.flags | f.bit : p.flags & ~f.bit);
  return {};
}

// A named value's name or number, for comparing with a stored value: the
// number may be any byte, as a stored value without a name shows as one.
std::optional<int> NamedOrByte(std::string_view text, const char* (*name)(int), int hi) {
  // Unlike Named, the number here may go past hi. This is for comparing only; a value to be stored
  // goes through Named.
  for (int v = 0; v <= hi; ++v)
    if (Same(text, name(v))) return v;
  return WholeNumber(text, 0, 255);
}

// The text as code page 437 bytes, at most `most` of them; else why not.
std::string TextBytes(std::string_view text, size_t most, const std::string& limit,
                      std::string& bytes) {
  std::string error;
  if (!NameBytes(text, bytes, error)) return error;
  // The limit is counted after the conversion, so a letter that takes two bytes in UTF-8 counts as
  // one character. The bytes are already filled in when this error is returned, so callers must
  // look at the error before using them.
  if (bytes.size() > most) return std::to_string(bytes.size()) + " characters; " + limit;
  return {};
}

std::string SetName(std::string_view text, PlayerRecord& p) {
  std::string bytes;
  std::string error = TextBytes(text, kMaxName, "the game holds 20", bytes);
  if (error.empty()) SetPlayerName(p, bytes);
  return error;
}

// --- the rules of each kind of cell ------------------------------------------
// One overload a kind, so that a kind without its rule does not compile.

// The field's text; none for the columns of the place and the team.
struct TextOf {
  const PlayerRecord& p;
  // These three depend on the player's number or the team's title, which a record does not hold;
  // CellText answers them before it gets to FieldText.
  std::string operator()(const cells::Place&) const { return {}; }
  std::string operator()(const cells::TeamName&) const { return {}; }
  std::string operator()(const cells::Abbreviation&) const { return {}; }
  std::string operator()(const cells::PlayerName&) const {
    // A name of full length has no NUL after it, so the search for its end stops at kMaxName.
    return NameText(std::string_view(p.name, strnlen(p.name, kMaxName)));
  }
  std::string operator()(const cells::Flag& f) const { return p.flags & f.bit ? f.on : f.off; }
  std::string operator()(const cells::Named& n) const {
    return NameOrNumber(n.name(NamedValue(p, n)), NamedValue(p, n));
  }
  std::string operator()(const cells::Photo&) const { return std::to_string(p.photo_number); }
  std::string operator()(const cells::Description&) const {
    // The stored number may lie outside the table, for example -1; the description is then empty
    // rather than read from beyond the table.
    return p.photo_number >= 0 && p.photo_number <= kLastPhoto ? photo[p.photo_number] : "";
  }
  std::string operator()(const cells::Skill& s) const {
    // The text comes from the skill as shown, not from the raw byte, and SameOf compares through
    // the same call. DiffPlayer looks at the byte separately for this reason.
    const Skill shown = ShownSkill(s.kind, Attr(p, s.attr));
    return DecimalText({shown.whole, shown.tenth});
  }
  std::string operator()(const cells::Average& a) const { return TenthsText(StoredTenths(p, a)); }
};

// The cell into the field: empty, or what is wrong.
struct SetOf {
  std::string_view text;
  // The operators are const but still change the record: constness of the visitor does not reach
  // through a reference member.
  PlayerRecord& p;
  static std::string NotAField() { return "is not a player field"; }
  std::string operator()(const cells::Place&) const { return NotAField(); }
  std::string operator()(const cells::TeamName&) const { return NotAField(); }
  std::string operator()(const cells::Abbreviation&) const { return NotAField(); }
  std::string operator()(const cells::PlayerName&) const { return SetName(text, p); }
  std::string operator()(const cells::Flag& f) const { return SetFlag(text, f, p); }
  std::string operator()(const cells::Named& n) const { return SetNamed(text, n, p); }
  std::string operator()(const cells::Photo&) const {
    std::optional<int> v = WholeNumber(text, 0, kLastPhoto);
    if (!v) return "expected a photo number 0 to " + std::to_string(kLastPhoto) + ", not " + Quoted(text);
    p.photo_number = int16_t(*v);
    return {};
  }
  std::string operator()(const cells::Description&) const { return NotAField(); }
  std::string operator()(const cells::Skill& s) const { return SetSkillCell(s.kind, text, p); }
  std::string operator()(const cells::Average& a) const {
    return SetAverage(text, Attr(p, a.low), Attr(p, a.high));
  }
};

// Whether the cell is the field's value in another form than its text;
// names and the description are only their text itself.
struct SameOf {
  // SameValue asks this after comparing the text itself. A cell that cannot be read is simply not
  // the same; the error message is left to SetField.
  std::string_view text;
  const PlayerRecord& p;
  bool operator()(const cells::Place&) const { return false; }
  bool operator()(const cells::TeamName&) const { return false; }
  bool operator()(const cells::Abbreviation&) const { return false; }
  bool operator()(const cells::PlayerName&) const { return false; }
  bool operator()(const cells::Flag& f) const {
    std::optional<bool> set = FlagSet(text, f);
    return set && *set == ((p.flags & f.bit) != 0);
  }
  bool operator()(const cells::Named& n) const {
    std::optional<int> v = NamedOrByte(text, n.name, n.hi);
    // The stored value is cut to a byte because NamedOrByte gives no number above 255.
    return v && *v == (Attr(p, n.attr) & n.mask & 0xFF);
  }
  bool operator()(const cells::Photo&) const {
    // An unreadable text gives an empty optional, which equals no number. The stored number is
    // compared as a byte, so 255 matches a field of -1, which TextOf shows as "-1".
    return WholeNumber(text, 0, 255) == (p.photo_number & 0xFF);
  }
  bool operator()(const cells::Description&) const { return false; }
  bool operator()(const cells::Skill& s) const {
    std::optional<Typed> t = Decimal(text, 2);
    const Skill shown = ShownSkill(s.kind, Attr(p, s.attr));
    // Equal as shown is enough, so a cell with the same whole and tenth does not cause the stored
    // byte to be rewritten.
    return t && t->whole == shown.whole && t->tenth == shown.tenth;
  }
  bool operator()(const cells::Average& a) const {
    std::optional<Typed> t = Decimal(text, 5);
    return t && unsigned(t->whole) * 10 + unsigned(t->tenth) == StoredTenths(p, a);
  }
};

// The names from 0 up to the first value without one.
std::vector<std::string> NamesOf(const char* (*name)(int)) {
  std::vector<std::string> words;
  // The function must return null at some value past its last name, as nothing else ends the loop.
  // The rule's hi plays no part here.
  for (int v = 0; name(v); ++v) words.push_back(name(v));
  return words;
}

// The words a column's cells can be filled with; an empty list stands for columns of numbers or
// free text. For a flag these are its own two words, without the true and false that FlagSet may
// also accept.
struct WordsOf {
  using Words = std::vector<std::string>;
  Words operator()(const cells::Place&) const { return {}; }
  Words operator()(const cells::TeamName&) const { return {}; }
  Words operator()(const cells::Abbreviation&) const { return {}; }
  Words operator()(const cells::PlayerName&) const { return {}; }
  Words operator()(const cells::Flag& f) const { return {f.on, f.off}; }
  Words operator()(const cells::Named& n) const { return NamesOf(n.name); }
  Words operator()(const cells::Photo&) const { return {}; }
  Words operator()(const cells::Description&) const { return {}; }
  Words operator()(const cells::Skill&) const { return {}; }
  Words operator()(const cells::Average&) const { return {}; }
};

// Tells which bits of the stored record belong to a column. HiddenBits in the diff takes these
// away from each byte and reports changes in the rest by byte number, so a column that claims too
// much hides changes and one that claims too little has them reported as raw bytes as well.
struct BytesOf {
  using Bits = std::vector<OwnedBits>;
  static Bits Whole(std::initializer_list<int> attrs) {
    Bits bits;
    // Attributes are numbered from 1 and offsets from 0, so attribute 1 is the byte at offset 0.
    for (int a : attrs) bits.push_back({a - 1, 0xFF});
    return bits;
  }
  Bits operator()(const cells::Place&) const { return {}; }
  Bits operator()(const cells::TeamName&) const { return {}; }
  Bits operator()(const cells::Abbreviation&) const { return {}; }
  Bits operator()(const cells::PlayerName&) const {
    Bits bits;
    // The name's bytes follow the attributes in the record, so its first byte is at offset
    // attr::kCount.
    for (int i = 0; i < kMaxName; ++i) bits.push_back({attr::kCount + i, 0xFF});
    return bits;
  }
  // Just the one bit, since the flags share a byte and each column answers for its own.
  Bits operator()(const cells::Flag& f) const { return {{attr::Flags - 1, f.bit}}; }
  Bits operator()(const cells::Named& n) const { return {{n.attr - 1, n.mask}}; }
  Bits operator()(const cells::Photo&) const { return Whole({attr::PhotoNumber}); }
  Bits operator()(const cells::Description&) const { return {}; }  // the photo's
  Bits operator()(const cells::Skill& s) const { return Whole({s.attr}); }
  Bits operator()(const cells::Average& a) const { return Whole({a.low, a.high}); }
};

}  // namespace

std::string FieldText(Column c, const PlayerRecord& p) { return std::visit(TextOf{p}, RuleOf(c).cell); }

// The number n runs from 1 to kPlayers. Place and team columns are settled here from the number
// and the title, so the player's record is unpacked only for the remaining columns.
std::string CellText(Column c, const GameTables& g, int n) {
  const TeamTitle& title = g.teams[TeamSlotOf(n).team];
  const cells::Rule& rule = RuleOf(c).cell;
  if (const auto* place = std::get_if<cells::Place>(&rule)) return std::to_string(place->of(n));
  if (std::holds_alternative<cells::TeamName>(rule)) return TeamNameText(title);
  if (std::holds_alternative<cells::Abbreviation>(rule)) return AbbrText(title);
  return FieldText(c, PlayerIn(g, n));
}

std::string SetField(Column c, std::string_view text, PlayerRecord& p) {
  // The rule works on a copy that replaces the record only on success. A refused cell thus leaves
  // the record as it was, and the import can go on with the row's other cells to collect further
  // problems.
  PlayerRecord q = p;
  std::string error = std::visit(SetOf{text, q}, RuleOf(c).cell);
  if (error.empty()) p = q;
  return error;
}

bool SameValue(Column c, std::string_view text, const PlayerRecord& p) {
  // The plain comparison must stay beside the visitor: SameOf answers false for names, and a
  // stored photo number of -1 matches its own text "-1" only here.
  return text == FieldText(c, p) || std::visit(SameOf{text, p}, RuleOf(c).cell);
}

std::vector<std::string> FieldWords(Column c) { return std::visit(WordsOf{}, RuleOf(c).cell); }

std::vector<OwnedBits> OwnedBytes(Column c) { return std::visit(BytesOf{}, RuleOf(c).cell); }

// Only skills have such an attribute. For them DiffPlayer also compares the bytes, as two
// different ones can show the same text.
std::optional<int> ShownAlikeAttr(Column c) {
  if (const auto* skill = std::get_if<cells::Skill>(&RuleOf(c).cell)) return skill->attr;
  return std::nullopt;
}

std::string TeamNameText(const TeamTitle& t) {
  return NameText(std::string_view(t.name, strnlen(t.name, sizeof t.name)));
}

// At most four bytes are read, as the field may lack a NUL. Blanks at the end are dropped, so "AB
// " reads as "AB"; blanks in front stay.
std::string AbbrText(const TeamTitle& t) {
  std::string_view a(t.abbr, strnlen(t.abbr, 4));
  while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
  return NameText(a);
}

std::string SetTeamName(std::string_view text, TeamTitle& t) {
  std::string bytes;
  // One name may use up to the whole shared limit here. Whether the eight fit together is known
  // only once the others are set, so ApplyTitles checks the sum afterwards.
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
  // TextBytes has only an upper limit, so an empty abbreviation has to be refused separately. The
  // title is written only after both checks.
  if (error.empty() && bytes.empty()) error = "0 characters; an abbreviation has 1 to 3";
  if (!error.empty()) return error;
  SetAbbrBytes(t, bytes);
  return {};
}

