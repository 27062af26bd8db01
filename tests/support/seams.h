// Where the tests reach into the program's state: forgetting what a run has
// found and set up, and the random generator's state. Each is defined beside
// the state it touches and declared only here, so the program's own headers
// carry nothing for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Forgets the found table, the game file found and locked (the lock itself
// stays with the process), the safety copies seen and the owned bytes last
// read: as a new run would start on new game files.
void ResetLocator();
// Benchmarks: changes made without their history record, as before there
// was one, to compare the cost.
void RecordNoHistory(bool off);
// The generator's 32-bit state, and a state to go on from.
uint32_t RandomState();
void SetRandomState(uint32_t s);
// A journal's bytes with its closing checksum made right again, for a
// journal a test has changed.
void ResealJournal(std::vector<uint8_t>& journal);
// The checksum the journal and the history seal their bytes with, for a
// test that forges a record.
uint64_t Checksum(const void* data, size_t n, uint64_t h);
// The player table's search over a file's bytes, which game data's
// recovery uses: compared with the byte-by-byte search.
int64_t LocateTable(const uint8_t* data, size_t size);
