// What every system does alike around its own calls: the loops that move
// a whole range at an offset, the steps each change of a file passes
// through, whole files and directory listings, the new file's commit.
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <random>
#include <utility>

#include "platform/platform.h"
#include "platform/system.h"

namespace plat {

// --- RawFile -------------------------------------------------------------------

RawFile::~RawFile() {
  if (h_ != kNone) sys::CloseRaw(h_);
}

RawFile::RawFile(RawFile&& o) noexcept : h_(std::exchange(o.h_, kNone)) {}

RawFile& RawFile::operator=(RawFile&& o) noexcept {
  if (this != &o) {
    if (h_ != kNone) sys::CloseRaw(h_);
    h_ = std::exchange(o.h_, kNone);
  }
  return *this;
}

RawFile RawFile::Open(const std::string& path, bool write) {
  RawFile f;
  f.h_ = sys::OpenRaw(path, write);
  return f;
}

RawFile RawFile::CreateNew(const std::string& path) {
  RawFile f;
  if (!StepAllowed(Step::Link)) return f;
  f.h_ = sys::CreateRaw(path);
  return f;
}

std::optional<FileId> RawFile::Id() const {
  if (h_ == kNone) return std::nullopt;
  return sys::IdOfRaw(h_);
}

// A call may read less than asked; only the end of the file stops it short.
int64_t RawFile::ReadAt(int64_t at, void* buf, size_t n) const {
  if (h_ == kNone || at < 0) return -1;
  size_t done = 0;
  while (done < n) {
    int64_t r = sys::ReadOnce(h_, at + int64_t(done), static_cast<char*>(buf) + done, n - done);
    if (r == sys::kIoInterrupted) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    done += size_t(r);
  }
  return int64_t(done);
}

// Each call that may write is a step of its own, an interrupted one too.
bool RawFile::WriteAt(int64_t at, const void* buf, size_t n) {
  if (h_ == kNone || at < 0) return false;
  size_t done = 0;
  while (done < n) {
    if (!StepAllowed(Step::Write)) return false;
    int64_t r = sys::WriteOnce(h_, at + int64_t(done), static_cast<const char*>(buf) + done, n - done);
    if (r == sys::kIoInterrupted) continue;
    if (r <= 0) return false;
    done += size_t(r);
  }
  return true;
}

bool RawFile::Sync() { return h_ != kNone && StepAllowed(Step::Sync) && (SyncsSkipped() || sys::SyncRaw(h_)); }

bool RawFile::Close() {
  if (h_ == kNone) return false;
  if (!StepAllowed(Step::Close)) {
    // The handle goes all the same; nothing is lost by that.
    *this = RawFile();
    return false;
  }
  const bool ok = sys::CloseRaw(std::exchange(h_, kNone));
  sys::FilesChanged();
  return ok;
}

bool RawFile::HoldForChange(bool exclusive) const { return h_ != kNone && sys::LockChange(h_, exclusive); }

bool HoldsProcessLock(const std::string& path) {
  std::optional<FileId> id = IdOfPath(path);
  return id && shared::HoldsLock(*id);
}

void ReleaseProcessLock(const std::string& path) {
  std::optional<FileId> id = IdOfPath(path);
  if (!id) return;
  const intptr_t h = shared::DropLock(*id);
  if (h != -1) sys::CloseLockHandle(h);
}

// --- names ---------------------------------------------------------------------

bool RemoveFile(const std::string& path) {
  if (!StepAllowed(Step::Remove)) return false;
  const bool ok = sys::RemovePath(path);
  sys::FilesChanged();
  return ok;
}

bool RenameNew(const std::string& from, const std::string& to) {
  if (!StepAllowed(Step::Link)) return false;
  const bool ok = sys::MoveNew(from, to);
  sys::FilesChanged();
  return ok;
}

bool SyncDirOf(const std::string& path) {
  if (!StepAllowed(Step::Sync)) return false;
  return SyncsSkipped() || sys::SyncDir(path);
}

// --- AtomicFile ----------------------------------------------------------------

AtomicFile::~AtomicFile() {
  if (!impl_) return;
  impl_->stream.reset();  // an anonymous file goes with its descriptor
  // A killed process would leave its named temporary behind.
  if (!impl_->committed && !impl_->temp.empty() && !IsKilled()) sys::RemovePath(impl_->temp);
}

bool AtomicFile::is_open() const { return impl_->stream != nullptr; }

std::FILE* AtomicFile::stream() { return impl_->stream.get(); }

bool AtomicFile::Commit(bool replace) {
  Impl& m = *impl_;
  if (!m.stream || m.committed) return false;
  std::FILE* f = m.stream.get();
  if (!StepAllowed(Step::Write) || std::fflush(f) != 0 || std::ferror(f) || !StepAllowed(Step::Sync) ||
      !(SyncsSkipped() || sys::SyncStream(f)))
    return false;
  return sys::PlaceAtomic(m, replace);
}

// memchr finds the candidates for the needle's first byte at memory speed
// and only those are compared: glibc's memmem took 2.5 times as long on a
// file without the needle, and Windows has none.
const void* FindBytes(const void* hay, size_t n, const void* needle, size_t m) {
  if (m == 0) return hay;
  if (n < m) return nullptr;
  const auto* h = static_cast<const unsigned char*>(hay);
  const auto* p = static_cast<const unsigned char*>(needle);
  const unsigned char* last = h + (n - m);
  for (const unsigned char* at = h; at <= last; ++at) {
    at = static_cast<const unsigned char*>(std::memchr(at, p[0], size_t(last - at) + 1));
    if (!at) return nullptr;
    if (std::memcmp(at + 1, p + 1, m - 1) == 0) return at;
  }
  return nullptr;
}

namespace shared {

std::string FreshName(const std::string& target, bool any_case) {
  static std::mt19937 gen{std::random_device{}()};
  static const std::string lower = "abcdefghijklmnopqrstuvwxyz0123456789";
  static const std::string mixed = lower + "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string& letters = any_case ? mixed : lower;
  std::string name = target + ".";
  for (int i = 0; i < 6; ++i) name += letters[gen() % letters.size()];
  return name;
}

namespace {

// Made before main, so it outlives every object a run makes, and a static
// one that lets its locks go as it ends (a test's game) still finds it.
std::map<std::pair<uint64_t, uint64_t>, intptr_t> held_locks;

std::map<std::pair<uint64_t, uint64_t>, intptr_t>& HeldLocks() { return held_locks; }

}  // namespace

bool HoldsLock(const FileId& id) { return HeldLocks().count({id.device, id.inode}) != 0; }

void KeepLock(const FileId& id, intptr_t handle) { HeldLocks()[{id.device, id.inode}] = handle; }

intptr_t DropLock(const FileId& id) {
  auto it = HeldLocks().find({id.device, id.inode});
  if (it == HeldLocks().end()) return -1;
  const intptr_t h = it->second;
  HeldLocks().erase(it);
  return h;
}

// --- whole files and directories ---------------------------------------------

std::vector<uint8_t> ReadAll(File f) {
  std::vector<uint8_t> out;
  if (!f) return out;
  uint8_t buf[64 * 1024];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.insert(out.end(), buf, buf + n);
  return out;
}

bool WriteAll(File f, const void* data, size_t n) {
  if (!f) return false;
  bool ok = n == 0 || std::fwrite(data, 1, n, f.get()) == n;
  ok = std::fclose(f.release()) == 0 && ok;
  sys::FilesChanged();
  return ok;
}

std::vector<std::string> Names(const std::filesystem::path& dir,
                               std::string (*name)(const std::filesystem::path&)) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(name(it->path().filename()));
  return names;
}

}  // namespace shared

}  // namespace plat
