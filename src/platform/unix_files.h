// What the two file systems with POSIX calls (the system's own and the
// browser's in-memory one) share: unix_files.cpp holds the calls that are
// the same on both; the platform files for them include this, nothing else
// does.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace plat::unix_files {

inline FileId FromStat(const struct stat& st) {
  FileId id;
  id.device = uint64_t(st.st_dev);
  id.inode = uint64_t(st.st_ino);
  id.size = int64_t(st.st_size);
  id.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  id.links = uint64_t(st.st_nlink);
  return id;
}

// The fopen mode as open(2) flags; -1 (errno EINVAL) for no such mode.
inline int OpenFlags(const char* mode) {
  const bool plus = std::strchr(mode, '+') != nullptr;
  int flags = 0;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return -1;
  }
  if (std::strchr(mode, 'x')) flags |= O_EXCL;
  return flags;
}

// A C stream over an open descriptor, which belongs to the stream after;
// the descriptor is closed when no stream can be made. None for -1 (an
// open that failed, its errno kept).
File StreamOfFd(int fd, const char* mode);

// The permission bits of a new file that takes the place of `target`:
// `mode` when given, else the existing target's, else `fallback`.
mode_t PermissionsFor(const std::string& target, int mode, mode_t fallback);

}  // namespace plat::unix_files
