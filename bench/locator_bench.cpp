// How long a user waits for the player table to be found, beside grep and a
// plain read of the same file, and whether the fast search gives the same
// offsets as the byte-by-byte definition.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common.h"
#include "gamedata/diskerror.h"
#include "gamedata/locator.h"
#include "gamedata/records.h"
#include "gamegen.h"
#include "sections.h"
#include "support/seams.h"

namespace bench {
namespace {

constexpr char kAnchor[] = "Very fast";
constexpr size_t kAnchorLen = 9;
constexpr size_t kTableBytes = 128 * 42;
// The search may cost half a read again on top of the read itself.
constexpr double kReadFactor = 1.5;

struct Files {
  TempDir small{"locator"};
  TempDir big{"locator-big"};
  TempDir huge{"locator-huge"};
  size_t big_bytes = 0, huge_bytes = 0;
};
std::unique_ptr<Files> files;

// The definition: a 9-byte window moved one byte at a time from file offset
// 1 on (the first window is never compared); the first match at k gives
// k + 10, provided the team-name block before the table and the table
// itself lie inside the file.
int32_t ReferenceLocate(const std::vector<uint8_t>& d) {
  for (size_t k = 1; k + kAnchorLen <= d.size(); ++k) {
    if (std::memcmp(&d[k], kAnchor, kAnchorLen) != 0) continue;
    size_t table = k + 10;
    return table >= size_t(kNameBlockBack) && table + kTableBytes <= d.size() ? int32_t(table) : -1;
  }
  return -1;
}

// Bytes that never hold a 'V', so no anchor can appear by chance.
std::vector<uint8_t> Filler(size_t size, uint32_t seed) {
  std::vector<uint8_t> d(size);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : d) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = uint8_t(x >> 24);
    if (b == 'V') b = 'v';
  }
  return d;
}

void Put(std::vector<uint8_t>& d, size_t at, const char* s, size_t len) {
  std::memcpy(&d[at], s, len);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& d) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
}

// Written a mebibyte at a time so the bench's own peak memory stays small.
void WriteBigFiller(const std::string& path, size_t mib) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  for (size_t i = 0; i < mib; ++i) {
    std::vector<uint8_t> d = Filler(1 << 20, uint32_t(1000 + i));
    f.write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
  }
}

struct Fixture {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> fx;
  fx.push_back({"generated game", MakeGame()});
  auto with = [&](std::string name, size_t size, std::vector<size_t> at,
                  const char* text = kAnchor, size_t len = kAnchorLen) {
    Fixture f{std::move(name), Filler(size, uint32_t(fx.size()))};
    for (size_t a : at) Put(f.bytes, a, text, len);
    fx.push_back(std::move(f));
  };
  with("anchor only at offset 0", 10000, {0});
  with("anchor at 0 and 3000", 10000, {0, 3000});
  with("anchor at 100: names before the file", 10000, {100});
  with("names block starts at 0", 10000, {kNameBlockBack - 10});
  with("names block one byte early", 10000, {kNameBlockBack - 11});
  with("two anchors", 10000, {1000, 2000});
  with("no anchor", 10000, {});
  with("empty file", 0, {});
  with("shorter than the anchor", 5, {});
  with("anchor with a NUL", 10000, {}, "Very\0fast", 9);
  with("anchor cut by the end", 10000, {10000 - 8}, kAnchor, 8);
  with("anchor at the end", 10000, {10000 - 9});
  with("table exactly fits", 10000, {10000 - kTableBytes - 10});
  with("table one byte short", 10000, {10000 - kTableBytes - 9});
  // Anchors across every likely block boundary of a buffered search.
  for (size_t block : {4096u, 8192u, 16384u, 32768u, 65536u, 131072u, 1u << 20})
    for (size_t back = 0; back <= kAnchorLen; ++back)
      with(Fmt("anchor at %zu-%zu", block, back), block + 8000, {block - back});
  // A near miss just before a block boundary, the real anchor after it.
  with("near miss then anchor", 70000, {65536 - 4, 65536 + 100}, kAnchor, kAnchorLen);
  Put(fx.back().bytes, 65536 - 4, "Very fas", 8);
  return fx;
}

