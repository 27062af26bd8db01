// The operating system layer on POSIX systems (Linux first: O_TMPFILE and
// /proc/locks are used where they exist, with plain POSIX fallbacks). What
// the browser's file system shares with it is in unix_files.cpp.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/memory_files.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "platform/unix_files.h"

namespace plat {

namespace {

namespace mem = memory_files;

// Permission bits a new file would get.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The process holding a flock on the file, from /proc/locks; 0 when it
// cannot be told. A stacked file system may report the device of the file
// below it, so a lone match of the inode number also counts.
long LockHolder(const struct stat& st) {
  std::ifstream in("/proc/locks");
  std::string line;
  long exact = 0, by_inode = 0;
  int inode_matches = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string id, kind, advisory, access, where;
    long pid = 0;
    if (!(words >> id >> kind)) continue;
    if (kind == "->") continue;  // a waiter, not a holder
    if (!(words >> advisory >> access >> pid >> where)) continue;
    if (kind != "FLOCK") continue;
    unsigned major_no = 0, minor_no = 0;
    unsigned long long ino = 0;
    if (std::sscanf(where.c_str(), "%x:%x:%llu", &major_no, &minor_no, &ino) != 3) continue;
    if (ino != (unsigned long long)st.st_ino) continue;
    if (major_no == major(st.st_dev) && minor_no == minor(st.st_dev)) exact = pid;
    by_inode = pid;
    ++inode_matches;
  }
  if (exact > 0) return exact;
  return inode_matches == 1 && by_inode > 0 ? by_inode : 0;
}

bool named_only = false;  // tests: as on a file system without O_TMPFILE

// Opens `path` only when it is a regular file: O_NONBLOCK keeps the open
// of a FIFO from waiting for its other end; once the file is known to be
// regular the flag is cleared again. -1 (errno set) otherwise.
int OpenRegularFd(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  int fl = -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (fl = fcntl(fd, F_GETFL)) < 0 ||
      fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

// Gives the anonymous file of `fd` the name `name`; false when the name is
// taken or the system cannot link it.
bool LinkAnonymous(int fd, const std::string& name) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  return linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Renames without ever replacing an existing file.
bool RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  // FAT, exFAT and some shares have neither: the name is looked at, then
  // taken by a plain rename. Those who take it hold the game's change lock,
  // so nothing of ours can come between.
  if (errno != EPERM && errno != ENOTSUP && errno != ENOSYS) return false;
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  if (errno != ENOENT) return false;
  return rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

// c:\games\cricket\ and c:\cricket\; the DOS forms without a drive letter
// name the same two places here.
const std::vector<std::string>& GameDirs() {
  static const std::vector<std::string> dirs = {"", "/games/cricket/", "/cricket/"};
  return dirs;
}

File OpenRegular(const std::string& path, const char* mode) {
  if (mem::On()) return mem::OpenStream(path, mode);
  int flags = unix_files::OpenFlags(mode);
  if (flags < 0) return nullptr;
  return unix_files::StreamOfFd(OpenRegularFd(path, flags), mode);
}

// How long an input FIFO may wait for its writer's first bytes.
constexpr int kFifoWaitMs = 3000;

File OpenInput(const std::string& path) {
  if (mem::On()) return mem::OpenStream(path, "rb");
  // Without O_NONBLOCK the open itself would wait for a writer for ever.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
    struct pollfd p {fd, POLLIN, 0};
    int ready = 0;
    while ((ready = poll(&p, 1, kFifoWaitMs)) < 0 && errno == EINTR) {
    }
    if (ready <= 0) {
      close(fd);
      errno = ready == 0 ? ETIMEDOUT : errno;
      return nullptr;
    }
  }
  int fl = fcntl(fd, F_GETFL);
  if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  return unix_files::StreamOfFd(fd, "rb");
}

LockResult LockForProcess(const std::string& path, long& holder) {
  holder = 0;
  if (mem::On()) return mem::Exists(path) ? LockResult::Locked : LockResult::Failed;
  int fd = open(ResolveLinks(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return LockResult::Failed;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return LockResult::Failed;
  }
  const FileId id = unix_files::FromStat(st);
  if (shared::HoldsLock(id)) {
    close(fd);
    return LockResult::Locked;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    if (e == EWOULDBLOCK) holder = LockHolder(st);
    close(fd);
    return e == EWOULDBLOCK ? LockResult::Busy : LockResult::Failed;
  }
  shared::KeepLock(id, fd);
  return LockResult::Locked;
}

// --- AtomicFile --------------------------------------------------------------
// An anonymous file (O_TMPFILE) where the system has them, linked into
// place at the commit; else a named temporary beside the target.

AtomicFile::AtomicFile(const std::string& target, int mode) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.target = target;
  if (mem::On()) {
    m.stream.reset(open_memstream(&m.mem, &m.mem_size));
    return;
  }
  const mode_t perms = unix_files::PermissionsFor(target, mode, NewFileMode());
  const std::string dir = DirOf(target);
  int fd = -1;
  // Linking an anonymous file needs /proc (or a privilege), so without it
  // the named way is taken from the start.
  if (!named_only && access("/proc/self/fd", F_OK) == 0) fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::string pattern = target + ".XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return;
    m.temp = pattern;
  }
  if (fchmod(fd, perms) == 0) {
    m.stream = unix_files::StreamOfFd(fd, "wb");
  } else {
    close(fd);
  }
  if (!m.stream && !m.temp.empty()) {
    unlink(m.temp.c_str());
    m.temp.clear();
  }
}

