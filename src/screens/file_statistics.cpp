#include "screens/screens.h"
// Placeholder until the team comparison lands.
void FileStatistics() {}
