// Unicode's composed form where the system has no call for it: utf8proc's.
#include <utf8proc.h>

#include <cstdlib>
#include <memory>

#include "platform/platform.h"

namespace plat {

std::optional<std::string> ComposedUtf8(std::string_view text) {
  utf8proc_uint8_t* out = nullptr;
  utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), utf8proc_ssize_t(text.size()),
                   &out, utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(out, &std::free);
  if (n < 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(out), size_t(n));
}

}  // namespace plat
