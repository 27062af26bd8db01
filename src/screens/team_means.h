// The team-mean rule, for every screen that shows the average of a team's
// players: the rating values of the four skills and the two averages'
// tenths summed over the players, each mean the sum over their count with
// the fraction dropped.
#pragma once

#include <cstdint>

#include "gamedata/records.h"

// Unsigned 16-bit sums, as the game's divisions expect; the averages' sum
// wraps only past 6553.6 runs together.
struct SkillSums {
  uint16_t bat = 0, bowl = 0, field = 0, run = 0;  // rating values
  uint16_t bat_average = 0, bowl_average = 0;      // tenths of a run
  unsigned players = 0;
};

void Add(SkillSums& s, const PlayerRecord& p);
// One sum of `s` over its players, in the sum's own unit (a rating value:
// 94 is 9.4), the fraction dropped.
unsigned Mean(const SkillSums& s, uint16_t sum);
