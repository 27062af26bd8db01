// Any bytes as a game file: the table offset against a byte-by-byte search.
#include <cstring>

#include "console/script_backend.h"
#include "fixture.h"
#include "targets.h"
#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "gamedata/records.h"
#include "support/console_fixture.h"
#include "support/seams.h"

namespace {

// The file search through the stream, or -1 when it raised the read report.
int32_t StreamTable() {
  try {
    return PlayerTableOffset();
  } catch (const DiskError& e) {
    return e.phase == DiskPhase::Read ? -1 : -2;
  }
}

}  // namespace

std::string CheckLocator(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  int32_t want = ReferenceTable(bytes);
  int32_t got = LocateTable(data, size);
  if (got != want)
    return "LocateTable gave " + std::to_string(got) + ", the naive search " + std::to_string(want);

  // The stream search reads in chunks: the input is also placed so that it
  // straddles the first chunk boundary, where an anchor may be split.
  size_t pad = size == 0 ? 0 : 65536 - 16 + data[0] % 32;
  std::vector<uint8_t> file(pad, 'x');
  file.insert(file.end(), bytes.begin(), bytes.end());
  // The padding holds no 'V', so the windows that start in it need no look.
  for (const std::vector<uint8_t>* f : {&bytes, &file}) {
    FreshGame fresh;
    if (!WriteBytes("ovalstr.exe", f->data(), f->size())) return "cannot write the game file";
    ScriptConsole console;
    int32_t stream = StreamTable();
    int32_t naive = ReferenceTable(*f, f == &file ? pad : 1);
    if (stream != naive)
      return "PlayerTableOffset gave " + std::to_string(stream) + " for a file of " +
             std::to_string(f->size()) + " bytes, the naive search " + std::to_string(naive);
  }
  return {};
}
