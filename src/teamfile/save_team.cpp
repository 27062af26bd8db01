#include "teamfile/teamfile.h"
// Placeholder until team files land.
int SaveTeam() { return 1; }
