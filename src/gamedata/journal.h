// Inside game data access only: every change to the game file is made whole
// or not at all through a rollback journal beside it, and a journal left by
// a run that ended in the middle puts the old bytes back at the next start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// Bytes of the game file at an offset.
struct Range {
  int64_t at = 0;
  std::vector<uint8_t> bytes;
};

// A stretch of the game file: `n` bytes at `at`.
struct Span {
  int64_t at = 0, n = 0;
};

// The journal of the game file at `real_path` (links already resolved):
// beside it, its name's stem as it is and the extension "jnl" in the case
// of the game's extension (ovalstr.exe: ovalstr.jnl; OVALSTR.EXE:
// OVALSTR.JNL).
std::string JournalPath(const std::string& real_path);
// The name beside a game file with the extension `ext` (lower case) in the
// letter case of the game's own extension.
std::string SiblingName(const std::string& game_name, const std::string& ext);

// A 64-bit checksum (xxHash's XXH3), continued from `h`: the same bytes
// in the same pieces give the same sum (empty pieces change nothing).
uint64_t Checksum(const void* data, size_t n, uint64_t h = 0);

enum class Outcome {
  Done,           // the new bytes are in the file, the journal is gone
  NotStarted,     // the journal could not be written: the game was not touched
  PutBack,        // writing failed; the old bytes are back, the journal gone
  LeftToRecover,  // writing failed and the old bytes could not be put back:
                  // the journal stays and the next start puts them back
  JournalStays,   // the new bytes are in, but the journal could not be
                  // removed: the next start puts the old bytes back
};

// Writes `changes` over `game` (of `size` bytes) as one transaction: the old
// bytes of every range into the journal, synced, then the new bytes, synced,
// then the journal removed. The `guard` spans (which may hold the ranges)
// must read as now at a recovery, or the journal is not for that file.
Outcome Transact(plat::RawFile& game, int64_t size, const std::string& journal,
                 const std::vector<Range>& changes, const std::vector<Span>& guard);
// The line that tells the user what state the file is in after a failed
// transaction.
std::string OutcomeLine(Outcome o, const std::string& journal_name);

enum class Recovery {
  None,        // no journal
  RolledBack,  // the old bytes are back, the journal removed
  Discarded,   // an incomplete journal: the game was never touched; removed
  Foreign,     // a journal that does not fit this game file: left alone
  Failed,      // the old bytes could not be put back: the journal stays
};
// Puts back the bytes of the journal of the game at `real_path`, if there
// is one. Run under the game's lock, before anything of it is read.
Recovery Recover(const std::string& real_path);
// One line for the user about a recovery other than None (to follow the
// game file's name).
std::string RecoveryLine(Recovery r, const std::string& journal_name);
