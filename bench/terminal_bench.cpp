// The running editor in a pseudo-terminal: processor time while it waits for
// a key on each screen, the bytes it sends for typical screen changes, and
// the time from a key to the last byte of its frame beside the terminal's
// own echo.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common.h"
#include "gamegen.h"
#include "sections.h"
#include "terminal_measure.h"

namespace bench {
namespace {

constexpr double kIdleGoalPercent = 0.5;
constexpr size_t kNaiveRepaint = 18800;  // every cell with its own colour codes
constexpr int kSpinner = 24 * 80 + 41;   // the editor's spinner at (42, 25)
constexpr int kGreen = 2, kRed = 4;

using Clock = std::chrono::steady_clock;

void Fail(const std::string& what, Pty& s) {
  AddRow({what, "not reached", "-", 0});
  std::printf("%s: not reached; the screen shows:\n", what.c_str());
  for (int y = 1; y <= 25; ++y) std::printf("  |%s|\n", s.row(y).c_str());
}

// Waits `seconds` on the current screen, reading its output all the while.
void MeasureIdle(Pty& s, const std::string& where, int seconds,
                 const std::function<void(long)>& on_chunk = {}) {
  Settle(s, 50, 1000);  // the screen's own drawing is not idle time
  double cpu0 = CpuSeconds(s.pid()), run0 = RunSeconds(s.pid());
  size_t bytes0 = s.output().size();
  auto t0 = Clock::now();
  auto end = t0 + std::chrono::seconds(seconds);
  for (auto t = t0; t < end; t = Clock::now()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - t);
    long n = ReadSome(s, int(left.count()) + 1);
    if (n < 0) break;
    if (n > 0 && on_chunk) on_chunk(n);
  }
  double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  double cpu = CpuSeconds(s.pid()) - cpu0;
  double run = RunSeconds(s.pid()) - run0;
  double pct = cpu / wall * 100;
  std::string exact = run0 < 0 ? "" : Fmt(", %.1f ms by schedstat", run * 1e3);
  AddRow({"idle CPU, " + where,
          Fmt("%.2f %% (%.0f ms in %.0f s%s; %.0f B/s sent)", pct, cpu * 1e3, wall,
              exact.c_str(), double(s.output().size() - bytes0) / wall),
          Fmt("< %.1f %% of a core", kIdleGoalPercent), pct < kIdleGoalPercent});
}

struct Change {
  size_t bytes = 0, cells = 0, least = 0;
  bool touches_status = false;
};

// Sends a key and measures what it costs on the wire until the screen settles.
Change Measure(Pty& s, const std::function<void()>& press,
               const std::function<bool()>& done) {
  Snapshot before = TakeSnapshot(s);
  size_t b0 = s.output().size();
  press();
  s.wait_for(done, 10000);
  Settle(s, 50);
  Snapshot after = TakeSnapshot(s);
  std::vector<int> idx = Changed(before, after);
  Change c{s.output().size() - b0, idx.size(), MinimalBytes(after, idx), false};
  for (int i : idx) c.touches_status |= i / 80 == 23;
  return c;
}

void FullChangeRow(const std::string& what, const Change& c) {
  AddRow({what, Fmt("%zu B for %zu changed cells (least %zu B)", c.bytes, c.cells, c.least),
          Fmt("< %zu B (naive repaint)", kNaiveRepaint), c.bytes < kNaiveRepaint});
}

void BarMoves(Pty& s) {
  Change best;
  for (int i = 0; i < 3; ++i) {
    int row = 18 + i;
    Change c = Measure(s, [&] { s.key(VTERM_KEY_DOWN); },
                       [&] { return s.bg(1, row) == kGreen; });
    // The browse hint may flip during a move; such a move says nothing.
    if (c.touches_status || c.cells == 0) continue;
    if (best.bytes == 0 || c.bytes < best.bytes) best = c;
  }
  if (best.bytes == 0) return AddRow({"bar move (Down)", "not measured", "-", 0});
  AddRow({"bar move (Down)",
          Fmt("%zu B for %zu changed cells (least %zu B)", best.bytes, best.cells, best.least),
          Fmt("< 1.5 x least = %.0f B", 1.5 * double(best.least)),
          double(best.bytes) < 1.5 * double(best.least)});
}

// In the editor's idle wait: the bytes of the refreshes that move only the spinner.
void EditorIdle(Pty& s, int seconds) {
  Snapshot prev = TakeSnapshot(s);
  std::vector<size_t> steps;
  size_t least = 0;
  MeasureIdle(s, "player editor", seconds, [&](long n) {
    Snapshot now = TakeSnapshot(s);
    std::vector<int> idx = Changed(prev, now);
    if (idx.size() == 1 && idx[0] == kSpinner) {
      steps.push_back(size_t(n));
      least = MinimalBytes(now, idx);
    }
    prev = std::move(now);
  });
  if (steps.empty()) return AddRow({"editor spinner step", "no step seen", "-", 0});
  std::sort(steps.begin(), steps.end());
  AddRow({"editor spinner step",
          Fmt("%zu B (median of %zu; least %zu B)", steps[steps.size() / 2], steps.size(), least),
          "-", -1});
}

// How long after a key was written to the terminal the last byte of the
// frame it causes arrived: the bytes read up to the one that completes
// what done() looks for (a frame goes out in one write). The median of
// kLatencyRuns keys.
constexpr int kLatencyRuns = 21;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

double KeyToFrameMs(Pty& s, const std::function<void()>& press, const std::function<bool()>& done) {
  Settle(s, 30, 1000);
  const auto t0 = Clock::now();
  press();
  if (!s.wait_for(done, 5000)) return -1;
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The row the browser's selection bar is on, 0 when none.
int BarRow(const Pty& s) {
  for (int y = 1; y <= 25; ++y)
    if (s.bg(1, y) == kGreen) return y;
  return 0;
}

// The floor: a pseudo-terminal's own echo of a key, with no program at all.
double EchoMs() {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
  std::vector<double> times;
  for (int i = 0; i < kLatencyRuns; ++i) {
    const auto t0 = Clock::now();
    if (write(master, "x", 1) != 1) break;
    pollfd p{master, POLLIN, 0};
    char c;
    if (poll(&p, 1, 1000) <= 0 || read(master, &c, 1) != 1) break;
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  close(slave);
  close(master);
  return Median(times);
}

void LatencyRow(const std::string& what, const std::vector<double>& runs, double echo) {
  const double ms = Median(runs);
  if (ms < 0 || echo <= 0) return AddRow({what, "not measured", "-", 0});
  AddRow({what, Fmt("%.2f ms (%.0f x the tty's echo)", ms, ms / echo), "-", -1});
}

}  // namespace

void RunTerminal(int idle_seconds) {
  TempDir dir("terminal");
  WriteGame(dir.file("ovalstr.exe"));
  // HOME is fixed so a user's own terminfo cannot change the figures.
  Pty s(dir.path(), {"HOME=/tmp"});

  if (!s.wait_for([&] { return s.bg(15, 12) == kRed; }, 30000))
    return Fail("title screen", s);
  AddRow({"start-up and the whole title animation", Fmt("%zu B", s.output().size()), "-", -1});
  MeasureIdle(s, "title screen", idle_seconds);

  Change first = Measure(s, [&] { s.chr(' '); },
                         [&] { return s.row(2).find("Statistics for") != std::string::npos; });
  if (s.row(2).find("Statistics for") == std::string::npos) return Fail("team browser", s);
  FullChangeRow("first full screen (browser after title)", first);
  MeasureIdle(s, "team browser", idle_seconds);
  BarMoves(s);
  const double echo = EchoMs();
  AddRow({"tty echo of a key (the floor)", echo < 0 ? "not measured" : Fmt("%.3f ms", echo), "-", -1});
  std::vector<double> moves;
  for (int i = 0; i < kLatencyRuns; ++i) {
    const int from = BarRow(s), to = from + (i % 2 ? -1 : 1);
    moves.push_back(KeyToFrameMs(s, [&] { s.key(i % 2 ? VTERM_KEY_UP : VTERM_KEY_DOWN); },
                                 [&] { return s.bg(1, to) == kGreen && s.bg(1, from) != kGreen; }));
  }
  LatencyRow("key to frame, bar move", moves, echo);
  std::string title = s.row(2);
  FullChangeRow("next team (Right)", Measure(s, [&] { s.key(VTERM_KEY_RIGHT); },
                                             [&] { return s.row(2) != title; }));

  s.key(VTERM_KEY_ENTER);
  if (!s.wait_text("Enter selection", 25)) return Fail("player editor", s);
  EditorIdle(s, idle_seconds);
  // A player edit: the batting hand, written to the game file at once (the
  // journal and its syncs included); the first makes the safety copy.
  s.chr('a');
  if (!s.wait_text("handed", 5)) return Fail("player edit", s);
  std::vector<double> edits;
  for (int i = 0; i < kLatencyRuns; ++i) {
    const bool left = s.screen().find("Left handed") != std::string::npos;
    const std::string now = left ? "Right handed" : "Left handed", was = left ? "Left handed" : "Right handed";
    edits.push_back(KeyToFrameMs(s, [&] { s.chr('a'); }, [&] {
      const std::string screen = s.screen();
      return screen.find(now) != std::string::npos && screen.find(was) == std::string::npos;
    }));
  }
  LatencyRow("key to frame, player edit (A: batting hand)", edits, echo);

  s.chr(';');
  if (!s.wait_text("Press any key to return to the editor", 24)) return Fail("help screen", s);
  MeasureIdle(s, "help screen", idle_seconds);

  s.key(VTERM_KEY_ESCAPE);
  if (!s.wait_text("Enter selection", 25)) return Fail("editor after help", s);
  s.key(VTERM_KEY_ESCAPE);
  if (!s.wait_text("Statistics for", 2)) return Fail("browser after editor", s);
  s.key(VTERM_KEY_ESCAPE);
  int status = s.wait_exit();
  if (status != 0) AddRow({"editor quits after the run", Fmt("exit status %d", status), "0", 0});
}

}  // namespace bench
