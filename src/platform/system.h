// What the platform files share among themselves: the steps every system
// takes alike (common.cpp), built on the few calls each system makes its own
// way (the sys:: ones, in posix.cpp, windows.cpp or web.cpp, or in
// unix_files.cpp for the two with POSIX calls). Nothing outside
// src/platform/ includes this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat {

// A new file being written: the same on every system, so that the parts
// they share are written once.
struct AtomicFile::Impl {
  std::string target;
  std::string temp;  // the new file's name until the commit, when it has one
  // What a stream into memory (fuzzing's files) writes to: freed only once
  // the stream is closed, so it comes before the stream.
  char* mem = nullptr;
  size_t mem_size = 0;
  File stream;
  bool committed = false;

  ~Impl() {
    stream.reset();
    std::free(mem);
  }
  // The new file is in place: there is no temporary left to remove, and
  // the stream is closed, telling whether that went well.
  bool Placed() {
    committed = true;
    temp.clear();
    return std::fclose(stream.release()) == 0;
  }
};

namespace sys {

// What one read or write call at an offset did: the bytes it moved (0 at
// the end of the file, or nothing written), or one of these.
constexpr int64_t kIoFailed = -1;
constexpr int64_t kIoInterrupted = -2;  // a signal came first: the call is made again

// RawFile's handle (a descriptor, or a HANDLE on Windows); -1 is none, and
// a call that makes none sets errno.
intptr_t OpenRaw(const std::string& path, bool write);
intptr_t CreateRaw(const std::string& path);
int64_t ReadOnce(intptr_t h, int64_t at, void* buf, size_t n);
int64_t WriteOnce(intptr_t h, int64_t at, const void* buf, size_t n);
bool SyncRaw(intptr_t h);  // not called while syncs are skipped
bool CloseRaw(intptr_t h);
std::optional<FileId> IdOfRaw(intptr_t h);
// The change lock of RawFile::HoldForChange, waited for.
bool LockChange(intptr_t h, bool exclusive);
// Closes the handle a process lock was kept with, which ends the lock.
void CloseLockHandle(intptr_t h);

// A name removed; true when it is gone (or was never there).
bool RemovePath(const std::string& path);
// The file at `from` named `to`, which must not be taken yet.
bool MoveNew(const std::string& from, const std::string& to);
// The names of `path`'s directory made to last (not called while syncs are
// skipped); true where that cannot be done.
bool SyncDir(const std::string& path);
// The new file's data on the disk (not called while syncs are skipped).
bool SyncStream(std::FILE* f);
// The new file put under its target's name; the sync before is done.
bool PlaceAtomic(AtomicFile::Impl& m, bool replace);
// Tells whoever keeps the files that they changed (the web page); nothing
// elsewhere.
void FilesChanged();

}  // namespace sys

namespace shared {

// A name beside the target that nothing is likely to use: the target's
// name, a dot and six random letters (only lower case where case is
// ignored).
std::string FreshName(const std::string& target, bool any_case);
// A whole file, from a stream of it the system opened (null: empty).
std::vector<uint8_t> ReadAll(File f);
// A whole file written through a stream the system opened, then closed;
// false when there is no stream or anything failed.
bool WriteAll(File f, const void* data, size_t n);
// The locks this process holds, each kept open (and so held) until it
// ends: a second lock of the same file is granted at once, since the
// system would refuse it through another handle.
bool HoldsLock(const FileId& id);
void KeepLock(const FileId& id, intptr_t handle);
// The handle a lock was kept with, no longer kept; -1 when none was.
intptr_t DropLock(const FileId& id);
// The names in a directory, each as the system names it.
std::vector<std::string> Names(const std::filesystem::path& dir,
                               std::string (*name)(const std::filesystem::path&));

}  // namespace shared

}  // namespace plat
