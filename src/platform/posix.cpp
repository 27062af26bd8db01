// The operating system layer on POSIX systems (Linux first: O_TMPFILE and
// /proc/locks are used where they exist, with plain POSIX fallbacks).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <utility>

#include "platform/platform.h"
#include "platform/unix_files.h"

namespace plat {

namespace {

using unix_files::FromStat;
using unix_files::OpenFlags;

// Permission bits a new file would get.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Files locked by this process, kept open (and so locked) until it ends. A
// second lock of the same file through another descriptor would be refused
// by flock, so the file's identity says whether it is locked already.
std::map<std::pair<uint64_t, uint64_t>, int>& HeldLocks() {
  static std::map<std::pair<uint64_t, uint64_t>, int> held;
  return held;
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

bool in_memory = false;  // fuzzing: files in memory (UseMemoryFiles)

bool SyncFd(int fd) { return SyncsSkipped() || in_memory || fsync(fd) == 0; }

// A name beside the target that nothing uses yet: the target's name and six
// random letters.
std::string FreshName(const std::string& target) {
  static std::mt19937 gen{std::random_device{}()};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = target + ".";
  for (int i = 0; i < 6; ++i) name += letters[gen() % (sizeof letters - 1)];
  return name;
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
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

// --- files in memory ---------------------------------------------------------
// For fuzzing: a map from absolute paths to contents, with what the calls
// below need of an inode. Streams over them are the C library's memory
// streams.

struct MemFile {
  std::vector<uint8_t> data;
  uint64_t inode = 0;
};
using MemNode = std::shared_ptr<MemFile>;

uint64_t next_inode = 1;
constexpr intptr_t kMemHandles = intptr_t(1) << 40;  // far above any descriptor
intptr_t next_handle = kMemHandles;

std::map<std::string, MemNode>& MemFiles() {
  static std::map<std::string, MemNode> files;
  return files;
}
std::map<intptr_t, MemNode>& MemHandles() {
  static std::map<intptr_t, MemNode> handles;
  return handles;
}
// A stream's file, and the buffer the stream reads (the file may change).
struct MemStream {
  MemNode node;
  std::shared_ptr<std::vector<uint8_t>> buf;
};
std::map<std::FILE*, MemStream>& MemStreams() {
  static std::map<std::FILE*, MemStream> streams;
  return streams;
}

// The current directory when memory files began: relative paths are taken
// from there.
std::string mem_cwd;

std::string MemKey(const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(mem_cwd) / p;
  std::string key = p.lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

MemNode MemFind(const std::string& path) {
  auto it = MemFiles().find(MemKey(path));
  return it == MemFiles().end() ? nullptr : it->second;
}

MemNode MemMake(const std::string& path) {
  auto n = std::make_shared<MemFile>();
  n->inode = next_inode++;
  MemFiles()[MemKey(path)] = n;
  return n;
}

FileId MemId(const MemFile& n) {
  FileId id;
  id.device = ~uint64_t(0);
  id.inode = n.inode;
  id.size = int64_t(n.data.size());
  return id;
}

bool IsMemHandle(intptr_t h) { return h >= kMemHandles; }

}  // namespace

Kind KindOf(const std::string& path) {
  if (in_memory && MemFind(path)) return Kind::Regular;
  struct stat st {};
  if (in_memory) {
    // Only directories are the disk's.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? Kind::Directory : Kind::Missing;
  }
  if (stat(path.c_str(), &st) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
  }
  if (S_ISREG(st.st_mode)) return Kind::Regular;
  if (S_ISDIR(st.st_mode)) return Kind::Directory;
  return Kind::Other;
}

bool IsLink(const std::string& path) {
  if (in_memory) return false;
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<FileId> IdOfPath(const std::string& path) {
  if (in_memory) {
    MemNode n = MemFind(path);
    if (!n) return std::nullopt;
    return MemId(*n);
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return FromStat(st);
}

std::optional<FileId> IdOfFile(std::FILE* f) {
  if (auto it = MemStreams().find(f); in_memory && it != MemStreams().end()) return MemId(*it->second.node);
  struct stat st {};
  if (!f || fstat(fileno(f), &st) != 0) return std::nullopt;
  return FromStat(st);
}

std::string ResolveLinks(const std::string& path) {
  if (in_memory) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out(real);
  std::free(real);
  return out;
}

int PermissionBits(const std::string& path) {
  if (in_memory) return MemFind(path) ? 0644 : -1;
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// c:\games\cricket\ and c:\cricket\; the DOS forms without a drive letter
// name the same two places here.
const std::vector<std::string>& GameDirs() {
  static const std::vector<std::string> dirs = {"", "/games/cricket/", "/cricket/"};
  return dirs;
}

// O_NONBLOCK keeps the open of a FIFO from waiting for its other end; once
// the file is known to be regular the flag is cleared again.
File OpenRegular(const std::string& path, const char* mode) {
  if (in_memory) {
    MemNode n = MemFind(path);
    if (!n || mode[0] != 'r') {
      errno = n ? EINVAL : ENOENT;
      return nullptr;
    }
    // A memory stream cannot be empty: one byte more, not read.
    auto buf = std::make_shared<std::vector<uint8_t>>(n->data);
    buf->push_back(0);
    std::FILE* f = fmemopen(buf->data(), buf->size() - 1 ? buf->size() - 1 : 1, std::strchr(mode, '+') ? "r+" : "r");
    if (!f) return nullptr;
    if (n->data.empty()) std::fgetc(f);  // at the end at once
    MemStreams()[f] = {n, buf};
    return File(f);
  }
  int flags = OpenFlags(mode);
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    errno = e;
    return nullptr;
  }
  int fl = fcntl(fd, F_GETFL);
  if (fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* f = fdopen(fd, mode);
  if (!f) {
    close(fd);
    return nullptr;
  }
  return File(f);
}

LockResult LockForProcess(const std::string& path, long& holder) {
  holder = 0;
  if (in_memory) return MemFind(path) ? LockResult::Locked : LockResult::Failed;
  int fd = open(ResolveLinks(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return LockResult::Failed;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return LockResult::Failed;
  }
  auto key = std::make_pair(uint64_t(st.st_dev), uint64_t(st.st_ino));
  if (HeldLocks().count(key)) {
    close(fd);
    return LockResult::Locked;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int e = errno;
    if (e == EWOULDBLOCK) holder = LockHolder(st);
    close(fd);
    return e == EWOULDBLOCK ? LockResult::Busy : LockResult::Failed;
  }
  HeldLocks()[key] = fd;
  return LockResult::Locked;
}

// --- AtomicFile --------------------------------------------------------------

struct AtomicFile::Impl {
  std::string target;
  std::string temp;  // the named temporary, when the system has no anonymous files
  int fd = -1;
  File stream;
  bool committed = false;
  // In memory: the memory stream's buffer.
  char* mem = nullptr;
  size_t mem_size = 0;
};

AtomicFile::AtomicFile(const std::string& target, int mode) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.target = target;
  if (in_memory) {
    m.stream.reset(open_memstream(&m.mem, &m.mem_size));
    return;
  }
  mode_t perms = NewFileMode();
  struct stat st {};
  if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) perms = st.st_mode & 07777;
  if (mode >= 0) perms = mode_t(mode) & 07777;
  const std::string dir = DirOf(target);
  // Linking an anonymous file needs /proc (or a privilege), so without it
  // the named way is taken from the start.
  if (!named_only && access("/proc/self/fd", F_OK) == 0) m.fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (m.fd < 0) {
    std::string pattern = target + ".XXXXXX";
    m.fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (m.fd < 0) return;
    m.temp = pattern;
  }
  std::FILE* f = fchmod(m.fd, perms) == 0 ? fdopen(m.fd, "wb") : nullptr;
  if (!f) {
    close(m.fd);
    m.fd = -1;
    if (!m.temp.empty()) unlink(m.temp.c_str());
    m.temp.clear();
    return;
  }
  m.stream.reset(f);
}

AtomicFile::~AtomicFile() {
  if (!impl_) return;
  impl_->stream.reset();  // an anonymous file goes with its descriptor
  std::free(impl_->mem);
  // A killed process would leave its named temporary behind.
  if (!impl_->committed && !impl_->temp.empty() && !IsKilled()) unlink(impl_->temp.c_str());
}

bool AtomicFile::is_open() const { return impl_->stream != nullptr; }

std::FILE* AtomicFile::stream() { return impl_->stream.get(); }

bool AtomicFile::Commit(bool replace) {
  Impl& m = *impl_;
  if (!m.stream || m.committed) return false;
  if (!StepAllowed(Step::Write) || std::fflush(m.stream.get()) != 0 || std::ferror(m.stream.get()) ||
      !StepAllowed(Step::Sync) || !SyncFd(m.fd)) {
    return false;
  }
  if (!StepAllowed(Step::Link)) return false;
  if (in_memory) {
    if (!replace && MemFind(m.target)) return false;
    std::FILE* f = m.stream.release();
    const bool closed = std::fclose(f) == 0;
    MemMake(m.target)->data.assign(m.mem, m.mem + m.mem_size);
    m.committed = true;
    return closed;
  }
  bool ok = false;
  if (m.temp.empty()) {
    if (!replace) {
      ok = LinkAnonymous(m.fd, m.target);
    } else {
      // Linked under a fresh name first, then renamed over the target: a
      // rename is the only way to replace a name in one step.
      for (int tries = 0; tries < 20 && !ok; ++tries) {
        std::string name = FreshName(m.target);
        if (!LinkAnonymous(m.fd, name)) {
          if (errno == EEXIST) continue;
          break;
        }
        ok = std::rename(name.c_str(), m.target.c_str()) == 0;
        if (!ok) unlink(name.c_str());
        break;
      }
    }
  } else {
    ok = replace ? std::rename(m.temp.c_str(), m.target.c_str()) == 0
                 : RenameNoReplace(m.temp, m.target);
  }
  if (!ok) return false;
  m.committed = true;
  m.temp.clear();
  std::FILE* f = m.stream.release();
  const bool closed = std::fclose(f) == 0;
  SyncDirOf(m.target);
  return closed;
}

void UseNamedTemporaries(bool on) { named_only = on; }

// --- RawFile -------------------------------------------------------------------

RawFile::~RawFile() {
  if (IsMemHandle(h_)) MemHandles().erase(h_);
  else if (h_ != kNone) close(int(h_));
}

RawFile::RawFile(RawFile&& o) noexcept : h_(std::exchange(o.h_, kNone)) {}

RawFile& RawFile::operator=(RawFile&& o) noexcept {
  if (this != &o) {
    if (IsMemHandle(h_)) MemHandles().erase(h_);
    else if (h_ != kNone) close(int(h_));
    h_ = std::exchange(o.h_, kNone);
  }
  return *this;
}

RawFile RawFile::Open(const std::string& path, bool write) {
  RawFile f;
  if (in_memory) {
    if (MemNode n = MemFind(path)) MemHandles()[f.h_ = next_handle++] = n;
    else errno = ENOENT;
    (void)write;
    return f;
  }
  int fd = open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return f;
  f.h_ = fd;
  struct stat st {};
  int fl = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    f = RawFile();
    errno = e;
  }
  return f;
}

RawFile RawFile::CreateNew(const std::string& path) {
  RawFile f;
  if (!StepAllowed(Step::Link)) return f;
  if (in_memory) {
    if (MemFind(path)) errno = EEXIST;
    else MemHandles()[f.h_ = next_handle++] = MemMake(path);
    return f;
  }
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd >= 0) f.h_ = fd;
  return f;
}

std::optional<FileId> RawFile::Id() const {
  if (IsMemHandle(h_)) return MemId(*MemHandles().at(h_));
  struct stat st {};
  if (h_ == kNone || fstat(int(h_), &st) != 0) return std::nullopt;
  return FromStat(st);
}

int64_t RawFile::ReadAt(int64_t at, void* buf, size_t n) const {
  if (h_ == kNone || at < 0) return -1;
  if (IsMemHandle(h_)) {
    const std::vector<uint8_t>& d = MemHandles().at(h_)->data;
    size_t from = std::min(d.size(), size_t(at)), got = std::min(n, d.size() - from);
    std::memcpy(buf, d.data() + from, got);
    return int64_t(got);
  }
  size_t done = 0;
  while (done < n) {
    ssize_t r = pread(int(h_), static_cast<char*>(buf) + done, n - done, off_t(at + int64_t(done)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    done += size_t(r);
  }
  return int64_t(done);
}

bool RawFile::WriteAt(int64_t at, const void* buf, size_t n) {
  if (h_ == kNone || at < 0) return false;
  size_t done = 0;
  while (done < n) {
    if (!StepAllowed(Step::Write)) return false;
    if (IsMemHandle(h_)) {
      std::vector<uint8_t>& d = MemHandles().at(h_)->data;
      if (d.size() < size_t(at) + n) d.resize(size_t(at) + n);
      std::memcpy(d.data() + at, buf, n);
      return true;
    }
    ssize_t r = pwrite(int(h_), static_cast<const char*>(buf) + done, n - done, off_t(at + int64_t(done)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += size_t(r);
  }
  return true;
}

bool RawFile::Sync() {
  return h_ != kNone && StepAllowed(Step::Sync) && (IsMemHandle(h_) || SyncFd(int(h_)));
}

bool RawFile::Close() {
  if (h_ == kNone) return false;
  if (!StepAllowed(Step::Close)) {
    // The descriptor goes all the same; nothing is lost by that.
    *this = RawFile();
    return false;
  }
  if (IsMemHandle(h_)) {
    *this = RawFile();
    return true;
  }
  int fd = int(std::exchange(h_, kNone));
  return close(fd) == 0;
}

bool RemoveFile(const std::string& path) {
  if (!StepAllowed(Step::Remove)) return false;
  if (in_memory) return MemFiles().erase(MemKey(path)), true;
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

// A new or removed name lasts a crash only once the directory is written
// too.
bool SyncDirOf(const std::string& path) {
  if (!StepAllowed(Step::Sync)) return false;
  if (SyncsSkipped() || in_memory) return true;
  int fd = open(DirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;  // a directory that cannot be opened cannot be synced either
  // Some file systems cannot sync a directory; their names last anyway.
  bool ok = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
  close(fd);
  return ok;
}

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool UseMemoryFiles(bool on) {
  in_memory = on;
  char cwd[PATH_MAX];
  mem_cwd = on && getcwd(cwd, sizeof cwd) ? cwd : "/";
  MemFiles().clear();
  MemStreams().clear();
  return true;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t n) {
  const auto* b = static_cast<const uint8_t*>(data);
  if (in_memory) {
    MemNode node = MemFind(path);
    (node ? node : MemMake(path))->data.assign(b, b + n);
    return true;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = n == 0 || std::fwrite(b, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  if (in_memory) {
    MemNode n = MemFind(path);
    return n ? n->data : std::vector<uint8_t>();
  }
  std::vector<uint8_t> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[64 * 1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  if (in_memory) {
    const std::string key = MemKey(dir);
    for (const auto& [path, node] : MemFiles()) {
      std::filesystem::path p(path);
      if (p.parent_path().string() == key) names.push_back(p.filename().string());
    }
    return names;
  }
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  return names;
}

// --- small helpers -----------------------------------------------------------

const void* FindBytes(const void* hay, size_t n, const void* needle, size_t m) {
  return memmem(hay, n, needle, m);
}

std::tm LocalTime(std::time_t t) {
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

long ProcessId() { return long(getpid()); }

void BinaryStdio() {}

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
