// Fuzzing's files in memory (UseMemoryFiles): a map from absolute paths to
// contents, with what the POSIX calls need of an inode. Only the platform
// files with POSIX calls include this; directories stay the disk's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat::memory_files {

// True while the files are in memory.
bool On();
// Starts again with no files, relative paths taken from the current
// directory (on), or goes back to the disk's files (off).
void Use(bool on);

Kind KindOf(const std::string& path);
bool Exists(const std::string& path);
std::optional<FileId> IdOfPath(const std::string& path);
// Empty when the stream is not one over a file in memory.
std::optional<FileId> IdOfStream(std::FILE* f);
int PermissionBits(const std::string& path);
// A stream that reads the file (written through it, nothing is kept).
File OpenStream(const std::string& path, const char* mode);

// The file's contents replaced where it is (a new file when there is none).
void Write(const std::string& path, const void* data, size_t n);
// A new file under the name, in place of any old one, as a rename leaves it.
void Replace(const std::string& path, const void* data, size_t n);
std::vector<uint8_t> Read(const std::string& path);
void Remove(const std::string& path);
std::vector<std::string> List(const std::string& dir);

// Handles of RawFile, far above any descriptor; -1 (errno set) on failure.
bool IsHandle(intptr_t h);
intptr_t Open(const std::string& path);
intptr_t Create(const std::string& path);
void Close(intptr_t h);
FileId IdOf(intptr_t h);
int64_t ReadAt(intptr_t h, int64_t at, void* buf, size_t n);
int64_t WriteAt(intptr_t h, int64_t at, const void* buf, size_t n);

}  // namespace plat::memory_files
