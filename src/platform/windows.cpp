// The operating system layer on Windows. Paths are the program's narrow
// strings in the ANSI code page, as the C library's fopen takes them; they
// are widened here for the wide Win32 calls. What every system does alike
// around these calls is in common.cpp.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/platform.h"
#include "platform/system.h"

namespace plat {

namespace {

// Closes a Win32 handle when it goes.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  explicit Handle(HANDLE v) : h(v) {}
  ~Handle() {
    if (ok()) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool ok() const { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  HANDLE release() { return std::exchange(h, INVALID_HANDLE_VALUE); }
};

std::wstring Wide(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& s) {
  if (s.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Other programs may read, write, rename or delete the file while it is
// open, as on POSIX; the game file's own lock is a separate matter.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle on a file (not a directory), as the program's other calls open
// one.
HANDLE OpenFileHandle(const std::string& path, DWORD access, DWORD disposition,
                      DWORD attrs = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileW(Wide(path).c_str(), access, kShareAll, nullptr, disposition, attrs, nullptr);
}

// A handle for asking about a path (a directory too), following links.
HANDLE OpenForQuery(const std::string& path) {
  return CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// FILETIME counts 100 ns from 1601; FileId counts ns from 1970.
int64_t UnixNanos(const FILETIME& ft) {
  int64_t t = (int64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return (t - 116444736000000000LL) * 100;
}

// The C library's number for a failure Windows reports, for messages.
int ErrnoOf(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EIO;
  }
}

// A handle that may not read the attributes (standard output sent to a
// file, which is opened for writing only) still tells its identity and
// size. The volume may stay unknown (0): wine does not tell it for such a
// handle.
std::optional<FileId> IdOfWriteOnlyHandle(HANDLE h) {
  FILE_ID_INFO fid{};
  FILE_STANDARD_INFO st{};
  if (!GetFileInformationByHandleEx(h, FileIdInfo, &fid, sizeof fid) ||
      !GetFileInformationByHandleEx(h, FileStandardInfo, &st, sizeof st))
    return std::nullopt;
  FileId id;
  id.device = fid.VolumeSerialNumber & 0xFFFFFFFFu;  // as the 32-bit serial reads
  std::memcpy(&id.inode, fid.FileId.Identifier, sizeof id.inode);  // the file index
  id.size = st.EndOfFile.QuadPart;
  return id;
}

std::optional<FileId> IdOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return IdOfWriteOnlyHandle(h);
  FileId id;
  id.device = info.dwVolumeSerialNumber;
  id.inode = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.size = (int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  id.mtime_ns = UnixNanos(info.ftLastWriteTime);
  id.links = info.nNumberOfLinks;
  return id;
}

HANDLE H(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// An OVERLAPPED that names a 64-bit offset: on Windows `long` has 32 bits,
// and a game file may be larger than 2 GiB.
OVERLAPPED At(int64_t at) {
  OVERLAPPED ov{};
  ov.Offset = DWORD(uint64_t(at) & 0xFFFFFFFFu);
  ov.OffsetHigh = DWORD(uint64_t(at) >> 32);
  return ov;
}

// ReadFile and WriteFile take at most 4 GiB less one at a time.
constexpr size_t kMaxIo = 1u << 30;

HANDLE HandleOf(std::FILE* f) {
  return f ? reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))) : INVALID_HANDLE_VALUE;
}

// A regular file on a disk: not a directory, console, printer or pipe.
bool IsRegularHandle(HANDLE h) {
  if (GetFileType(h) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(h, &info) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct OpenMode {
  DWORD access = 0, disposition = 0;
  int crt_flags = 0;
  bool valid = false;
};

// The fopen mode as CreateFile's access and disposition and the C
// library's descriptor flags.
OpenMode ParseMode(const char* mode) {
  OpenMode m;
  const bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r':
      m.access = plus ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
      m.disposition = OPEN_EXISTING;
      m.crt_flags = plus ? _O_RDWR : _O_RDONLY;
      break;
    case 'w':
      m.access = plus ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
      m.disposition = CREATE_ALWAYS;
      m.crt_flags = plus ? _O_RDWR : _O_WRONLY;
      break;
    case 'a':
      m.access = plus ? GENERIC_READ | GENERIC_WRITE : GENERIC_WRITE;
      m.disposition = OPEN_ALWAYS;
      m.crt_flags = (plus ? _O_RDWR : _O_WRONLY) | _O_APPEND;
      break;
    default: return m;
  }
  if (std::strchr(mode, 'x')) m.disposition = CREATE_NEW;
  m.crt_flags |= std::strchr(mode, 'b') ? _O_BINARY : _O_TEXT;
  m.valid = true;
  return m;
}

// A C stream over an open handle; the handle belongs to the stream after.
std::FILE* StreamOf(Handle& h, int crt_flags, const char* mode) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h.h), crt_flags);
  if (fd < 0) return nullptr;
  h.release();
  std::FILE* f = _fdopen(fd, mode);
  if (!f) _close(fd);
  return f;
}

// The fopen mode without the 'x' the C library here may not know.
std::string StreamMode(const char* mode) {
  std::string m = mode;
  m.erase(std::remove(m.begin(), m.end(), 'x'), m.end());
  return m;
}

// The lock lies far past any real end of file: Windows locks are mandatory,
// so a lock on the data would refuse this process's own reads and writes
// through its other handles. Every editor locks the same byte, so the
// second one is told it is busy.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kLockOffsetLow = 0xFFFFFFF0;
// The lock of one change, a byte of its own beside the editor's.
constexpr DWORD kChangeLockOffsetLow = 0xFFFFFFE0;

// Attributes a replacement carries over from the file it replaces; not
// read-only, which would only make the next save fail.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

}  // namespace

Kind KindOf(const std::string& path) {
  Handle h(OpenForQuery(path));
  if (!h.ok()) {
    DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME
               ? Kind::Missing
               : Kind::Other;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h.h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h.h, &info)) return Kind::Other;
  return info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? Kind::Directory : Kind::Regular;
}

