// The program's pseudo-random generator: 32-bit state from 1, never seeded,
// state = state * 22695477 + 1, result (state >> 16) & 32767. The title
// screen and the randomiser share it, so a run's draws repeat exactly.
#pragma once

#include <cstdint>

int Random();  // 0..32767
