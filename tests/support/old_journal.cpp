/*
 * Rebuilds a journal in the earlier layout by cutting header fields, changing the mark and walking
 * the ranges and spans to reach the two checksums at the end, which it computes again.
 */
#include "support/old_journal.h"

#include <cstring>

std::vector<uint8_t> AsFirstVersion(const std::vector<uint8_t>& today, const std::vector<uint8_t>& game) {
  // Today's: mark 8, device 8, inode 8, size 8, outside 8, table 8, ranges...
  std::vector<uint8_t> j(today.begin(), today.begin() + 8);
  j.insert(j.end(), today.begin() + 24, today.begin() + 32);
  j.insert(j.end(), today.begin() + 48, today.end());
  auto fnv = [](const uint8_t* p, size_t n, uint64_t h) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    return h;
  };
  auto get = [&](size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(j[at + size_t(i)]) << (8 * i);
    return v;
  };
  auto put = [&](size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) j[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  std::memcpy(j.data(), "OVSJNL1\n", 8);
  size_t at = 16;
  const uint64_t ranges = get(at, 4);
  at += 4;
  // An entry is 12 bytes, the last four its length, then twice that length in data: length 3 takes
  // 18 bytes.
  for (uint64_t i = 0; i < ranges; ++i) at += 12 + 2 * get(at + 8, 4);
  const uint64_t spans = get(at, 4);
  at += 4;
  uint64_t guard = 14695981039346656037ULL;
  for (uint64_t i = 0; i < spans; ++i, at += 12)
    guard = fnv(game.data() + get(at, 8), get(at + 8, 4), guard);
  put(at, guard);
  // Comes last because this sum covers everything before it, including the mark and the guard just
  // stored.
  put(at + 8, fnv(j.data(), at + 8, 14695981039346656037ULL));
  return j;
}
