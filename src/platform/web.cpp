// The operating system layer in the browser: emscripten's in-memory file
// system. It has no anonymous files, no flock and no hard links, so a new
// file is always a named temporary renamed into place, a rename that must
// not replace looks first (one program, one thread: nothing comes between),
// and the lock is the page's own (one editor per page). Its syncs do
// nothing and cost nothing. After each change to a file the page is told,
// so it can keep the files and offer the new ones as downloads. What it
// shares with the system's own POSIX calls is in unix_files.cpp.
#include <emscripten.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"
#include "platform/system.h"
#include "platform/unix_files.h"

// The page's hook: files changed (it looks at them once the program waits).
EM_JS(void, ovs_files_changed, (), {
  if (Module.onFilesChanged) Module.onFilesChanged();
});

// The browser's own composition (NFC) of UTF-8 text: its length in bytes,
// kept for ovs_take_composed, or -1 where the text is not UTF-8.
EM_JS(int, ovs_compose, (const char* text, size_t n), {
  try {
    var composed = new TextDecoder("utf-8", {fatal: true}).decode(HEAPU8.subarray(text, text + n));
    Module.ovsComposed = new TextEncoder().encode(composed.normalize("NFC"));
  } catch (e) {
    return -1;
  }
  return Module.ovsComposed.length;
});
EM_JS(void, ovs_take_composed, (char* out), {
  HEAPU8.set(Module.ovsComposed, out);
  Module.ovsComposed = null;
});

namespace plat {

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

// The page puts the game in the current directory; there is no other place.
const std::vector<std::string>& GameDirs() {
  static const std::vector<std::string> dirs = {""};
  return dirs;
}

File OpenRegular(const std::string& path, const char* mode) {
  int flags = unix_files::OpenFlags(mode);
  if (flags < 0) return nullptr;
  if (Kind k = KindOf(path); k != Kind::Regular && k != Kind::Missing) {
    errno = k == Kind::Directory ? EISDIR : EINVAL;
    return nullptr;
  }
  return unix_files::StreamOfFd(open(path.c_str(), flags | O_CLOEXEC, 0666), mode);
}

// One program runs in a page and nothing else reaches its files.
// Nothing else runs in the page to write into a FIFO.
File OpenInput(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

LockResult LockForProcess(const std::string& path, long& holder) {
  holder = 0;
  return KindOf(path) == Kind::Regular ? LockResult::Locked : LockResult::Failed;
}

// Nothing else reaches the page's files, and there are no hard links.
std::string JournalDir() { return {}; }

namespace sys {
bool LockChange(intptr_t, bool) { return true; }
void CloseLockHandle(intptr_t) {}
}  // namespace sys

// --- AtomicFile --------------------------------------------------------------

AtomicFile::AtomicFile(const std::string& target, int mode) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.target = target;
  const mode_t perms = unix_files::PermissionsFor(target, mode, 0644);
  do m.temp = shared::FreshName(target, true);
  while (Exists(m.temp));
  int fd = open(m.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, perms);
  m.stream = unix_files::StreamOfFd(fd, "wb");
  if (!m.stream) {
    if (fd >= 0) unlink(m.temp.c_str());
    m.temp.clear();
  }
}

// Named temporaries are the only kind here.
void UseNamedTemporaries(bool) {}

namespace sys {

bool SyncStream(std::FILE*) { return true; }

bool PlaceAtomic(AtomicFile::Impl& m, bool replace) {
  if (!StepAllowed(Step::Link)) return false;
  if (!replace && Exists(m.target)) {
    errno = EEXIST;
    return false;
  }
  if (std::rename(m.temp.c_str(), m.target.c_str()) != 0) return false;
  const bool closed = m.Placed();
  ovs_files_changed();
  return closed;
}

intptr_t OpenRaw(const std::string& path, bool write) {
  if (Kind k = KindOf(path); k != Kind::Regular) {
    errno = k == Kind::Directory ? EISDIR : k == Kind::Missing ? ENOENT : EINVAL;
    return -1;
  }
  return open(path.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
}

bool MoveNew(const std::string& from, const std::string& to) {
  if (Exists(to)) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool SyncRaw(intptr_t) { return true; }

bool SyncDir(const std::string&) { return true; }

void FilesChanged() { ovs_files_changed(); }

}  // namespace sys

bool UseMemoryFiles(bool) { return false; }

void PlugStandardStreams() {}

std::optional<std::string> ComposedUtf8(std::string_view text) {
  int n = ovs_compose(text.data(), text.size());
  if (n < 0) return std::nullopt;
  std::string out(size_t(n), '\0');
  ovs_take_composed(out.data());
  return out;
}

}  // namespace plat
