// The libFuzzer entry of one target; OVS_FUZZ_CHECK names its check.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "targets.h"

// Each input allocates and frees the same few buffers of some 64 KiB to
// 1 MiB; glibc would give that memory back to the system after every
// input and fault it in again on the next, a third of some targets' time.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string fault = OVS_FUZZ_CHECK(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "property failed: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
