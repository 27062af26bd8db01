/*
 * Players are added one at a time into running sums, and Mean later divides one of those by the
 * count kept beside them.
 */
#include "screens/team_means.h"

void Add(SkillSums& s, const PlayerRecord& p) {
  s.bat = uint16_t(s.bat + Rating(BatShown(p.bat_skill)));
  s.bowl = uint16_t(s.bowl + Rating(BowlShown(p.bowl_skill)));
  s.field = uint16_t(s.field + Rating(FieldShown(p.field_skill)));
  s.run = uint16_t(s.run + Rating(RunShown(p.run_skill)));
  s.bat_average = uint16_t(s.bat_average + AverageTenths(p.bat_average_low, p.bat_average_high));
  s.bowl_average = uint16_t(s.bowl_average + AverageTenths(p.bowl_average_low, p.bowl_average_high));
  ++s.players;
}

// Needs at least one player added, since the count is the divisor.
unsigned Mean(const SkillSums& s, uint16_t sum) { return sum / s.players; }
