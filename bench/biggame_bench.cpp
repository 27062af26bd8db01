// A change to a big game file, as a user makes it: the first one of a run
// on a game without a safety copy (the copy made and checked), and a later
// run's change (the copy there checked against the game). Beside them the
// floors: a copy of the file with fsync, and a plain read.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common.h"
#include "gamedata/diskerror.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "gamegen.h"
#include "sections.h"
#include "support/seams.h"

namespace bench {
namespace {

// Goals: the first change within 2 x a copy with fsync, a later one within
// 2 x a read.
constexpr double kFirstFactor = 2;
constexpr double kLaterFactor = 2;
constexpr int kRounds = 5;

std::unique_ptr<TempDir> dir;
size_t game_bytes = 0;
int skill = 100;

// One run's change of player 1 (a new run: nothing found yet).
void ChangePlayer() {
  InDir in(dir->path());
  ResetLocator();
  PlayerAndTitles r = ReadPlayerAndTitles(1);
  r.player.bat_skill = uint8_t(skill = skill == 100 ? 101 : 100);
  try {
    PutPlayer(1, r.player, r.titles);
  } catch (const DiskError& e) {
    std::fprintf(stderr, "biggame: %s\n", e.reason.c_str());
    throw;
  }
}

// What cp does, with an fsync before the copy counts as made.
void CopyAndSync(const std::string& from, const std::string& to) {
  std::vector<char> buf(128 * 1024);
  int in = open(from.c_str(), O_RDONLY), out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ssize_t n;
  while ((n = read(in, buf.data(), buf.size())) > 0)
    if (write(out, buf.data(), size_t(n)) != n) break;
  fsync(out);
  close(out);
  close(in);
}

void SyncFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  fsync(fd);
  close(fd);
}

template <class F>
double Ms(F&& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void AddRatioRow(const std::string& what, double ms, double floor, const char* floor_name, double factor) {
  if (ms < 0 || floor <= 0) return;
  AddRow({what, Fmt("%.0f ms (%s %.0f ms: %.2f x)", ms, floor_name, floor, ms / floor),
          Fmt("<= %.0f x %s", factor, floor_name), ms <= factor * floor});
}

}  // namespace

void SetUpBigGame(size_t mib) {
  dir = std::make_unique<TempDir>("biggame");
  game_bytes = mib << 20;
  GameSpec spec;
  spec.size = game_bytes;
  WriteGame(dir->file("ovalstr.exe"), spec);
  // On the disk before anything is timed: a later fsync would write it too.
  SyncFile(dir->file("ovalstr.exe"));
}

// Each figure beside its floor taken right before it, in rounds, so that
// a busy disk weighs on both alike; the medians count.
void ReportBigGame() {
  const std::string game = dir->file("ovalstr.exe"), copy = dir->file("ovalstr.bak"),
                    plain = dir->file("plain.tmp");
  std::vector<double> floor_first, first, floor_later, later;
  for (int round = 0; round < kRounds; ++round) {
    floor_first.push_back(Ms([&] { CopyAndSync(game, plain); }));
    unlink(plain.c_str());
    SyncFile(game);
    first.push_back(Ms(ChangePlayer));
    SyncFile(game);
    floor_later.push_back(Ms([&] { Spawn({"cat", game}, "/dev/null"); }));
    later.push_back(Ms(ChangePlayer));
    unlink(copy.c_str());
  }
  const size_t mib = game_bytes >> 20;
  AddRatioRow(Fmt("first change, %zu MiB game (copy made)", mib), Median(first), Median(floor_first),
              "copy+fsync", kFirstFactor);
  AddRatioRow(Fmt("later change, %zu MiB game (copy checked)", mib), Median(later), Median(floor_later),
              "read", kLaterFactor);
}

void TearDownBigGame() {
  dir.reset();
  ResetLocator();
}

}  // namespace bench