// The game file's offset as the editor finds it, -1 for the read-phase report.
int32_t FindInFile(const std::string& dir) {
  InDir in(dir);
  ResetLocator();
  try {
    return PlayerTableOffset();
  } catch (const DiskError&) {
    return -1;
  }
}

void RegisterFor(const std::string& label, const TempDir& dir) {
  std::string game = dir.file("ovalstr.exe");
  benchmark::RegisterBenchmark(("locator/" + label + "/PlayerTableOffset").c_str(),
                               [dir = dir.path()](benchmark::State& st) {
                                 for (auto _ : st) benchmark::DoNotOptimize(FindInFile(dir));
                               })
      ->Unit(benchmark::kMillisecond);
  // grep's output goes to a file: with /dev/null it would stop at the first match.
  std::string out = dir.file("grep.out");
  benchmark::RegisterBenchmark(("locator/" + label + "/grep").c_str(),
                               [game, out](benchmark::State& st) {
                                 for (auto _ : st)
                                   Spawn({"grep", "-c", "-F", "-a", kAnchor, game}, out);
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(("locator/" + label + "/cat").c_str(),
                               [game](benchmark::State& st) {
                                 for (auto _ : st) Spawn({"cat", game}, "/dev/null");
                               })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

void AddLocatorRow(const std::string& what, const std::string& label) {
  double find = TimeMs("locator/" + label + "/PlayerTableOffset");
  double grep = TimeMs("locator/" + label + "/grep");
  double cat = TimeMs("locator/" + label + "/cat");
  if (find < 0 || grep <= 0 || cat <= 0) return;
  AddRow({what,
          Fmt("%.2f ms (grep %.2f ms, read %.2f ms: %.2f x grep, %.2f x read)", find, grep,
              cat, find / grep, find / cat),
          Fmt("< grep and <= %.1f x read", kReadFactor), find < grep && find <= kReadFactor * cat});
}

long MaxRssKb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

}  // namespace

void SetUpLocator(size_t big_mib, size_t huge_mib) {
  files = std::make_unique<Files>();
  WriteGame(files->small.file("ovalstr.exe"));
  files->big_bytes = big_mib << 20;
  files->huge_bytes = huge_mib << 20;
  WriteBigFiller(files->big.file("ovalstr.exe"), big_mib);
  WriteBigFiller(files->huge.file("ovalstr.exe"), huge_mib);
  RegisterFor("441KB", files->small);
  RegisterFor("big", files->big);
  RegisterFor("huge", files->huge);
}

void CheckLocator() {
  int bad = 0, count = 0;
  TempDir dir("locator-check");
  for (const Fixture& f : Fixtures()) {
    ++count;
    int32_t want = ReferenceLocate(f.bytes);
    int32_t pure = LocateTable(f.bytes.data(), f.bytes.size());
    WriteBytes(dir.file("ovalstr.exe"), f.bytes);
    int32_t found = FindInFile(dir.path());
    if (pure != want || found != want) {
      ++bad;
      std::printf("locator differs on %s: expected %d, LocateTable %d, PlayerTableOffset %d\n",
                  f.name.c_str(), want, pure, found);
    }
  }
  AddRow({"locator results = byte-by-byte search", Fmt("%d of %d fixtures equal", count - bad, count),
          "all equal", bad == 0});

  // A search that read the whole file into memory would show here.
  long before = MaxRssKb();
  FindInFile(files->big.path());
  long grew = MaxRssKb() - before;
  AddRow({Fmt("memory to search %zu MiB", files->big_bytes >> 20),
          Fmt("%.1f MiB more peak RSS", grew / 1024.0), "-", -1});
}

void ReportLocator() {
  AddLocatorRow("find table, 441 KB game file", "441KB");
  AddLocatorRow(Fmt("reach end, %zu MiB without anchor", files->big_bytes >> 20), "big");
  AddLocatorRow(Fmt("reach end, %zu MiB without anchor", files->huge_bytes >> 20), "huge");
}

void TearDownLocator() {
  files.reset();
  ResetLocator();
}

}  // namespace bench
