#include "screens/screens.h"
// Placeholder until the player editor lands.
void EditPlayer() {}
