// What differs between two states of the game's tables, one line per
// changed field, in the words of the CSV's columns.
#include <cstring>

#include "batch/batch.h"
#include "batch/fields.h"

namespace {

// The stored byte behind a skill, whose display rule shows several bytes
// alike; -1 for the other fields, whose text tells every value apart.
int SkillByte(Column c) {
  switch (c) {
    case Column::BattingSkill: return attr::BatSkill;
    case Column::BowlingSkill: return attr::BowlSkill;
    case Column::FieldingSkill: return attr::FieldSkill;
    case Column::RunningSkill: return attr::RunSkill;
    default: return -1;
  }
}

// The bits of each attribute byte that no column shows: game data the
// editor carries along, reported by number when they differ.
int HiddenBits(int n) {
  switch (n) {
    case attr::BatSkill: case attr::BatAverageLow: case attr::BatAverageHigh:
    case attr::BowlSkill: case attr::BowlAverageLow: case attr::BowlAverageHigh:
    case attr::FieldSkill: case attr::FieldPosition: case attr::RunSkill:
    case attr::RunSpeed: case attr::PhotoNumber: return 0;
    case attr::BowlerType: return 0xFF & ~kBowlerType;
    case attr::Flags: return 0xFF & ~(kKeeper | kAllRounder | kBatsman | kLeftHanded);
    default: return 0xFF;
  }
}

void DiffPlayer(int n, const PlayerRecord& a, const PlayerRecord& b, std::vector<std::string>& out) {
  std::string label = "team " + std::to_string((n - 1) / 16 + 1) + " slot " +
                      std::to_string((n - 1) % 16 + 1) + " " +
                      Quoted(FieldText(Column::Name, a)) + ": ";
  for (int i = int(Column::Name); i < kColumnCount; ++i) {
    auto c = Column(i);
    if (c == Column::Description) continue;  // follows the photo
    std::string x = FieldText(c, a), y = FieldText(c, b);
    int k = SkillByte(c);
    bool bytes = k > 0 && (Attr(a, k) & 0xFF) != (Attr(b, k) & 0xFF);
    if (x == y && !bytes) continue;
    if (c == Column::Name) x = Quoted(x), y = Quoted(y);
    std::string line = label + ColumnName(c) + " " + x + " -> " + y;
    if (x == y)
      line += " (byte" + std::to_string(k) + " " + std::to_string(Attr(a, k) & 0xFF) + " -> " +
              std::to_string(Attr(b, k) & 0xFF) + ")";
    out.push_back(line);
  }
  for (int k = 1; k <= attr::kCount; ++k) {
    int x = Attr(a, k) & 0xFF, y = Attr(b, k) & 0xFF;
    if (((x ^ y) & HiddenBits(k)) == 0) continue;
    out.push_back(label + "byte" + std::to_string(k) + " " + std::to_string(x) + " -> " +
                  std::to_string(y));
  }
}

}  // namespace

std::vector<std::string> DiffTables(const GameTables& before, const GameTables& after) {
  std::vector<std::string> out;
  for (int t = 1; t <= 8; ++t) {
    const TeamTitle &a = before.teams[t], &b = after.teams[t];
    std::string head = "team " + std::to_string(t) + ": ";
    if (std::strncmp(a.name, b.name, sizeof a.name) != 0)
      out.push_back(head + "team_name " + Quoted(TeamNameText(a)) + " -> " +
                    Quoted(TeamNameText(b)));
    if (std::memcmp(a.abbr, b.abbr, 4) != 0)
      out.push_back(head + "abbreviation " + Quoted(AbbrText(a)) + " -> " + Quoted(AbbrText(b)));
  }
  for (int n = 1; n <= 128; ++n) {
    const size_t at = size_t((n - 1) % 16) * kRecordSize;
    const TeamBlock &x = before.blocks[(n - 1) / 16 + 1], &y = after.blocks[(n - 1) / 16 + 1];
    if (std::memcmp(x.data() + at, y.data() + at, kRecordSize) == 0) continue;  // nothing differs
    PlayerRecord a = PlayerIn(before, n), b = PlayerIn(after, n);
    DiffPlayer(n, a, b, out);
  }
  return out;
}
