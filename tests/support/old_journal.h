// Journals as the editor before wrote them, for the tests of their
// recovery.
#pragma once

#include <cstdint>
#include <vector>

// The journal as the editor before wrote it ("OVSJNL1": the size, no
// identity, table offset or outside digest; 64-bit FNV-1a checksums), made
// from one of today's for a game that still holds the old bytes: the same
// ranges and spans, the sums taken anew.
std::vector<uint8_t> AsFirstVersion(const std::vector<uint8_t>& today, const std::vector<uint8_t>& game);
