#include "teamfile/filename.h"

#include <dirent.h>
#include <strings.h>

#include <memory>

namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};

// The entry of `dir` equal to `name` without regard to case; an exact match
// wins, otherwise the smallest name, so the choice never depends on the
// directory's order. Empty when none matches.
std::string MatchInDir(const std::string& dir, const std::string& name) {
  std::unique_ptr<DIR, DirCloser> d(opendir(dir.c_str()));
  if (!d) return {};
  std::string best;
  while (dirent* e = readdir(d.get())) {
    std::string entry = e->d_name;
    if (strcasecmp(entry.c_str(), name.c_str()) != 0) continue;
    if (entry == name) return entry;
    if (best.empty() || entry < best) best = entry;
  }
  return best;
}

}  // namespace

std::string TeamFilePath(const std::string& stem) {
  std::string path = stem + ".OVS";
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = path.substr(prefix.size());
  std::string found = MatchInDir(dir, name);
  return found.empty() ? path : prefix + found;
}
