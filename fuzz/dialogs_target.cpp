// Any bytes as the text typed into the skill and average dialogs.
#include <cstdio>
#include <vector>

#include "console/script_backend.h"
#include "fixture.h"
#include "targets.h"
#include "gamedata/diskerror.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/screens.h"
#include "support/console_fixture.h"

namespace {

struct Kind {
  bool skill;
  SkillKind s;
  AverageKind a;
};

const Kind kKinds[6] = {
    {true, SkillKind::Bat, {}},  {true, SkillKind::Bowl, {}}, {true, SkillKind::Field, {}},
    {true, SkillKind::Run, {}},  {false, {}, AverageKind::Bat}, {false, {}, AverageKind::Bowl}};

// Offsets in the stored record (byte N at N - 1).
int SkillOffset(SkillKind k) {
  switch (k) {
    case SkillKind::Bat: return 2;
    case SkillKind::Bowl: return 6;
    case SkillKind::Field: return 10;
    case SkillKind::Run: break;
  }
  return 14;
}

int StoredBy(SkillKind k, int a, int b) {
  switch (k) {
    case SkillKind::Bat: return BatStored(a, b);
    case SkillKind::Bowl: return BowlStored(a, b);
    case SkillKind::Field: return FieldStored(a, b);
    case SkillKind::Run: break;
  }
  return RunStored(a, b);
}

// The record bytes the entry rules give for a typed skill text; empty when
// the text is refused. Index 16 is the running speed.
std::vector<std::pair<int, int>> SkillWrites(SkillKind k, const std::string& text) {
  int a = 0, b = 0;
  std::sscanf(text.c_str(), "%d.%d", &a, &b);
  int hi = k == SkillKind::Run ? 8 : 9;
  if (a < 1 || a > 14 || b < 0 || b > hi) return {};
  std::vector<std::pair<int, int>> w{{SkillOffset(k), StoredBy(k, a, b) & 0xFF}};
  if (k == SkillKind::Run) w.push_back({16, a / 3});
  return w;
}

// Tenths for a typed average: the rule's value when the text is a number
// with a stored form, else -1 (the old average stays).
long AverageFor(const std::string& text) {
  float f = 0;
  if (std::sscanf(text.c_str(), "%f", &f) != 1) return -1;
  double t = double(f) * 10.0;
  if (!(t >= 0.0) || t >= 65536.0) return -1;
  return long(t);
}

std::vector<std::pair<int, int>> AverageWrites(AverageKind k, const std::string& text) {
  long t = AverageFor(text);
  if (t < 0) return {};
  int low = k == AverageKind::Bat ? 4 : 8;
  return {{low, int(t % 256)}, {low + 1, int(t / 256)}};
}

std::string Run(Session& s, const Kind& kind) {
  try {
    if (kind.skill) EnterSkill(s, kind.s);
    else EnterAverage(s, kind.a);
  } catch (const con::ScriptBackend::ScriptEnd&) {
    return "the dialog waited for more keys";
  } catch (const DiskError&) {
    return "disk error";
  }
  return {};
}

}  // namespace

std::string CheckValueDialogs(const uint8_t* data, size_t size) {
  if (size < 2) return {};
  const Kind& kind = kKinds[data[0] % 6];
  FreshGame fresh;
  const GameDir& game = fresh.game();
  Session s;
  s.player = 1 + data[1] % 128;
  s.team = (s.player - 1) / 16 + 1;
  std::vector<int> codes(data + 2, data + size);
  codes.push_back(13);
  bool done = false;
  size_t used = 0;
  std::string text = ModelLineInput(codes, kind.skill ? 4 : 5, done, used);

  ScriptConsole console;
  for (size_t i = 0; i < used; ++i) console.script().key(codes[i]);
  ReadPlayerInto(s, s.player);
  std::string fault = Run(s, kind);
  if (!fault.empty() || !done) return done ? fault : std::string();

  std::vector<uint8_t> want = game.original();
  if (!text.empty()) {
    auto writes = kind.skill ? SkillWrites(kind.s, text) : AverageWrites(kind.a, text);
    size_t rec = size_t(game.table()) + size_t(s.player - 1) * kRecordSize;
    for (auto [offset, value] : writes) want[rec + size_t(offset)] = uint8_t(value);
  }
  if (game.bytes() != want) return "the game file differs from what the entry rules give for \"" + text + "\"";
  return {};
}
