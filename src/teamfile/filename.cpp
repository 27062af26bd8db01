#include "teamfile/filename.h"

#include "platform/platform.h"

// Directories count too: a directory of that name is what the open then
// meets, and refuses.
std::string TeamFilePath(const std::string& stem) {
  std::string path = stem + ".OVS";
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = path.substr(prefix.size());
  std::string found = plat::EntryIgnoringCase(dir, name, true);
  return found.empty() ? path : prefix + found;
}
