// File names as DOS, the game's own system, sees them: letters without
// regard to case. The same on every host, whatever its file system does.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat {

std::string EntryIgnoringCase(const std::string& dir, const std::string& name, bool with_dirs) {
  std::vector<std::string> matches;
  const std::string prefix = dir.empty() || dir.back() == '/' || dir.back() == '\\' ? dir : dir + "/";
  for (const std::string& entry : ListDir(dir)) {
    if (!SameNameIgnoringCase(entry, name)) continue;
    if (!with_dirs && KindOf(prefix + entry) == Kind::Directory) continue;
    matches.push_back(entry);
  }
  if (matches.empty()) return {};
  std::sort(matches.begin(), matches.end());
  auto exact = std::find(matches.begin(), matches.end(), name);
  return exact != matches.end() ? *exact : matches.front();
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace plat
