// What the two file systems with POSIX calls (the system's own and the
// browser's in-memory one) share: the platform files for them include this,
// nothing else does.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/platform.h"

namespace plat::unix_files {

inline FileId FromStat(const struct stat& st) {
  FileId id;
  id.device = uint64_t(st.st_dev);
  id.inode = uint64_t(st.st_ino);
  id.size = int64_t(st.st_size);
  id.mtime_ns = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

// The fopen mode as open(2) flags.
inline int OpenFlags(const char* mode) {
  const bool plus = std::strchr(mode, '+') != nullptr;
  int flags = 0;
  switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return -1;
  }
  if (std::strchr(mode, 'x')) flags |= O_EXCL;
  return flags;
}

}  // namespace plat::unix_files
