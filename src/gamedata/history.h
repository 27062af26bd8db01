// The history of the changes made to the game file: every change that
// reaches it is recorded beside it as part of the same transaction (what
// made it, when, and the old and new bytes of every range), so that any of
// them can be taken back later, also after the editor was closed. Taking
// back and putting back are themselves recorded changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How many records the history keeps, and how many bytes: past either, the
// oldest are dropped down to kHistoryKeep records.
constexpr size_t kHistoryMostRecords = 1000;
constexpr size_t kHistoryKeep = 900;
constexpr int64_t kHistoryMostBytes = int64_t(16) << 20;

enum class HistoryKind : uint8_t { Change = 0, Undo = 1, Redo = 2 };

// Bytes of the titles or of the player table, at an offset from the table
// (the titles lie before it, at negative offsets).
struct HistoryPart {
  int64_t at = 0;
  std::vector<uint8_t> before, after;
};

struct HistoryRecord {
  uint64_t seq = 0;       // 1, 2, ... in the order they were made
  int64_t time = 0;       // seconds since 1970
  HistoryKind kind = HistoryKind::Change;
  uint64_t target = 0;    // an undo's or redo's change
  std::string what;       // "player editor", "import all.csv"
  std::vector<HistoryPart> parts;
};

struct History {
  std::string name;                  // the history file's name, "ovalstr.hst"
  std::vector<HistoryRecord> records;  // oldest first, the readable ones
  uint64_t dropped = 0;              // dropped by the bound so far
  std::vector<std::string> problems;  // one line each, about records skipped
  std::string unusable;              // why none of it can be used; empty if it can
  // The changes that can be taken back (the last one last) and those that
  // can be put back again (the next one last).
  std::vector<uint64_t> done, undone;
  const HistoryRecord* Find(uint64_t seq) const;
};

// The history file of the game file at `real_path` (links resolved): beside
// it, named like the journal, with the extension "hst".
std::string HistoryPath(const std::string& real_path);
// The history of the game file found, read whole (at most its bound).
History ReadHistory();

// What the changes made while it lives are recorded as.
class RecordAs {
 public:
  explicit RecordAs(std::string what, HistoryKind kind = HistoryKind::Change, uint64_t target = 0);
  ~RecordAs();
  RecordAs(const RecordAs&) = delete;
  RecordAs& operator=(const RecordAs&) = delete;

 private:
  std::string what_;
  HistoryKind kind_;
  uint64_t target_;
};

// Why a change of the history could not be made: where the game no
// longer holds the bytes it needs (another program changed them), the
// offset from the table and the bytes expected and found there.
struct HistoryRefusal {
  std::string line;  // empty when nothing was refused
  bool mismatch = false;
  int64_t at = 0;
  std::vector<uint8_t> expected, found;
};
// Takes back the last `n` changes not yet taken back, newest first, each as
// one recorded change, or puts back the last `n` taken back. All are
// checked against the game before anything is written: on a refusal
// nothing is. Returns the records acted on (oldest of them last for undo).
std::vector<HistoryRecord> UndoChanges(int n, HistoryRefusal& refusal);
std::vector<HistoryRecord> RedoChanges(int n, HistoryRefusal& refusal);
// Takes the game back to the state before change `seq` (one of `done`) by
// taking back every change after it and it.
std::vector<HistoryRecord> UndoTo(uint64_t seq, HistoryRefusal& refusal);

// "team 3 slot 5", or "the team names and abbreviations", for an offset
// from the table.
std::string WhereInGame(int64_t at);
// "2027-01-02 18:05" in local time.
std::string HistoryTime(int64_t time);
