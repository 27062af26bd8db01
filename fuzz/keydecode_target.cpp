// Any bytes as terminal input through the key decoder.
#include <string_view>
#include <vector>

#include "console/keydecode.h"
#include "targets.h"

namespace {

// Every code is a byte, and a 0 always comes with its scan code: a lone 0
// would make the screens read the next key as an extended key.
std::string CheckCodes(const std::vector<int>& codes) {
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] < 0 || codes[i] > 255) return "code " + std::to_string(codes[i]) + " is no byte";
    if (codes[i] != 0) continue;
    if (i + 1 == codes.size() || codes[i + 1] <= 0 || codes[i + 1] > 255)
      return "a 0 without its scan code at " + std::to_string(i);
    ++i;
  }
  return {};
}

void Append(std::vector<int>& out, const std::vector<int>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

}  // namespace

std::string CheckKeyDecoder(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  // The first byte picks the decoder's mode and how the rest is split.
  bool utf8 = data[0] & 1;
  bool timeouts = data[0] & 2;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  con::KeyDecoder whole(utf8);
  std::vector<int> a = whole.feed(bytes);
  Append(a, whole.timeout());

  con::KeyDecoder single(utf8);
  std::vector<int> b;
  for (char c : bytes) Append(b, single.feed(static_cast<uint8_t>(c)));
  Append(b, single.timeout());
  if (a != b) return "the codes depend on how the bytes were split into reads";

  con::KeyDecoder again(utf8);
  std::vector<int> c = again.feed(bytes);
  Append(c, again.timeout());
  if (a != c) return "the same bytes gave different codes";

  if (a.size() > 2 * bytes.size()) return "more than two codes per byte";
  if (std::string fault = CheckCodes(a); !fault.empty()) return fault;

  if (timeouts) {
    // A timeout after every byte, as a slow line would give: still only
    // whole keys, still bounded.
    con::KeyDecoder slow(utf8);
    std::vector<int> d;
    for (char ch : bytes) {
      Append(d, slow.feed(static_cast<uint8_t>(ch)));
      if (slow.pending()) Append(d, slow.timeout());
    }
    if (d.size() > 2 * bytes.size()) return "more than two codes per byte with timeouts";
    if (std::string fault = CheckCodes(d); !fault.empty()) return fault + " (with timeouts)";
  }
  return {};
}
