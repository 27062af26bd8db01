// Inside game data access only: every change to the game file is made whole
// or not at all through a rollback journal, and a journal left by a run that
// ended in the middle puts the old bytes back at the next start. A journal
// names the one file it was written for and is applied to that file alone;
// one of the editor before, which names none, only to the game executable
// it lies beside.
#pragma once

#include <cstdint>
#include <functional>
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

// The journal's name beside the game file at `real_path` (links already
// resolved): its name's stem as it is and the extension "jnl" in the case
// of the game's extension (ovalstr.exe: ovalstr.jnl; OVALSTR.EXE:
// OVALSTR.JNL).
std::string JournalPath(const std::string& real_path);
// The journal of the game file with identity `id` in the journals' own
// folder (plat::JournalDir), named by its device and inode; empty where
// there is no such folder.
std::string JournalByIdentity(const plat::FileId& id);
// Where a change of the game file writes its journal: beside it while the
// file has one name; by identity when it has more (hard links), since a
// name in another folder would never see one beside this one.
std::string JournalFor(const std::string& real_path, const plat::FileId& id);
// True when the journal beside the game would have the game's own name
// (a game file named *.jnl): such a game is refused.
bool JournalIsItself(const std::string& real_path);
// The name beside a game file with the extension `ext` (lower case) in the
// letter case of the game's own extension.
std::string SiblingName(const std::string& game_name, const std::string& ext);

// A 64-bit checksum (xxHash's XXH3), continued from `h`: the same bytes
// in the same pieces give the same sum (empty pieces change nothing).
// The journal's and the history's numbers, little-endian in `bytes` bytes.
void Put(std::vector<uint8_t>& out, uint64_t v, int bytes);
uint64_t Get(const uint8_t* p, int bytes);
// The last part of a path, after its folders, and what comes before it (the
// folders, ending in a separator; "" for a bare name). Split at either
// separator, byte by byte, so a name's bytes are never converted.
std::string FileName(const std::string& path);
std::string Folder(const std::string& path);

uint64_t Checksum(const void* data, size_t n, uint64_t h = 0);

enum class Outcome {
  Done,              // the new bytes are in the file, the journal is gone
  NotStarted,        // the journal could not be written: the game was not touched
  ChangedMeanwhile,  // the game changed while the journal was made: not touched
  PutBack,           // writing failed; the old bytes are back, the journal gone
  LeftToRecover,     // writing failed and the old bytes could not be put back:
                     // the journal stays and the next start puts them back
  JournalStays,      // the new bytes are in, but the journal could not be
                     // removed: the next start puts the old bytes back
  NotRecorded,       // the change's record could not be written to the
                     // history: the game was not touched
};

// The history's two steps in a change: `append`, between the check that
// the game is still as read and the game's write, records the change (its
// old and new ranges) and false stops it; `drop` takes that record out
// again once the old bytes are back.
struct RecordSteps {
  using Step = std::function<bool(const std::vector<Range>& old, const std::vector<Range>& fresh)>;
  Step append, drop;
};

// One change of the game file, all that the journal binds.
struct Transaction {
  plat::RawFile* game = nullptr;  // open for writing, its change lock held
  plat::FileId id;                // the game file's, as open
  int64_t base = 0;               // the player table's offset
  std::string journal;            // where the journal goes (JournalFor)
  std::vector<Range> changes;
  // Spans (which may hold the ranges) that must read as now at a recovery,
  // or the journal is not for that file.
  std::vector<Span> guard;
  // Asked once the journal is synced, right before the game is written:
  // false when the file is no longer as it was read. Nothing is written then.
  std::function<bool()> still_as_read;
  RecordSteps record;  // none: the change is not recorded
};

// Writes the change as one transaction, in these steps: the old bytes of
// every range, the file's identity and a digest of all its bytes outside
// the editor's into the journal, synced under a temporary name and then
// put under its own; the check that the game is still
// as read; the change's record in the history (t.record); the new bytes,
// synced; the journal removed. Every range and
// guard span must lie in the titles or the table (nothing is written
// otherwise).
Outcome Transact(const Transaction& t);
// The line that tells the user what state the file is in after a failed
// transaction (none for ChangedMeanwhile, whose line is the caller's).
std::string OutcomeLine(Outcome o, const std::string& journal_name);

enum class Recovery {
  None,          // no journal
  RolledBack,    // the old bytes are back (the journal removed unless `kept`)
  Discarded,     // an incomplete journal: the game was never touched
  OthersJournal, // beside it, but the journal of another file there: left alone
  Foreign,       // a journal of this file that does not fit it as it is now
  LaterVersion,  // a journal of a later version of the editor: left alone
  NotAFile,      // a directory, a FIFO, a device or a link to nothing
  NotAJournal,   // a file that does not begin with the journal's mark
  OutsideOwned,  // ranges outside the titles and the table: refused whole
  GameElsewhere, // the journal of a file that is not in its folder
  CannotRead,    // the journal or the game could not be read
  CannotWrite,   // the old bytes could not be put back: the journal stays
  HistoryStays,  // the old bytes are back, but the history still holds the
                 // change's record: the journal stays
};
struct RecoveryReport {
  Recovery r = Recovery::None;
  std::string journal;  // as shown: the name beside, or the whole path by identity
  std::string detail;   // the other file's name, what the entry is, or which file could not be read
  bool kept = false;    // undone or incomplete, but the journal could not be removed
};
// Puts back the bytes of the journal of the game at `real_path`, if there
// is one beside it or by its identity. Run under the game's lock, before
// anything of it is read.
RecoveryReport Recover(const std::string& real_path);
// Whether the run can go on reading the game after such a recovery.
bool RecoveryLetsRead(Recovery r);
// One line for the user about a recovery other than None (to follow the
// game file's name).
std::string RecoveryLine(const RecoveryReport& r);
// True when a journal of the game file `id` at `real_path` stands (beside
// it, other than another file's, or by identity). A reader holding the
// shared change lock that finds one has found a change cut short.
bool JournalPending(const std::string& real_path, const plat::FileId& id);
