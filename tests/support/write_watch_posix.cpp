#include "support/write_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

// Opens and writes are watched too, so that events of one kind in a row are
// not merged into one.
std::optional<int> WrittenCloses(const std::string& path, const std::function<void()>& op) {
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return std::nullopt;
  if (inotify_add_watch(fd, path.c_str(), IN_OPEN | IN_MODIFY | IN_CLOSE_WRITE) < 0) {
    close(fd);
    return std::nullopt;
  }
  op();
  int closes = 0;
  alignas(inotify_event) char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
    for (char* at = buf; at < buf + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len) {
      closes += (reinterpret_cast<inotify_event*>(at)->mask & IN_CLOSE_WRITE) != 0;
    }
  }
  close(fd);
  return closes;
}
