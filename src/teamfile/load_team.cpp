#include "teamfile/teamfile.h"
// Placeholder until team files land.
int LoadTeam() { return 1; }
