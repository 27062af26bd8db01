// The targets' reference models and checks of a game file's bytes, plain
// loops kept apart so that the fuzz builds compile them without coverage:
// their branches are no part of what is explored, and instrumented they
// took close to half of some targets' time.
#include <algorithm>
#include <cstring>

#include "fixture.h"
#include "gamedata/records.h"

int32_t ReferenceTable(const std::vector<uint8_t>& f, size_t from) {
  static const char anchor[] = "Very fast";
  for (size_t k = std::max<size_t>(from, 1); k + 9 <= f.size(); ++k) {
    // The first byte alone settles most places cheaply.
    if (f[k] != 'V' || std::memcmp(f.data() + k, anchor, 9) != 0) continue;
    long long table = (long long)k + 10;
    if (table - kNameBlockBack < 0 || table + 128 * 42 > (long long)f.size()) return -1;
    return int32_t(table);
  }
  return -1;
}

std::string CheckNameBlock(const std::vector<uint8_t>& game, int32_t base) {
  size_t o = size_t(base - kNameBlockBack);
  size_t end = o + kNameBlockSize;
  for (int t = 1; t <= 8; ++t) {
    while (o < end && game[o] != 0) ++o;
    if (o == end) return "name block: team " + std::to_string(t) + " has no NUL within 78 bytes";
    ++o;
  }
  return {};
}

std::string CheckOwnedChanges(const std::vector<uint8_t>& before,
                              const std::vector<uint8_t>& after, int32_t base,
                              int team) {
  if (before.size() != after.size())
    return "game file size changed from " + std::to_string(before.size()) + " to " +
           std::to_string(after.size());
  size_t names = size_t(base - kNameBlockBack), abbrs_end = size_t(base - kTitlesEndBack);
  size_t table = size_t(base) + size_t(team - 1) * kTeamBlockSize;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    bool owned = (i >= names && i < abbrs_end) || (i >= table && i < table + kTeamBlockSize);
    if (!owned) return "byte at offset " + std::to_string(i) + " changed outside the owned ranges";
  }
  return {};
}

std::string ModelLineInput(const std::vector<int>& codes, int max, bool& done,
                           size_t& used) {
  std::string text;
  done = false;
  used = codes.size();
  for (size_t i = 0; i < codes.size(); ++i) {
    int c = codes[i];
    if (c == 13 || c == 27) {
      done = true;
      used = i + 1;
      return c == 13 ? text : std::string();
    }
    if (c == 0) {
      if (++i == codes.size()) return text;
      if (codes[i] == 75 && !text.empty()) text.pop_back();
    } else if (c == 8) {
      if (!text.empty()) text.pop_back();
    } else if (c < 32 || c == 127 || c > 255) {
      continue;
    } else if (int(text.size()) < max) {
      text.push_back(char(c));
    }
  }
  return text;
}