std::string JournalDir() {
  const wchar_t* base = _wgetenv(L"LOCALAPPDATA");
  if (!base || !*base) return {};
  return Narrow(base) + "\\ovsedit";
}

bool IsLink(const std::string& path) {
  DWORD a = GetFileAttributesW(Wide(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::optional<FileId> IdOfPath(const std::string& path) {
  Handle h(OpenForQuery(path));
  if (!h.ok()) return std::nullopt;
  return IdOfHandle(h.h);
}

std::optional<FileId> IdOfFile(std::FILE* f) {
  HANDLE h = HandleOf(f);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  return IdOfHandle(h);
}

std::string ResolveLinks(const std::string& path) {
  Handle h(OpenForQuery(path));
  if (!h.ok()) return path;
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFinalPathNameByHandleW(h.h, buf.data(), DWORD(buf.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return path;
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(n + 1);
  }
  // The answer comes in the long-path form \\?\C:\...; the plain form serves.
  if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0) buf = L"\\\\" + buf.substr(8);
  else if (buf.rfind(L"\\\\?\\", 0) == 0) buf = buf.substr(4);
  return Narrow(buf);
}

int PermissionBits(const std::string&) { return -1; }

// The read-only attribute is the one refusal known before trying; a
// folder's is no refusal on Windows.
int WriteRefusal(const std::string& path) {
  DWORD a = GetFileAttributesW(Wide(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return ErrnoOf(GetLastError());
  return (a & FILE_ATTRIBUTE_READONLY) && !(a & FILE_ATTRIBUTE_DIRECTORY) ? EACCES : 0;
}

const std::vector<std::string>& GameDirs() {
  static const std::vector<std::string> dirs = {
      "", "c:\\games\\cricket\\", "c:\\cricket\\", "\\games\\cricket\\", "\\cricket\\"};
  return dirs;
}

// A device name (CON, NUL, COM1) or a pipe opens as no disk file and is
// refused before anything is read from or written to it.
File OpenRegular(const std::string& path, const char* mode) {
  OpenMode m = ParseMode(mode);
  if (!m.valid) {
    errno = EINVAL;
    return nullptr;
  }
  Handle h(OpenFileHandle(path, m.access, m.disposition));
  if (!h.ok()) {
    errno = ErrnoOf(GetLastError());
    return nullptr;
  }
  if (!IsRegularHandle(h.h)) {
    errno = EINVAL;
    return nullptr;
  }
  std::FILE* f = StreamOf(h, m.crt_flags, StreamMode(mode).c_str());
  return File(f);
}

// Named pipes are no files of a folder here: an input opens as it is.
File OpenInput(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

LockResult LockForProcess(const std::string& path, long& holder) {
  holder = 0;  // Windows does not say who holds a lock
  Handle h(OpenFileHandle(path, GENERIC_READ, OPEN_EXISTING));
  if (!h.ok() || !IsRegularHandle(h.h)) return LockResult::Failed;
  std::optional<FileId> id = IdOfHandle(h.h);
  if (!id) return LockResult::Failed;
  if (shared::HoldsLock(*id)) return LockResult::Locked;
  OVERLAPPED ov{};
  ov.Offset = kLockOffsetLow;
  ov.OffsetHigh = kLockOffsetHigh;
  if (!LockFileEx(h.h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) {
    DWORD e = GetLastError();
    return e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING ? LockResult::Busy : LockResult::Failed;
  }
  shared::KeepLock(*id, reinterpret_cast<intptr_t>(h.release()));
  return LockResult::Locked;
}

// --- AtomicFile --------------------------------------------------------------
// Windows has no anonymous files: the new file always has a name beside
// the target, removed again unless committed.

AtomicFile::AtomicFile(const std::string& target, int) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.target = target;
  DWORD attrs = FILE_ATTRIBUTE_NORMAL;
  DWORD old = GetFileAttributesW(Wide(target).c_str());
  if (old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY) && (old & kKeptAttributes)) {
    attrs = old & kKeptAttributes;
  }
  for (int tries = 0; tries < 20; ++tries) {
    std::string name = shared::FreshName(target, false);
    Handle h(OpenFileHandle(name, GENERIC_WRITE, CREATE_NEW, attrs));
    if (!h.ok()) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      errno = ErrnoOf(GetLastError());
      return;
    }
    m.temp = name;
    m.stream.reset(StreamOf(h, _O_WRONLY | _O_BINARY, "wb"));
    if (!m.stream) {
      DeleteFileW(Wide(name).c_str());
      m.temp.clear();
    }
    return;
  }
}

void UseNamedTemporaries(bool) {}

namespace sys {

bool SyncStream(std::FILE* f) { return FlushFileBuffers(HandleOf(f)) != 0; }

// The file is closed before it is moved: Windows moves no file that is
// open without delete sharing, and a closed one has nothing left to lose.
bool PlaceAtomic(AtomicFile::Impl& m, bool replace) {
  if (!StepAllowed(Step::Close) || std::fclose(m.stream.release()) != 0) return false;
  if (!StepAllowed(Step::Link)) return false;
  DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!MoveFileExW(Wide(m.temp).c_str(), Wide(m.target).c_str(), flags)) return false;
  m.committed = true;
  m.temp.clear();
  return true;
}

// --- RawFile -------------------------------------------------------------------

intptr_t OpenRaw(const std::string& path, bool write) {
  Handle h(OpenFileHandle(path, GENERIC_READ | (write ? GENERIC_WRITE : 0), OPEN_EXISTING));
  if (!h.ok() || !IsRegularHandle(h.h)) return -1;
  return reinterpret_cast<intptr_t>(h.release());
}

intptr_t CreateRaw(const std::string& path) {
  Handle h(OpenFileHandle(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW));
  return h.ok() ? reinterpret_cast<intptr_t>(h.release()) : -1;
}

int64_t ReadOnce(intptr_t h, int64_t at, void* buf, size_t n) {
  OVERLAPPED ov = At(at);
  DWORD got = 0;
  if (!ReadFile(H(h), buf, DWORD(std::min(n, kMaxIo)), &got, &ov))
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : kIoFailed;
  return int64_t(got);
}

int64_t WriteOnce(intptr_t h, int64_t at, const void* buf, size_t n) {
  OVERLAPPED ov = At(at);
  DWORD put = 0;
  if (!WriteFile(H(h), buf, DWORD(std::min(n, kMaxIo)), &put, &ov)) return kIoFailed;
  return int64_t(put);
}

// Without MOVEFILE_REPLACE_EXISTING a name that is taken is refused; with
// write-through the move is on the disk when the call returns, as the
// folder's sync makes it elsewhere.
bool MoveNew(const std::string& from, const std::string& to) {
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  errno = ErrnoOf(GetLastError());
  return false;
}

bool SyncRaw(intptr_t h) { return FlushFileBuffers(H(h)) != 0; }

void CloseLockHandle(intptr_t h) { CloseHandle(H(h)); }

// Without LOCKFILE_FAIL_IMMEDIATELY the call waits for the holder; closing
// the handle ends the lock.
bool LockChange(intptr_t h, bool exclusive) {
  OVERLAPPED ov{};
  ov.Offset = kChangeLockOffsetLow;
  ov.OffsetHigh = kLockOffsetHigh;
  return LockFileEx(H(h), exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &ov) != 0;
}

bool CloseRaw(intptr_t h) { return CloseHandle(H(h)) != 0; }

std::optional<FileId> IdOfRaw(intptr_t h) { return IdOfHandle(H(h)); }

bool RemovePath(const std::string& path) {
  if (DeleteFileW(Wide(path).c_str())) return true;
  DWORD e = GetLastError();
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

// Windows keeps a directory's names itself (NTFS journals them); there is
// no call to sync a directory.
bool SyncDir(const std::string&) { return true; }

void FilesChanged() {}

}  // namespace sys

std::string DirOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

// Fuzzing runs on Linux only; here files are always the disk's.
bool UseMemoryFiles(bool) { return false; }

bool WriteWholeFile(const std::string& path, const void* data, size_t n) {
  return shared::WriteAll(File(_wfopen(Wide(path).c_str(), L"wb")), data, n);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  return shared::ReadAll(File(_wfopen(Wide(path).c_str(), L"rb")));
}

std::vector<std::string> ListDir(const std::string& dir) {
  return shared::Names(std::filesystem::path(Wide(dir)),
                       [](const std::filesystem::path& name) { return Narrow(name.wstring()); });
}

// --- small helpers -----------------------------------------------------------

std::tm LocalTime(std::time_t t) {
  std::tm out{};
  localtime_s(&out, &t);
  return out;
}

long ProcessId() { return long(GetCurrentProcessId()); }

void BinaryStdio() {
  for (std::FILE* f : {stdin, stdout, stderr}) _setmode(_fileno(f), _O_BINARY);
}

void PlugStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) != -1) continue;
    int n = _open("NUL", _O_RDONLY | _O_BINARY);
    if (n >= 0 && n != fd) {
      _dup2(n, fd);
      _close(n);
    }
  }
}

}  // namespace plat
