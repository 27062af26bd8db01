// The program's one pseudo-random generator. It is never seeded, so the
// title screen's pace and the randomiser's draws repeat from run to run.
#include "gamedata/random.h"

#include "gamedata/run_state.h"

int Random() {
  uint32_t& state = State().random;
  state = state * 22695477u + 1u;
  return int((state >> 16) & 32767u);
}

uint32_t RandomState() { return State().random; }

void SetRandomState(uint32_t s) { State().random = s; }
