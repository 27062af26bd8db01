// The calls that are the same on the system's own file system and on the
// browser's: both have POSIX calls. Fuzzing's files in memory take the
// place of the disk's here while they are on (only the system's own build
// turns them on).
#include "platform/unix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/memory_files.h"
#include "platform/system.h"

namespace plat {

namespace mem = memory_files;
using unix_files::FromStat;

namespace unix_files {

File StreamOfFd(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, mode);
  // A failed fdopen leaves the descriptor open and unowned, so it would leak without this close.
  if (!f) close(fd);
  return File(f);
}

mode_t PermissionsFor(const std::string& target, int mode, mode_t fallback) {
  mode_t perms = fallback;
  struct stat st {};
  // stat follows links, so a link to a file gives that file's bits. The mask drops the file type
  // but keeps setuid, setgid and sticky: 0100644 becomes 0644. A missing or non-regular target
  // leaves the fallback.
  if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) perms = st.st_mode & 07777;
  // Tested last so that a given mode wins over the target's; a negative one means none was given.
  if (mode >= 0) perms = mode_t(mode) & 07777;
  return perms;
}

}  // namespace unix_files

Kind KindOf(const std::string& path) {
  if (mem::On()) return mem::KindOf(path);
  struct stat st {};
  // ENOTDIR means a parent in the path is no directory, so nothing can exist there. Failures such
  // as EACCES say nothing about absence and must not pass for Missing. A dangling link does count
  // as Missing.
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? Kind::Missing : Kind::Other;
  if (S_ISREG(st.st_mode)) return Kind::Regular;
  if (S_ISDIR(st.st_mode)) return Kind::Directory;
  return Kind::Other;
}

bool IsLink(const std::string& path) {
  if (mem::On()) return false;
  struct stat st {};
  // lstat examines the link itself, so a dangling one is still found.
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<FileId> IdOfPath(const std::string& path) {
  if (mem::On()) return mem::IdOfPath(path);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return FromStat(st);
}

std::optional<FileId> IdOfFile(std::FILE* f) {
  if (mem::On()) {
    // A stream without an id in the memory files falls through to fstat.
    if (std::optional<FileId> id = mem::IdOfStream(f)) return id;
  }
  struct stat st {};
  if (!f || fstat(fileno(f), &st) != 0) return std::nullopt;
  return FromStat(st);
}

std::string ResolveLinks(const std::string& path) {
  if (mem::On()) return path;
  // Given a null buffer, realpath allocates the result, which is why it is freed below.
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out(real);
  std::free(real);
  return out;
}

int PermissionBits(const std::string& path) {
  if (mem::On()) return mem::PermissionBits(path);
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

int WriteRefusal(const std::string& path) {
  if (mem::On()) return 0;
  // access judges by the real user id, not the effective one.
  return access(path.c_str(), W_OK) == 0 ? 0 : errno;
}

std::string DirOf(const std::string& path) {
  // "a/b" gives "a", "b" gives "." and "/b" gives "/", which the plain cut would leave empty.
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// --- RawFile's calls -----------------------------------------------------------

namespace sys {

intptr_t CreateRaw(const std::string& path) {
  if (mem::On()) return mem::Create(path);
  // With O_EXCL a taken name fails with EEXIST, even when it is a dangling link.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
}

int64_t ReadOnce(intptr_t h, int64_t at, void* buf, size_t n) {
  // The handle itself picks the side here, not mem::On().
  if (mem::IsHandle(h)) return mem::ReadAt(h, at, buf, n);
  // pread leaves the descriptor's position alone; it may return fewer bytes than asked, and 0 at
  // the end of the file.
  ssize_t r = pread(int(h), buf, n, off_t(at));
  if (r < 0) return errno == EINTR ? kIoInterrupted : kIoFailed;
  return int64_t(r);
}

int64_t WriteOnce(intptr_t h, int64_t at, const void* buf, size_t n) {
  if (mem::IsHandle(h)) return mem::WriteAt(h, at, buf, n);
  ssize_t r = pwrite(int(h), buf, n, off_t(at));
  // An interrupted call wrote nothing, so it is kept apart from a real failure.
  if (r < 0) return errno == EINTR ? kIoInterrupted : kIoFailed;
  return int64_t(r);
}

bool CloseRaw(intptr_t h) {
  if (mem::IsHandle(h)) {
    mem::Close(h);
    return true;
  }
  return close(int(h)) == 0;
}

std::optional<FileId> IdOfRaw(intptr_t h) {
  if (mem::IsHandle(h)) return mem::IdOf(h);
  struct stat st {};
  if (fstat(int(h), &st) != 0) return std::nullopt;
  return FromStat(st);
}

bool RemovePath(const std::string& path) {
  if (mem::On()) {
    mem::Remove(path);
    return true;
  }
  // A name already gone counts as removed.
  return unlink(path.c_str()) == 0 || errno == ENOENT;
}

}  // namespace sys

// --- whole files and directories ---------------------------------------------

bool WriteWholeFile(const std::string& path, const void* data, size_t n) {
  if (mem::On()) {
    mem::Write(path, data, n);
    return true;
  }
  return shared::WriteAll(File(std::fopen(path.c_str(), "wb")), data, n);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  if (mem::On()) return mem::Read(path);
  return shared::ReadAll(File(std::fopen(path.c_str(), "rb")));
}

std::vector<std::string> ListDir(const std::string& dir) {
  if (mem::On()) return mem::List(dir);
  return shared::Names(dir, [](const std::filesystem::path& name) { return name.string(); });
}

// --- small helpers -----------------------------------------------------------

std::tm LocalTime(std::time_t t) {
  std::tm out{};
  // localtime_r fills the caller's struct instead of the static one localtime shares.
  localtime_r(&t, &out);
  return out;
}

long ProcessId() { return long(getpid()); }

// POSIX streams do not translate line ends, so there is no mode to switch.
void BinaryStdio() {}

}  // namespace plat
