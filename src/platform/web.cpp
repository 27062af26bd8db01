// The operating system layer in the browser: emscripten's in-memory file
// system. It has no anonymous files, no flock and no hard links, so a new
// file is always a named temporary renamed into place, a rename that must
// not replace looks first (one program, one thread: nothing comes between),
// and the lock is the page's own (one editor per page). Its syncs do
// nothing and cost nothing. After each change to a file the page is told,
// so it can keep the files and offer the new ones as downloads.
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

#include "platform/platform.h"
#include "platform/unix_files.h"

// The page's hook: files changed (it looks at them once the program waits).
EM_JS(void, ovs_files_changed, (), {
  if (Module.onFilesChanged) Module.onFilesChanged();
});

namespace plat {

namespace {

using unix_files::FromStat;
using unix_files::OpenFlags;

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// A name beside the target that nothing uses yet.
std::string FreshName(const std::string& target) {
  static std::mt19937 gen{std::random_device{}()};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (;;) {
    std::string name = target + ".";
    for (int i = 0; i < 6; ++i) name += letters[gen() % (sizeof letters - 1)];
    if (!Exists(name)) return name;
  }
}

}  // namespace

Kind KindOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
  if (S_ISREG(st.st_mode)) return Kind::Regular;
  if (S_ISDIR(st.st_mode)) return Kind::Directory;
  return Kind::Other;
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<FileId> IdOfPath(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return FromStat(st);
}

std::optional<FileId> IdOfFile(std::FILE* f) {
  struct stat st {};
  if (!f || fstat(fileno(f), &st) != 0) return std::nullopt;
  return FromStat(st);
}

std::string ResolveLinks(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out(real);
  std::free(real);
  return out;
}

int PermissionBits(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The page puts the game in the current directory; there is no other place.
const std::vector<std::string>& GameDirs() {
  static const std::vector<std::string> dirs = {""};
  return dirs;
}

File OpenRegular(const std::string& path, const char* mode) {
  int flags = OpenFlags(mode);
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  if (Kind k = KindOf(path); k != Kind::Regular && k != Kind::Missing) {
    errno = k == Kind::Directory ? EISDIR : EINVAL;
    return nullptr;
  }
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, mode);
  if (!f) {
    close(fd);
    return nullptr;
  }
  return File(f);
}

// One program runs in a page and nothing else reaches its files.
LockResult LockForProcess(const std::string& path, long& holder) {
  holder = 0;
  return KindOf(path) == Kind::Regular ? LockResult::Locked : LockResult::Failed;
}

// --- AtomicFile --------------------------------------------------------------

struct AtomicFile::Impl {
  std::string target;
  std::string temp;
  File stream;
  bool committed = false;
};

AtomicFile::AtomicFile(const std::string& target, int mode) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.target = target;
  mode_t perms = 0644;
  struct stat st {};
  if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) perms = st.st_mode & 07777;
  if (mode >= 0) perms = mode_t(mode) & 07777;
  m.temp = FreshName(target);
  int fd = open(m.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, perms);
  if (fd < 0) {
    m.temp.clear();
    return;
  }
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    close(fd);
    unlink(m.temp.c_str());
    m.temp.clear();
    return;
  }
  m.stream.reset(f);
}

AtomicFile::~AtomicFile() {
  if (!impl_) return;
  impl_->stream.reset();
  if (!impl_->committed && !impl_->temp.empty() && !IsKilled()) unlink(impl_->temp.c_str());
}

bool AtomicFile::is_open() const { return impl_->stream != nullptr; }

std::FILE* AtomicFile::stream() { return impl_->stream.get(); }

bool AtomicFile::Commit(bool replace) {
  Impl& m = *impl_;
  if (!m.stream || m.committed) return false;
  if (!StepAllowed(Step::Write) || std::fflush(m.stream.get()) != 0 || std::ferror(m.stream.get()) ||
      !StepAllowed(Step::Sync) || !StepAllowed(Step::Link)) {
    return false;
  }
  if (!replace && Exists(m.target)) {
    errno = EEXIST;
    return false;
  }
  if (std::rename(m.temp.c_str(), m.target.c_str()) != 0) return false;
  m.committed = true;
  m.temp.clear();
  std::FILE* f = m.stream.release();
  const bool closed = std::fclose(f) == 0;
  ovs_files_changed();
  return closed;
}

// Named temporaries are the only kind here.
void UseNamedTemporaries(bool) {}

// --- RawFile -------------------------------------------------------------------

RawFile::~RawFile() {
  if (h_ != kNone) close(int(h_));
}

RawFile::RawFile(RawFile&& o) noexcept : h_(std::exchange(o.h_, kNone)) {}

RawFile& RawFile::operator=(RawFile&& o) noexcept {
  if (this != &o) {
    if (h_ != kNone) close(int(h_));
    h_ = std::exchange(o.h_, kNone);
  }
  return *this;
}

RawFile RawFile::Open(const std::string& path, bool write) {
  RawFile f;
  if (KindOf(path) != Kind::Regular) {
    errno = KindOf(path) == Kind::Directory ? EISDIR : KindOf(path) == Kind::Missing ? ENOENT : EINVAL;
    return f;
  }
  int fd = open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd >= 0) f.h_ = fd;
  return f;
}

RawFile RawFile::CreateNew(const std::string& path) {
  RawFile f;
  if (!StepAllowed(Step::Link)) return f;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) f.h_ = fd;
  return f;
}

std::optional<FileId> RawFile::Id() const {
  struct stat st {};
  if (h_ == kNone || fstat(int(h_), &st) != 0) return std::nullopt;
  return FromStat(st);
}

int64_t RawFile::ReadAt(int64_t at, void* buf, size_t n) const {
  if (h_ == kNone || at < 0) return -1;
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
    ssize_t r = pwrite(int(h_), static_cast<const char*>(buf) + done, n - done, off_t(at + int64_t(done)));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += size_t(r);
  }
  return true;
}

bool RawFile::Sync() { return h_ != kNone && StepAllowed(Step::Sync); }

bool RawFile::Close() {
  if (h_ == kNone) return false;
  if (!StepAllowed(Step::Close)) {
    *this = RawFile();
    return false;
  }
  int fd = int(std::exchange(h_, kNone));
  const bool ok = close(fd) == 0;
  ovs_files_changed();
  return ok;
}

bool RemoveFile(const std::string& path) {
  if (!StepAllowed(Step::Remove)) return false;
  const bool ok = unlink(path.c_str()) == 0 || errno == ENOENT;
  ovs_files_changed();
  return ok;
}

bool SyncDirOf(const std::string&) { return StepAllowed(Step::Sync); }

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool UseMemoryFiles(bool) { return false; }

bool WriteWholeFile(const std::string& path, const void* data, size_t n) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = n == 0 || std::fwrite(data, 1, n, f) == n;
  ok = std::fclose(f) == 0 && ok;
  ovs_files_changed();
  return ok;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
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

void PlugStandardStreams() {}

}  // namespace plat