void UseNamedTemporaries(bool on) { named_only = on; }

std::string JournalDir() {
  if (mem::On()) return {};
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && *state == '/') return std::string(state) + "/ovsedit";
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return {};
  return std::string(home) + "/.local/state/ovsedit";
}

namespace sys {

bool SyncStream(std::FILE* f) { return mem::On() || fsync(fileno(f)) == 0; }

bool PlaceAtomic(AtomicFile::Impl& m, bool replace) {
  if (!StepAllowed(Step::Link)) return false;
  if (mem::On()) {
    if (!replace && mem::Exists(m.target)) return false;
    const bool closed = m.Placed();  // the stream's last bytes reach its buffer
    mem::Replace(m.target, m.mem, m.mem_size);
    return closed;
  }
  const int fd = fileno(m.stream.get());
  bool ok = false;
  if (m.temp.empty()) {
    if (!replace) {
      ok = LinkAnonymous(fd, m.target);
    } else {
      // Linked under a fresh name first, then renamed over the target: a
      // rename is the only way to replace a name in one step.
      for (int tries = 0; tries < 20 && !ok; ++tries) {
        std::string name = shared::FreshName(m.target, true);
        if (!LinkAnonymous(fd, name)) {
          if (errno == EEXIST) continue;
          break;
        }
        ok = std::rename(name.c_str(), m.target.c_str()) == 0;
        if (!ok) unlink(name.c_str());
        break;
      }
    }
  } else {
    ok = replace ? std::rename(m.temp.c_str(), m.target.c_str()) == 0 : RenameNoReplace(m.temp, m.target);
  }
  if (!ok) return false;
  const bool closed = m.Placed();
  SyncDirOf(m.target);
  return closed;
}

intptr_t OpenRaw(const std::string& path, bool write) {
  if (mem::On()) return mem::Open(path);
  return OpenRegularFd(path, write ? O_RDWR : O_RDONLY);
}

bool MoveNew(const std::string& from, const std::string& to) {
  if (!mem::On()) return RenameNoReplace(from, to);
  if (mem::Exists(to)) {
    errno = EEXIST;
    return false;
  }
  const std::vector<uint8_t> bytes = mem::Read(from);
  mem::Replace(to, bytes.data(), bytes.size());
  mem::Remove(from);
  return true;
}

bool SyncRaw(intptr_t h) { return mem::IsHandle(h) || mem::On() || fsync(int(h)) == 0; }

void CloseLockHandle(intptr_t h) { close(int(h)); }

// An open file description's own lock on one byte far past any end of
// file: apart from the editor's flock, so a reader waits for a change but
// not for an editor that merely has the file open, and apart from any
// other descriptor of this process.
bool LockChange(intptr_t h, bool exclusive) {
  if (mem::IsHandle(h) || mem::On()) return true;
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(1) << 62;
  fl.l_len = 1;
  while (fcntl(int(h), F_OFD_SETLKW, &fl) != 0)
    if (errno != EINTR) return false;
  return true;
}

// A new or removed name lasts a crash only once the directory is written
// too.
bool SyncDir(const std::string& path) {
  if (mem::On()) return true;
  int fd = open(DirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // a directory that cannot be opened cannot be synced either
  // Some file systems cannot sync a directory; their names last anyway.
  bool ok = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  close(fd);
  return ok;
}

void FilesChanged() {}

}  // namespace sys

bool UseMemoryFiles(bool on) {
  mem::Use(on);
  return true;
}

void PlugStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int n = open("/dev/null", O_RDONLY);  // the lowest free number: fd itself
    if (n >= 0 && n != fd) {
      dup2(n, fd);
      close(n);
    }
  }
}

}  // namespace plat
