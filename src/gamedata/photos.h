// The game's photo table: the description each photo number shows.
#pragma once

// The 72 rows of the photo table; row 0 is empty.
extern const char* const photo[72];
