// The libFuzzer entry of one target; OVS_FUZZ_CHECK names its check.
#include <cstdio>
#include <cstdlib>

#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string fault = OVS_FUZZ_CHECK(data, size);
  if (!fault.empty()) {
    std::fprintf(stderr, "property failed: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
