// The little the file code needs from the operating system. One
// implementation per system (posix.cpp, windows.cpp, the browser's web.cpp),
// chosen by CMake, over what every system does alike (common.cpp); the rest
// of the program has no system-specific code for files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// An open C stream that closes itself.
struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// What tells one file from another and one state of it from the next: the
// device and inode (volume serial and file index on Windows), size and
// modification time (0 when a handle does not tell it).
struct FileId {
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  int64_t mtime_ns = 0;
  uint64_t links = 1;  // names of the file (hard links); 1 where not told
  bool SameFile(const FileId& o) const { return device == o.device && inode == o.inode; }
  // The same file, or one that cannot be told from it when the system does
  // not tell a volume (device 0): enough to refuse, never to trust.
  bool MaybeSameFile(const FileId& o) const {
    return inode == o.inode && (device == o.device || device == 0 || o.device == 0);
  }
  bool operator==(const FileId&) const = default;
};

// What a path names, after following links.
enum class Kind { Missing, Regular, Directory, Other };
Kind KindOf(const std::string& path);
// True when the path itself is a symbolic link (or a reparse point).
bool IsLink(const std::string& path);
std::optional<FileId> IdOfPath(const std::string& path);
std::optional<FileId> IdOfFile(std::FILE* f);
// The path with every link resolved; the path unchanged when that fails.
std::string ResolveLinks(const std::string& path);

// The permission bits of an existing file, for a copy of it; -1 when
// unknown or when the system has no such bits.
int PermissionBits(const std::string& path);

// 0 when this process may write the file or create files in the
// directory at `path`, else the system's reason (an errno value). Where the
// system cannot tell before trying, 0.
int WriteRefusal(const std::string& path);

// Where the game looks for its file, in order, each ending in a separator;
// "" is the current directory. DOS's five places on Windows (the last two on
// the current drive), their counterparts elsewhere.
const std::vector<std::string>& GameDirs();

// Opens `path` in the fopen `mode` only when it is a regular file: a FIFO or
// a device is refused at once, without waiting for a writer or a reader.
// Null otherwise.
File OpenRegular(const std::string& path, const char* mode);

// Opens an input that is read whole (an import's sheet) for reading: a
// regular file or a device at once; a FIFO only once a program writes into
// it, waiting a few seconds at most (null, errno ETIMEDOUT, when none does),
// so that an input nobody writes never holds the program.
File OpenInput(const std::string& path);

// Lock of the game file for the rest of the process; it goes with the
// process, so a killed editor leaves no stale lock.
enum class LockResult { Locked, Busy, Failed };
// On Busy, `holder` is the process id of the holder when it can be known,
// else 0.
LockResult LockForProcess(const std::string& path, long& holder);
// Whether this process holds the file's lock; and the end of that lock, for
// a run that only needed it a moment (to undo a change cut short) and must
// not keep writers out.
bool HoldsProcessLock(const std::string& path);
void ReleaseProcessLock(const std::string& path);

