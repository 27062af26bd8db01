/*
 * Builds the message for a window smaller than kCols x kRows. TooSmallLines first collects whole
 * texts, chosen by which dimension falls short and by the host, and only then wraps each one to
 * the window's width. The cut to the window's height comes last and drops lines from the end, so
 * the texts are added in order of importance.
 */
#include "console/size_advice.h"

#include <cstdio>

#include "console/console.h"

namespace con {

namespace {

// The words of `text` in lines of at most `width` columns.
std::vector<std::string> Wrap(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line, word;
  auto flush_word = [&] {
    if (word.empty()) return;
    // The 1 is the joining space: at width 10, "Make the" and "window" would need 15, so the line
    // is closed first.
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    word.clear();
    while (static_cast<int>(line.size()) > width) {  // a word longer than the width
      lines.push_back(line.substr(0, static_cast<size_t>(width)));
      // The rest stays in line so that the next word can join it: at width 5, "terminal" gives
      // "termi" and leaves "nal".
      line.erase(0, static_cast<size_t>(width));
    }
  };
  for (char c : text) {
    if (c == ' ') flush_word();
    else word += c;
  }
  flush_word();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Which edge of a console window to drag for what is missing.
const char* Edge(int more_cols, int more_rows) {
  if (more_cols <= 0) return "bottom edge down";
  if (more_rows <= 0) return "right edge out";
  return "bottom right corner out";
}

}  // namespace

std::vector<std::string> TooSmallLines(int cols, int rows, Host host) {
  char first[80];
  std::snprintf(first, sizeof first, "ovsedit needs an %d x %d terminal (now %d x %d)", kCols, kRows, cols, rows);
  std::vector<std::string> texts = {first};
  // Positive means missing. At least one must be, or the first branch below would ask for zero or
  // fewer rows.
  const int more_rows = kRows - rows, more_cols = kCols - cols;
  std::string what;
  if (more_cols <= 0)
    what = "Make the window " + (more_rows == 1 ? std::string("one row") : std::to_string(more_rows) + " rows") +
           " taller.";
  else if (more_rows <= 0)
    what = "Make the window " + (more_cols == 1 ? std::string("one column") : std::to_string(more_cols) + " columns") +
           " wider.";
  else
    what = "Make the window at least 80 columns wide and 25 rows tall.";
  texts.push_back(what);
  // The status line costs a row, not width, so the hint is no use when only columns are short.
  if (host == Host::kTmuxWithStatus && more_rows > 0)
    texts.push_back("In tmux the status line takes a row; to give it back: tmux set status off");
  if (host == Host::kWindowsConsole)
    texts.push_back(std::string("Drag the window's ") + Edge(more_cols, more_rows) +
                    ", or set the size in the console's Properties: Layout, Window size.");
  texts.push_back("The editor goes on when the window is large enough; until then keys are ignored. "
                  "Ctrl+C ends it.");
  std::vector<std::string> lines;
  for (const std::string& text : texts) {
    if (!lines.empty()) lines.emplace_back();  // a blank line between the texts
    for (std::string& line : Wrap(text, cols)) lines.push_back(std::move(line));
  }
  if (static_cast<int>(lines.size()) > rows) lines.resize(static_cast<size_t>(rows > 0 ? rows : 0));
  return lines;
}

}  // namespace con
