// mkgame PATH [--seed N] [--table N] [--size N]: writes an invented game
// file for demonstrations and end-to-end runs.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gamegen.h"

namespace {

// Far above any game file; keeps a mistyped size from exhausting memory.
constexpr unsigned long long kMaxSize = 1ull << 30;

bool Number(const char* text, unsigned long long& out) {
  char* end = nullptr;
  // strtoull sets errno on overflow but doesn't clear it on success, so an old error would reject
  // a good number.
  errno = 0;
  out = std::strtoull(text, &end, 10);
  // Refuses empty text, trailing characters as in 12x, and a leading minus, which strtoull would
  // wrap to a huge value.
  return *text && *end == 0 && errno == 0 && text[0] != '-';
}

int Usage() {
  std::fprintf(stderr, "usage: mkgame PATH [--seed N] [--table N] [--size N]\n");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  GameSpec spec;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const char* opt = argv[i];
    unsigned long long v = 0;
    bool valued = !std::strcmp(opt, "--seed") || !std::strcmp(opt, "--table") ||
                  !std::strcmp(opt, "--size");
    if (valued) {
      // Advancing i here consumes the value, so the loop doesn't take it for the path.
      if (i + 1 >= argc || !Number(argv[++i], v)) return Usage();
      bool table = !std::strcmp(opt, "--table"), size = !std::strcmp(opt, "--size");
      // Checked before the casts below, which would otherwise cut large values: seed 4294967296
      // would become 0.
      if ((table && v > INT32_MAX) || (size && v > kMaxSize) || (!table && !size && v > UINT32_MAX))
        return Usage();
      if (!std::strcmp(opt, "--seed")) spec.seed = uint32_t(v);
      if (!std::strcmp(opt, "--table")) spec.table = int32_t(v);
      if (!std::strcmp(opt, "--size")) spec.size = size_t(v);
    } else if (path.empty() && opt[0] != '-') {
      // Options may stand before or after the path; a second path or an unknown option ends in the
      // usage text.
      path = opt;
    } else {
      return Usage();
    }
  }
  if (path.empty()) return Usage();
  if (!WriteGame(path, spec)) {
    std::fprintf(stderr, "mkgame: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
