// What the benchmark sections share: the table of results and a temporary
// directory that is removed again.
#pragma once

#include <string>
#include <vector>

namespace bench {

// One line of the final table. `met` is 1 or 0 against the goal, -1 when the
// figure has no goal of its own.
struct Row {
  std::string what, figure, goal;
  int met = -1;
};

void AddRow(Row row);
void PrintTable();
// True when every row with a goal met it.
bool AllMet();

// printf into a std::string.
std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A fresh directory under $TMPDIR (or /tmp), removed with its files.
class TempDir {
 public:
  explicit TempDir(const std::string& hint);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes `dir` the current directory for a scope (the game file is found there).
class InDir {
 public:
  explicit InDir(const std::string& dir);
  ~InDir();
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;

 private:
  std::string old_;
};

}  // namespace bench

namespace bench {

// Runs a program found on PATH with its output to the file `out`; its exit
// status, or -1.
int Spawn(const std::vector<std::string>& args, const std::string& out);

// Mean real time per iteration of a finished Google Benchmark run, by name;
// negative when it did not run.
void RecordTime(const std::string& name, double ms);
double TimeMs(const std::string& name);
}  // namespace bench
