/*
 * Counts idle polls while waiting, sleeping up to the next due effect.
 */
#include "screens/idle_wait.h"

#include "console/console.h"

namespace {

// Strictly above n: 1000 with step 1000 gives 2000, so an effect just run is not due again.
long NextMultiple(long n, long step) { return (n / step + 1) * step; }

// The poll count of the next effect after `polls`, at most `wrap`.
long NextEffect(long polls, std::initializer_list<long> steps, long wrap) {
  long next = wrap;
  for (long step : steps)
    if (long m = NextMultiple(polls, step); m < next) next = m;
  return next;
}

}  // namespace

void IdleUntil(long& polls, std::initializer_list<long> steps, long wrap, bool (*waiting)(),
               const std::function<void(long polls)>& effects) {
  while (!waiting()) {
    long next = NextEffect(polls, steps, wrap);
    polls += con::idle(next - polls);
    // A shorter sleep keeps its count, and waiting is asked again.
    if (polls != next) continue;
    effects(polls);
    if (polls == wrap) polls = 0;
  }
}
