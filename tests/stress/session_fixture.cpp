/*
 * Drives the whole program with repeatable random input and judges the game file it leaves.
 * RandomKeys turns a seed into steps, and RunSession queues them on a WatchedScript and restarts
 * the program until the script runs out or a disk error is raised. On each key read the script
 * inspects the console's screen to learn which team slots a load has replaced. CheckGameBytes
 * needs that set, because a loaded slot is held to a looser rule than the others. The three checks
 * return an empty string on success and a description of the fault otherwise.
 */
#include "session_fixture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "console/console.h"
#include "gamedata/records.h"
#include "screens/browser_menus.h"
#include "shell/shell.h"

namespace {

bool Shows(int x, int y, std::string_view text) {
  const con::Screen& s = con::screen();
  for (size_t i = 0; i < text.size(); ++i)
    if (s.at(x + int(i), y).ch != uint8_t(text[i])) return false;
  return true;
}

}  // namespace

// The screen is inspected before the key is handed over, so it still shows what the program drew
// while waiting. The snapshot is renewed at each read under the prompt, so the last one precedes
// the key that starts the load.
int WatchedScript::read_key() {
  if (Shows(5, 20, "Success. Press a key")) {  // the load dialog's closing message
    std::vector<uint8_t> now = game_.bytes();
    // An empty snapshot, meaning no prompt was seen since the last load, also lands here; equal
    // sizes keep the memcmp below within both buffers.
    if (now.size() != before_load_.size()) {
      ADD_FAILURE() << "a load succeeded without its dialog seen asking for a name";
    } else {
      const size_t table = size_t(game_.table());
      for (int t = 1; t <= kTeams; ++t) {
        const size_t at = table + size_t(t - 1) * kTeamBlockSize;
        if (std::memcmp(now.data() + at, before_load_.data() + at, kTeamBlockSize) != 0) loaded_.insert(t);
      }
    }
    before_load_.clear();
  } else if (Shows(9, 15, "Filename:")) {  // the load dialog waits for a name
    before_load_ = game_.bytes();
  }
  // The exchange empties fault_ before the call, so the harm is done once and injected() can tell
  // that it happened.
  if (fault_ && reads_ == fault_at_) std::exchange(fault_, nullptr)();
  ++reads_;
  return ScriptBackend::read_key();
}

// The blank screen keeps text left by an earlier session from matching in Shows.
Attached::Attached(con::Backend& b) {
  con::screen() = con::Screen{};
  con::attach(&b);
}

Attached::~Attached() { con::attach(nullptr); }

std::string ChangesOutsideOwned(const std::vector<uint8_t>& before,
                                const std::vector<uint8_t>& after, int32_t base) {
  if (before.size() != after.size()) return "the game file's size changed";
  // These 110 bytes are the 78-byte name block followed by eight abbreviations of 4 bytes, which
  // start at base - 328.
  const size_t titles = size_t(base - 406), titles_end = size_t(base - 296);
  const size_t table = size_t(base), table_end = table + 128 * kRecordSize;
  std::string out;
  for (size_t i = 0; i < before.size(); ++i) {
    bool owned = (i >= titles && i < titles_end) || (i >= table && i < table_end);
    if (!owned && before[i] != after[i]) out += " " + std::to_string(i);
  }
  return out.empty() ? out : "changed outside the owned ranges at" + out;
}

std::string CheckTitles(const std::vector<uint8_t>& game, int32_t base) {
  size_t o = size_t(base - 406);
  const size_t end = o + kNameBlockSize;
  // The loop's ++o steps over the NUL just found. An empty name passes, and the eighth NUL may be
  // the block's last byte, but not beyond it.
  for (int t = 1; t <= kTeams; ++t, ++o) {
    while (o < end && game[o] != 0) ++o;
    if (o == end) return "team name " + std::to_string(t) + " has no NUL inside the block";
  }
  for (int t = 1; t <= kTeams; ++t)
    if (game[size_t(base - 328 + (t - 1) * 4 + 3)] != 0)
      return "abbreviation " + std::to_string(t) + " has no NUL";
  return {};
}

