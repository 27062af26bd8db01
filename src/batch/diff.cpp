// What differs between two states of the game's tables, one line per
// changed field, in the words of the CSV's columns, or one per moved player.
#include <array>
#include <cstdint>
#include <cstring>

#include "batch/batch.h"
#include "batch/fields.h"

namespace {

// The bits of each attribute byte that no column shows: game data the
// editor carries along, reported by number when they differ.
int HiddenBits(int n) {
  static const std::array<int, kRecordSize> hidden = [] {
    std::array<int, kRecordSize> bits;
    bits.fill(0xFF);
    for (const ColumnRule& rule : kColumns)
      for (OwnedBits owned : OwnedBytes(rule.column)) bits[size_t(owned.offset)] &= ~owned.mask;
    return bits;
  }();
  return hidden[size_t(n - 1)];
}

void DiffPlayer(int n, const PlayerRecord& a, const PlayerRecord& b, const DiffStyle& style,
                std::vector<std::string>& out) {
  const TeamSlot place = TeamSlotOf(n);
  std::string label = "team " + std::to_string(place.team) + " slot " +
                      std::to_string(place.slot) + " " +
                      Quoted(FieldText(Column::Name, style.label_after ? b : a)) + ": ";
  for (const ColumnRule& rule : kColumns) {
    const Column c = rule.column;
    // A read-only field follows another (the description the photo).
    if (!IsPlayerField(c) || IsReadOnlyColumn(c)) continue;
    std::string x = FieldText(c, a), y = FieldText(c, b);
    int k = ShownAlikeAttr(c).value_or(-1);
    bool bytes = k > 0 && (Attr(a, k) & 0xFF) != (Attr(b, k) & 0xFF);
    if (x == y && (!bytes || !style.game_bytes)) continue;
    if (IsTextColumn(c)) x = Quoted(x), y = Quoted(y);
    std::string line = label + rule.name + " " + x + " -> " + y;
    if (x == y)
      line += " (byte" + std::to_string(k) + " " + std::to_string(Attr(a, k) & 0xFF) + " -> " +
              std::to_string(Attr(b, k) & 0xFF) + ")";
    out.push_back(line);
  }
  for (int k = 1; k <= attr::kCount && style.game_bytes; ++k) {
    int x = Attr(a, k) & 0xFF, y = Attr(b, k) & 0xFF;
    if (((x ^ y) & HiddenBits(k)) == 0) continue;
    out.push_back(label + "byte" + std::to_string(k) + " " + std::to_string(x) + " -> " +
                  std::to_string(y));
  }
}

using Stored = std::array<uint8_t, kRecordSize>;

Stored StoredOf(const PlayerRecord& p) {
  Stored rec{};
  PackRecord(p, rec.data());
  return rec;
}

// The slots of team t whose player after is, byte for byte, one that stood
// in another slot of the team before: moved[slot] is that slot, 0 for none.
using SlotMoves = std::array<int, kSlots + 1>;

SlotMoves MovesIn(int t, const GameTables& before, const GameTables& after) {
  SlotMoves moved{};
  std::array<bool, kSlots + 1> taken{};
  auto stored = [t](const GameTables& g, int slot) { return StoredOf(PlayerIn(g, PlayerNumber(t, slot))); };
  for (int to = 1; to <= kSlots; ++to) {
    Stored now = stored(after, to);
    if (now == stored(before, to)) continue;
    for (int from = 1; from <= kSlots; ++from) {
      if (from == to || taken[from] || stored(before, from) != now) continue;
      moved[to] = from;
      taken[from] = true;
      break;
    }
  }
  return moved;
}

}  // namespace

std::vector<std::string> DiffTables(const GameTables& before, const GameTables& after,
                                    const DiffStyle& style) {
  std::vector<std::string> out;
  for (int t = 1; t <= kTeams; ++t) {
    const TeamTitle &a = before.teams[t], &b = after.teams[t];
    std::string head = "team " + std::to_string(t) + ": ";
    if (std::strncmp(a.name, b.name, sizeof a.name) != 0)
      out.push_back(head + "team_name " + Quoted(TeamNameText(a)) + " -> " +
                    Quoted(TeamNameText(b)));
    if (std::memcmp(a.abbr, b.abbr, 4) != 0)
      out.push_back(head + "abbreviation " + Quoted(AbbrText(a)) + " -> " + Quoted(AbbrText(b)));
  }
  std::array<SlotMoves, kTeams + 1> moved{};
  for (int t = 1; t <= kTeams && style.moves; ++t) {
    moved[t] = MovesIn(t, before, after);
    for (int to = 1; to <= kSlots; ++to)
      if (int from = moved[t][to])
        out.push_back("team " + std::to_string(t) + ": " +
                      FieldText(Column::Name, PlayerIn(after, PlayerNumber(t, to))) + " slot " +
                      std::to_string(from) + " -> " + std::to_string(to));
  }
  for (int n = 1; n <= kPlayers; ++n) {
    const TeamSlot place = TeamSlotOf(n);
    if (moved[place.team][place.slot]) continue;
    const size_t at = size_t(SlotOffset(place.slot));
    const TeamBlock &x = before.blocks[place.team], &y = after.blocks[place.team];
    if (std::memcmp(x.data() + at, y.data() + at, kRecordSize) == 0) continue;  // nothing differs
    PlayerRecord a = PlayerIn(before, n), b = PlayerIn(after, n);
    DiffPlayer(n, a, b, style, out);
  }
  return out;
}
