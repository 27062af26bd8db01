/*
 * Gathers benchmark times and result rows in two process-wide containers and prints the rows as
 * one aligned table. Times have to be recorded before a row is built from them, and rows added
 * before PrintTable runs, since it shows only what is there by then. Neither container is locked.
 * The scoped directory helpers and the blocking program launcher keep no state here.
 */
#include "common.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace bench {
namespace {

std::vector<Row>& Rows() {
  static std::vector<Row> rows;
  return rows;
}

const char* MetText(int met) { return met < 0 ? "-" : met ? "yes" : "NO"; }

size_t Width(const std::string& s) {
  // Counts UTF-8 characters, not bytes, so the columns line up.
  size_t n = 0;
  // Continuation bytes look like 10xxxxxx and are skipped: "é" is C3 A9, so only C3 counts and the
  // width is 1.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string Pad(const std::string& s, size_t w) {
  size_t have = Width(s);
  return have >= w ? s : s + std::string(w - have, ' ');
}

std::map<std::string, double>& Times() {
  static std::map<std::string, double> times;
  return times;
}

}  // namespace

void RecordTime(const std::string& name, double ms) { Times()[name] = ms; }

double TimeMs(const std::string& name) {
  auto it = Times().find(name);
  // A missing name gives -1, which no real time can be, so callers test for a negative value.
  return it == Times().end() ? -1 : it->second;
}

void AddRow(Row row) { Rows().push_back(std::move(row)); }

bool AllMet() {
  for (const Row& r : Rows())
    if (r.met == 0) return false;
  return true;
}

void PrintTable() {
  // The starting widths are the lengths of the headings "what", "figure" and "goal", so short rows
  // never squeeze them.
  size_t w[3] = {4, 6, 4};
  for (const Row& r : Rows()) {
    w[0] = std::max(w[0], Width(r.what));
    w[1] = std::max(w[1], Width(r.figure));
    w[2] = std::max(w[2], Width(r.goal));
  }
  auto line = [&](const std::string& a, const std::string& b, const std::string& c,
                  const std::string& d) {
    std::printf("| %s | %s | %s | %s |\n", Pad(a, w[0]).c_str(), Pad(b, w[1]).c_str(),
                Pad(c, w[2]).c_str(), Pad(d, 4).c_str());
  };
  std::printf("\n");
  line("what", "figure", "goal", "met?");
  line(std::string(w[0], '-'), std::string(w[1], '-'), std::string(w[2], '-'), "----");
  for (const Row& r : Rows()) line(r.what, r.figure, r.goal, MetText(r.met));
  std::fflush(stdout);
}

std::string Fmt(const char* fmt, ...) {
  // Text beyond 511 bytes is cut off, not overflowed.
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

TempDir::TempDir(const std::string& hint) {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/ovsbench-" + hint + "-XXXXXX";
  // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("cannot make " + tmpl);
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

InDir::InDir(const std::string& dir) : old_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir);
}

InDir::~InDir() {
  // The error code keeps a failed return to the old directory from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::current_path(old_, ec);
}

int Spawn(const std::vector<std::string>& args, const std::string& out) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  // These pointers borrow the strings in args, which outlive the spawn call.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int st = 0;
  waitpid(pid, &st, 0);
  // A child ended by a signal has no exit status and gives -1, like a failed spawn.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace bench
