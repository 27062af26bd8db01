// Fuzzing's files in memory. Streams over them are the C library's memory
// streams.
#include "platform/memory_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace plat::memory_files {

namespace {

// Names, handles and streams share one node, so a file whose name is removed or replaced keeps its
// bytes for whoever still has it open, as an unlinked inode does.
struct MemFile {
  std::vector<uint8_t> data;
  uint64_t inode = 0;
};
using MemNode = std::shared_ptr<MemFile>;

bool in_memory = false;
// Use does not set this back, so a file made after a restart never shares an inode with one from
// before it.
uint64_t next_inode = 1;
// Far above any descriptor, with 64 bits or (the browser's build) 32.
constexpr intptr_t kMemHandles = intptr_t(1) << (sizeof(intptr_t) * 8 - 2);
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
  // fmemopen works on this memory without copying it, so it has to outlive the stream.
  std::shared_ptr<std::vector<uint8_t>> buf;
};
// Closing a stream leaves its entry here; Use clears it, or a later stream at the same address
// overwrites it.
std::map<std::FILE*, MemStream>& MemStreams() {
  static std::map<std::FILE*, MemStream> streams;
  return streams;
}

// The current directory when memory files began: relative paths are taken
// from there.
std::string mem_cwd;

// With mem_cwd "/work", "a/../b.dat" becomes "/work/b.dat". This is done on the text alone: links
// are not followed.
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
  // Not 0, which MaybeSameFile takes for an unknown volume. The modification time stays 0, so a
  // rewrite of equal length leaves the FileId equal.
  id.device = ~uint64_t(0);
  id.inode = n.inode;
  id.size = int64_t(n.data.size());
  return id;
}

}  // namespace

bool On() { return in_memory; }

// Streams must be closed before this call, since their buffers go with the map. Handles are kept:
// one opened earlier still reaches its node and can be closed.
void Use(bool on) {
  in_memory = on;
  char cwd[PATH_MAX];
  mem_cwd = on && getcwd(cwd, sizeof cwd) ? cwd : "/";
  MemFiles().clear();
  MemStreams().clear();
}

Kind KindOf(const std::string& path) {
  if (MemFind(path)) return Kind::Regular;
  // Only directories are the disk's.
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? Kind::Directory : Kind::Missing;
}

bool Exists(const std::string& path) { return MemFind(path) != nullptr; }

std::optional<FileId> IdOfPath(const std::string& path) {
  MemNode n = MemFind(path);
  if (!n) return std::nullopt;
  return MemId(*n);
}

std::optional<FileId> IdOfStream(std::FILE* f) {
  auto it = MemStreams().find(f);
  if (it == MemStreams().end()) return std::nullopt;
  return MemId(*it->second.node);
}

int PermissionBits(const std::string& path) { return MemFind(path) ? 0644 : -1; }

File OpenStream(const std::string& path, const char* mode) {
  MemNode n = MemFind(path);
  if (!n || mode[0] != 'r') {
    errno = n ? EINVAL : ENOENT;
    return nullptr;
  }
  // A memory stream cannot be empty: one byte more, not read.
  auto buf = std::make_shared<std::vector<uint8_t>>(n->data);
  buf->push_back(0);
  // A 5-byte file has a 6-byte buffer and a stream of 5; an empty one gets a stream of 1, whose
  // only byte is then consumed so that the next read meets the end.
  std::FILE* f = fmemopen(buf->data(), buf->size() - 1 ? buf->size() - 1 : 1, std::strchr(mode, '+') ? "r+" : "r");
  if (!f) return nullptr;
  if (n->data.empty()) std::fgetc(f);  // at the end at once
  MemStreams()[f] = {n, buf};
  return File(f);
}

// The node stays, so the inode does too and open handles see the new contents; streams keep the
// copy they were opened with.
void Write(const std::string& path, const void* data, size_t n) {
  const auto* b = static_cast<const uint8_t*>(data);
  MemNode node = MemFind(path);
  (node ? node : MemMake(path))->data.assign(b, b + n);
}

void Replace(const std::string& path, const void* data, size_t n) {
  const auto* b = static_cast<const uint8_t*>(data);
  // A fresh node takes the name: the inode changes, and handles on the old file go on reading the
  // old bytes.
  MemMake(path)->data.assign(b, b + n);
}

std::vector<uint8_t> Read(const std::string& path) {
  MemNode n = MemFind(path);
  return n ? n->data : std::vector<uint8_t>();
}

void Remove(const std::string& path) { MemFiles().erase(MemKey(path)); }

std::vector<std::string> List(const std::string& dir) {
  std::vector<std::string> names;
  const std::string key = MemKey(dir);
  for (const auto& [path, node] : MemFiles()) {
    std::filesystem::path p(path);
    // Only direct children match: "/a/b/c" is listed for "/a/b", not for "/a".
    if (p.parent_path().string() == key) names.push_back(p.filename().string());
  }
  return names;
}

bool IsHandle(intptr_t h) { return h >= kMemHandles; }

intptr_t Open(const std::string& path) {
  MemNode n = MemFind(path);
  if (!n) {
    errno = ENOENT;
    return -1;
  }
  MemHandles()[next_handle] = n;
  return next_handle++;
}

intptr_t Create(const std::string& path) {
  // Creation is exclusive, as RawFile::CreateNew promises.
  if (MemFind(path)) {
    errno = EEXIST;
    return -1;
  }
  MemHandles()[next_handle] = MemMake(path);
  return next_handle++;
}

void Close(intptr_t h) { MemHandles().erase(h); }

// A handle that is not open makes at() throw, here and in ReadAt and WriteAt.
FileId IdOf(intptr_t h) { return MemId(*MemHandles().at(h)); }

int64_t ReadAt(intptr_t h, int64_t at, void* buf, size_t n) {
  const std::vector<uint8_t>& d = MemHandles().at(h)->data;
  // Of 10 bytes, 5 asked at 8 give 2, and any asked at 12 give 0, which RawFile::ReadAt takes as
  // the end.
  size_t from = std::min(d.size(), size_t(at)), got = std::min(n, d.size() - from);
  std::memcpy(buf, d.data() + from, got);
  return int64_t(got);
}

int64_t WriteAt(intptr_t h, int64_t at, const void* buf, size_t n) {
  std::vector<uint8_t>& d = MemHandles().at(h)->data;
  // Writing 2 bytes at 6 into a 4-byte file makes it 8 long, with zeros at 4 and 5; a write never
  // shortens it.
  if (d.size() < size_t(at) + n) d.resize(size_t(at) + n);
  std::memcpy(d.data() + at, buf, n);
  return int64_t(n);
}

}  // namespace plat::memory_files