// A new file written beside `target` and put in its place only when whole:
// a killed process leaves no partial file under the target's name and, where
// the system allows, no temporary file at all.
class AtomicFile {
 public:
  // Permissions: `mode` (permission bits) when given, else the existing
  // target's, else those of a new file. Systems without such bits ignore it.
  explicit AtomicFile(const std::string& target, int mode = -1);
  ~AtomicFile();  // discards the new file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool is_open() const;
  std::FILE* stream();
  // Flushes the data to disk and puts the file in place. With replace false
  // an existing target is never overwritten (and the commit fails). False on
  // any failure; the target is then as it was.
  bool Commit(bool replace = true);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Tests: behave as on a file system that refuses anonymous files, so the
// named-temporary way is used.
void UseNamedTemporaries(bool on);

// --- changing files ------------------------------------------------------------
// Every call that changes what a file holds or what a directory names (a
// write, a sync, a link or rename, a removal, a close after writing) goes
// through one door, so tests can make the Nth of them fail, or end the run
// right there as a kill would.
enum class Step { Write, Sync, Link, Remove, Close };
enum class StepFault { None, Fail, Kill };
// Tests: called before each such call. Empty: none. Setting a hook (or
// none) also ends a killed state.
using StepHook = std::function<StepFault(Step)>;
void SetStepHook(StepHook hook);
// What a step the hook kills throws. From then on every step fails and does
// nothing, as after the end of the process; files are still closed.
struct Killed {};
// True after a kill, until the next SetStepHook.
bool IsKilled();
// Whether the step may go ahead: false (errno set) for a failed step or
// after a kill; throws Killed for the step the hook kills. The platform
// layer's own calls pass through it; so does a write through a C stream.
bool StepAllowed(Step step);

// Fuzzing: as on a disk that never loses what was written, the syncs are
// not made (each still counts as a step).
void SkipSyncs(bool on);
bool SyncsSkipped();

// Fuzzing: every file the program opens, makes, lists or removes is held in
// memory from now on, none on the disk (directories are still the disk's);
// each call starts again with no files. Relative paths are taken from the
// current directory of the call. False where the system has no such
// files, and after UseMemoryFiles(false).
bool UseMemoryFiles(bool on);
// A whole file written or read, on the disk or in memory.
bool WriteWholeFile(const std::string& path, const void* data, size_t n);
std::vector<uint8_t> ReadWholeFile(const std::string& path);
// The names in a directory, in no particular order; empty when it cannot
// be read.
std::vector<std::string> ListDir(const std::string& dir);

// The entry of `dir` named `name` without regard to case: the exact name
// when it is there, else the first match in sorted order; directories
// count only `with_dirs`. Empty when there is none.
std::string EntryIgnoringCase(const std::string& dir, const std::string& name, bool with_dirs);
// File names compared as the game's own system does: letters without regard
// to case (ASCII only), every other byte as it is.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

// A file read and written at 64-bit offsets, without a stream's buffer, so
// each write reaches the system when it is made. Only regular files open.
class RawFile {
 public:
  RawFile() = default;
  ~RawFile();  // closes without a step: closing adds nothing to the file
  RawFile(RawFile&& o) noexcept;
  RawFile& operator=(RawFile&& o) noexcept;
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  // An existing regular file, for reading or for reading and writing.
  static RawFile Open(const std::string& path, bool write);
  // A new file that must not exist yet, for writing.
  static RawFile CreateNew(const std::string& path);

  bool is_open() const { return h_ != kNone; }
  std::optional<FileId> Id() const;
  // Reads up to n bytes at `at`; the count read, -1 on failure.
  int64_t ReadAt(int64_t at, void* buf, size_t n) const;
  // Writes all n bytes at `at`; false on failure (part may be written).
  bool WriteAt(int64_t at, const void* buf, size_t n);
  // The file's data on the disk.
  bool Sync();
  // Closes, telling whether the close went well.
  bool Close();
  // Waits for the lock that a change of the file's bytes takes (exclusive)
  // and a reader of them (shared), so that no reader sees a change half
  // made. Held until the file is closed. Not the process's lock of the
  // game: a reader waits for one change only, never for an editor's run.
  bool HoldForChange(bool exclusive) const;

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t h_ = kNone;  // descriptor, or HANDLE on Windows
};

// Removes a file (one step); true when it is gone.
bool RemoveFile(const std::string& path);
// Gives the file at `from` the name `to` in the same folder, never in place
// of a file already there (one step); the folder's names are not synced.
bool RenameNew(const std::string& from, const std::string& to);
// Makes the names of the directory holding `path` last a power cut, where
// the system allows (one step); true where it cannot be done.
bool SyncDirOf(const std::string& path);
// The folder for the journals of game files with more than one name (hard
// links), which no folder of theirs would show to every name: the user's
// own state folder; empty where there is none (no hard links there).
std::string JournalDir();

// The directory that holds `path` ("." for a bare name).
std::string DirOf(const std::string& path);

// The search for the needle's first occurrence; null when absent.
const void* FindBytes(const void* hay, size_t n, const void* needle, size_t m);
// Broken-down local time.
// The UTF-8 text in Unicode's composed form (NFC), or nothing where it is
// not UTF-8. utf8proc composes it (utf8proc_nfc.cpp); the browser has it
// already (web.cpp), so the page carries none of utf8proc's tables.
std::optional<std::string> ComposedUtf8(std::string_view text);
std::tm LocalTime(std::time_t t);
long ProcessId();
// Standard input, output and error pass bytes unchanged: Windows' text
// mode would turn a CSV's "\r\n" into "\r\r\n" and end input at a
// Ctrl+Z byte. Elsewhere they already do.
void BinaryStdio();
// A standard stream that was closed when the program started is opened on
// the null device, for reading only: the first file the program opens
// would otherwise take its number, and what is printed would land in that
// file (the game file, say). Writes to such a stream fail, as they should.
void PlugStandardStreams();

}  // namespace plat
