// Any bytes as key codes into the console's line entry.
#include <vector>

#include "console/console.h"
#include "console/script_backend.h"
#include "fixture.h"
#include "targets.h"
#include "support/console_fixture.h"

// The first byte sets the limit, 0 to 40 (50 gives 9); the rest are key codes.
std::string CheckLineInput(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  int max = data[0] % 41;
  std::vector<int> codes(data + 1, data + size);
  // This Return ends the entry unless the input leaves an unpaired 0 before it, which takes the 13
  // as its scan code; `done` then stays false.
  codes.push_back(13);
  bool done = false;
  size_t used = 0;
  std::string want = ModelLineInput(codes, max, done, used);

  ScriptConsole console;
  for (int c : codes) console.script().key(c);
  con::gotoxy(1, 10);
  std::string got;
  bool ended = true;
  try {
    got = con::lineinput(max);
  } catch (const con::ScriptBackend::ScriptEnd&) {
    ended = false;
  }
  if (ended != done) return ended ? "the entry ended without Return" : "Return did not end the entry";
  if (!done) return {};
  if (int(got.size()) > max)
    return "entry of " + std::to_string(got.size()) + " characters, limit " + std::to_string(max);
  if (got != want) return "entry \"" + got + "\", the rules give \"" + want + "\"";
  // For 'a', 13, 'b', 13 the model uses 2 codes, so 2 must still be pending.
  if (console.script().pending() != codes.size() - used) return "keys after Return were read";
  return {};
}
