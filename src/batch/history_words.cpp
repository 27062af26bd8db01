#include "batch/history_words.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "batch/batch.h"

namespace {

// The two states a record's parts leave the owned bytes in, where the
// bytes it does not cover are the same (zero) on both sides.
void Sides(const std::vector<HistoryPart>& parts, GameTables& before, GameTables& after) {
  for (const HistoryPart& p : parts) {
    if (p.at < 0) {
      if (p.before.size() != size_t(kTitlesSize)) continue;  // the titles are recorded whole
      before.teams = TitlesFromBytes(p.before.data());
      after.teams = TitlesFromBytes(p.after.data());
      continue;
    }
    for (size_t i = 0; i < p.before.size(); ++i) {
      size_t at = size_t(p.at) + i;
      size_t t = at / kTeamBlockSize + 1;
      if (t > size_t(kTeams)) break;
      before.blocks[t][at % kTeamBlockSize] = p.before[i];
      after.blocks[t][at % kTeamBlockSize] = p.after[i];
    }
  }
}

// In diff's player words: each slot by what it holds after the change, a
// move as a move; the game's own bytes too, since a record lists all.
const DiffStyle kHistoryStyle{true, true, true};

}  // namespace

std::vector<std::string> HistoryFieldLines(const HistoryRecord& r) {
  GameTables before, after;
  Sides(r.parts, before, after);
  return DiffTables(before, after, kHistoryStyle);
}

std::string HistorySummary(const HistoryRecord& r) {
  GameTables before, after;
  Sides(r.parts, before, after);
  std::set<int> players, teams;
  for (int n = 1; n <= kPlayers; ++n) {
    const TeamSlot place = TeamSlotOf(n);
    const size_t at = size_t(SlotOffset(place.slot));
    const uint8_t *a = before.blocks[place.team].data() + at, *b = after.blocks[place.team].data() + at;
    if (std::memcmp(a, b, kRecordSize) != 0) players.insert(n), teams.insert(place.team);
  }
  int titles = 0;
  for (int t = 1; t <= kTeams; ++t)
    titles += std::memcmp(&before.teams[t], &after.teams[t], sizeof before.teams[t]) != 0;
  // One player or one title: perhaps one field, in diff's words.
  if (players.size() + size_t(titles) == 1) {
    std::vector<std::string> lines = DiffTables(before, after, kHistoryStyle);
    if (lines.size() == 1) return lines[0];
  }
  std::string out;
  auto add = [&](size_t n, const char* one, const char* many) {
    if (!out.empty()) out += "; ";
    out += std::to_string(n) + " " + (n == 1 ? one : many);
  };
  if (!players.empty()) {
    add(players.size(), "player", "players");
    out += " in " + std::to_string(teams.size()) + (teams.size() == 1 ? " team" : " teams");
  }
  if (titles) add(size_t(titles), "team name or abbreviation", "team names or abbreviations");
  return out.empty() ? "no field changed" : out;
}

std::string HistoryLine(const HistoryRecord& r) {
  std::string line = "#";
  line.append(std::to_string(r.seq)).append("  ").append(HistoryTime(r.time)).append("  ").append(r.what);
  if (r.kind != HistoryKind::Change) line.append(" of #").append(std::to_string(r.target));
  return line.append(": ").append(HistorySummary(r));
}

std::string RefusalWords(const HistoryRefusal& refusal) {
  HistoryRecord r;
  r.parts.push_back({refusal.at, refusal.expected, refusal.found});
  std::vector<std::string> lines = HistoryFieldLines(r);
  return lines.empty() ? WhereInGame(refusal.at) : lines[0];
}