namespace {

using GameBytes = std::array<uint8_t, 11>;

// Sorting the players' entries makes the result independent of their order in the team while still
// counting duplicates, so a lost or doubled player shows up.
std::vector<GameBytes> TeamGameBytes(const std::vector<uint8_t>& game, int32_t base, int t) {
  static const int kOffsets[9] = {0, 1, 3, 7, 11, 13, 15, 17, 19};  // byte1, 2, 4 ... 20
  std::vector<GameBytes> out;
  for (int p = 1; p <= kSlots; ++p) {
    const uint8_t* rec = game.data() + base + (PlayerNumber(t, p) - 1) * kRecordSize;
    GameBytes g{};
    for (int i = 0; i < 9; ++i) g[size_t(i)] = rec[kOffsets[i]];
    // Only the bits the editor does not interpret are kept: 0x07 becomes 0x04 here, so a change in
    // the low two bits goes unnoticed.
    g[9] = rec[20] & 0xFC;
    g[10] = rec[21] & 0xF0;
    out.push_back(g);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::string CheckGameBytes(const std::vector<uint8_t>& before,
                           const std::vector<uint8_t>& after, int32_t base,
                           const std::set<int>& loaded) {
  // Gathered from all teams, since a team file can be saved from one slot and loaded into another.
  std::set<GameBytes> any;
  for (int t = 1; t <= kTeams; ++t)
    for (const GameBytes& g : TeamGameBytes(before, base, t)) any.insert(g);
  for (int t = 1; t <= kTeams; ++t) {
    std::vector<GameBytes> now = TeamGameBytes(after, base, t);
    if (!loaded.count(t)) {
      if (TeamGameBytes(before, base, t) != now)
        return "team " + std::to_string(t) + " lost or changed uninterpreted game bytes";
      continue;
    }
    // Team files are saved from this game only, so a loaded player's game
    // bytes are those of some player the game had.
    for (const GameBytes& g : now)
      if (!any.count(g)) return "loaded team " + std::to_string(t) + " has game bytes no player had";
  }
  return {};
}

namespace {

const int kScans[] = {con::key::Up,   con::key::Down, con::key::Left, con::key::Right,
                      con::key::F1,   con::key::AltF, con::key::AltH, con::key::PgDn,
                      con::key::End,  con::key::Del,  con::key::Home, con::key::PgUp};
const char* const kTexts[] = {"12.5", "1.9", "14", "0.5", "abc", "45.5", "6553.5", "-3",
                              "1e9",  "13.6", "2.5", "99999", "AB", "Smith", "TEAMA"};

// Printable characters without the slash: typed file names must stay in
// the test's own directory.
int Printable(std::mt19937& rng) {
  // Gives codes 32 to 125.
  int c = 32 + int(rng() % 94);
  return c == '/' ? '\\' : c;
}

// The unsigned char keeps bytes above 127 from becoming negative key codes.
void Text(std::vector<Step>& out, const std::string& s) {
  for (unsigned char c : s) out.push_back({false, c});
  out.push_back({false, con::key::Enter});
}

// The File menu's Open or Save with one of a few names, so that loads find
// the files that saves wrote.
void FileDialog(std::vector<Step>& out, std::mt19937& rng) {
  static const char* const names[] = {"TEAMA", "teamb", "T"};
  // An extended key takes two reads, a 0 and then its scan code. The space at the end answers the
  // closing message.
  out.push_back({false, 0});
  out.push_back({false, con::key::AltF});
  out.push_back({false, rng() % 2 ? 'O' : 'S'});
  Text(out, names[rng() % std::size(names)]);
  out.push_back({false, ' '});
}

// The hot letters of all the browser's menus, from their table.
std::string MenuLetters() {
  std::string letters;
  for (const Menu& m : Menus())
    for (const MenuItem& item : m.items) letters += item.Letter();
  return letters;
}

// A mix that reaches every screen: menus and their letters, field letters,
// dialog texts, arrows and function keys, now and then an idle pause long
// enough for the idle effects.
void AddStep(std::vector<Step>& out, std::mt19937& rng) {
  // r picks one of 100 equal shares, and each test takes those below its bound that earlier tests
  // left: r < 40 after r < 28 is 12 percent. Changing a bound therefore alters the next share too.
  unsigned r = rng() % 100;
  auto key = [&out](int c) { out.push_back({false, c}); };
  if (r < 28) return key(Printable(rng));
  // The doubled dot makes a decimal point twice as likely as any one digit.
  if (r < 40) return key("0123456789.."[rng() % 12]);
  if (r < 48) return key(con::key::Enter);
  if (r < 50) return key(con::key::Esc);
  if (r < 54) return key(' ');
  if (r < 68) {
    key(0);
    return key(kScans[rng() % std::size(kScans)]);
  }
  if (r < 73) return Text(out, kTexts[rng() % std::size(kTexts)]);
  if (r < 82) {
    static const std::string letters = MenuLetters();
    const int c = letters[rng() % letters.size()];
    // Adds 32 to try the lower-case form as well, such as 'O' (79) to 'o' (111).
    return key(rng() % 2 ? c : c + ('a' - 'A'));
  }
  if (r < 88) return key('a' + int(rng() % 20));
  if (r < 91) return key(128 + int(rng() % 128));
  if (r < 92) return key(con::key::Backspace);
  if (r < 94) return FileDialog(out, rng);
  if (r < 96) return out.push_back({true, long(1 + rng() % 70000)});
  key(1 + int(rng() % 31));
}

}  // namespace

// count is a minimum, since one AddStep may append several steps: a file dialog naming TEAMA adds
// 10, so 9999 steps can grow to 10009. The same seed and count give the same list.
std::vector<Step> RandomKeys(uint32_t seed, size_t count) {
  std::mt19937 rng(seed);
  std::vector<Step> out;
  while (out.size() < count) AddStep(out, rng);
  return out;
}

// The loop has no exit but an exception. A run cut off by ScriptEnd or DiskError is not counted
// and gets no after_run call, so a caller must check the final state itself. Other exceptions pass
// through, with Attached still detaching the script.
Outcome RunSession(WatchedScript& script, const std::vector<Step>& steps,
                   const std::function<void()>& after_run) {
  for (const Step& s : steps) s.pause ? script.pause(s.value) : script.key(int(s.value));
  Attached attached(script);
  Outcome out;
  try {
    for (;;) {
      RunProgram();
      // Releases the file locks under the current directory, which must be the game's, before the
      // next run starts in this same process.
      EndOfRun(".");
      ++out.runs;
      after_run();
    }
  } catch (const con::ScriptBackend::ScriptEnd&) {
  } catch (const DiskError& e) {
    out.error = e.phase;
  }
  return out;
}
