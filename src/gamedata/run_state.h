// Inside game data access only: all that game data keeps from one call to
// the next, in one object.
//
// Why anything is kept. The player table is searched for once, as the
// search reads the whole file. The game file it was found in, and the one
// locked against a second ovsedit, are the only ones later calls open, so a
// write never lands in another copy on the search path. The owned bytes as
// last read or written are the baseline that tells another program's change
// from the editor's own, and what TitlesWouldHideTable packs new titles
// over. A game file's safety copy is checked once, before its first write.
// The history's identity of the game, and where its file ends, are learnt
// by the first append, so a change does not read the whole history again.
// The generator's state makes a run's draws repeat exactly.
//
// Its life: one for the process, made at its first use. UseGamePath (the
// command line's diff and restore, between the two files they read; the
// tests, between game files) starts `game` afresh, as a new run would
// start; the rest belongs to the process and stays: the game file or
// folder named, where notices go, the labels of the changes being made, and
// the generator (the lock itself stays with the process too).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "gamedata/gamefile.h"
#include "gamedata/history.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "platform/platform.h"

// The bytes this editor owns in the game file: the titles (with the file's
// bytes on either side) and the player table.
struct OwnedSnapshot {
  std::array<uint8_t, kTitlesMargin> before{};  // the file's bytes around the titles
  std::array<uint8_t, kTitlesSize> titles{};
  std::array<uint8_t, kTitlesMargin> after{};
  std::array<uint8_t, kTableBytes> table{};
  size_t table_read = 0;  // less than the table when the file was cut short
  bool operator==(const OwnedSnapshot&) const = default;
};

// Which game a history belongs to: the game's bytes outside the owned
// ones, which no change of the editor's touches, the same in every state of
// the same game.
struct HistoryIdentity {
  int64_t size = 0, base = 0;
  uint64_t sum = 0;
  bool operator==(const HistoryIdentity&) const = default;
};

// What the appends know of the history file: valid while the file is as
// the last append left it.
struct KnownHistory {
  std::string path;
  plat::FileId file;
  HistoryIdentity id;
  uint64_t next_seq = 1;
  size_t count = 0;
  int64_t end = 0;
};

// A change being made, as its history record names it (RecordAs).
struct ChangeLabel {
  std::string what;
  HistoryKind kind;
  uint64_t target;
};

// What belongs to the game file now worked on.
struct GameFileState {
  int64_t base = 0;  // the player table's offset; 0 before it is found
  // The game file the table was found in, and its identity from the file
  // the search read.
  std::string located;
  std::optional<plat::FileId> located_id;
  // The game file locked against a second ovsedit, and its identity: the
  // search reads that file alone.
  std::string locked;
  std::optional<plat::FileId> locked_id;
  // The game file (links followed) whose journal has been looked at under
  // its lock: no other run can start a change of it from then on, so what
  // is left of a journal is one whose old bytes are back.
  std::string settled;
  // The owned bytes as last read or written; none before the first read
  // and after a write whose outcome is not known.
  std::optional<OwnedSnapshot> owned;
  // Game files (links followed) seen to have their safety copy.
  std::set<std::string> copied;
  // The identity of the game at `identity_path` (empty: none yet).
  std::string identity_path;
  HistoryIdentity identity;
  std::optional<KnownHistory> known;
};

struct GameDataState {
  // The game file or folder named for this run (--game); empty for the
  // search path.
  std::string chosen;
  // Where the lines about undone changes go (SetNotice).
  std::function<void(const std::string&)> notice;
  // The labels of the changes now being made, innermost last.
  std::vector<ChangeLabel> labels;
  // Benchmarks: changes made without their history record.
  bool no_history = false;
  uint32_t random = 1;  // the generator's state
  GameFileState game;
};

GameDataState& State();
inline GameFileState& Game() { return State().game; }
