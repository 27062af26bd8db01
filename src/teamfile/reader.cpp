// The loading rules: a team file's header, the raw section found by the
// file's fixed layout (or, in a file edited by hand, by the word
// "RAW_Data:"), and its sixteen raw lines.
#include "teamfile/reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "teamfile/teamfile.h"

namespace {

constexpr size_t kWordBuffer = 101;  // the reader's word buffer, less its NUL
constexpr size_t kNameColumns = 25;  // the part of a raw line taken as the name
constexpr size_t kPlayerName = 20;   // what the game keeps of a player's name
// Lines of the layout: the header ends with line 6, line 32 holds the word
// "RAW_Data:", line 33 is empty and lines 34 to 49 are the raw lines.
constexpr size_t kHeaderLines = 6;
constexpr size_t kRawDataLine = 32;

bool IsSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// Characters of a DOS text file, whichever line ends it has: CR LF and a
// lone LF both end a line and read as one LF.
class TextReader {
 public:
  explicit TextReader(std::string_view s) : s_(s) {}

  int Peek() const {
    if (at_ >= s_.size()) return EOF;
    if (s_[at_] == '\r' && at_ + 1 < s_.size() && s_[at_ + 1] == '\n') return '\n';
    return static_cast<unsigned char>(s_[at_]);
  }

  int Get() {
    int c = Peek();
    if (c != EOF) at_ += (c == '\n' && s_[at_] == '\r') ? 2 : 1;
    return c;
  }

  // A white-space separated word; false at the end of the text or for a
  // word longer than the word buffer.
  bool Word(std::string& w) {
    while (Peek() != EOF && IsSpace(Peek())) Get();
    w.clear();
    while (Peek() != EOF && !IsSpace(Peek())) {
      if (w.size() == kWordBuffer) return false;
      w += static_cast<char>(Get());
    }
    return !w.empty();
  }

  // The rest of the line, its end consumed; false when the text has ended.
  bool Line(std::string& s) {
    s.clear();
    if (Peek() == EOF) return false;
    for (int c = Get(); c != EOF && c != '\n'; c = Get()) s += static_cast<char>(c);
    return true;
  }

  void SkipBlanks() {
    while (Peek() == ' ') Get();
  }

  size_t at() const { return at_; }

 private:
  std::string_view s_;
  size_t at_ = 0;
};

// The lines of the text without their ends, as TextReader reads them.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

// A header line: its label, which must be `label`, and its value from the
// first non-blank character to the line end. A value of blanks alone (the
// editor stores a blank abbreviation as three blanks) is saved as nothing
// after the label and reads back empty.
bool ReadValue(TextReader& in, const char* label, std::string& value) {
  std::string w;
  if (!in.Word(w) || w != label) return false;
  in.SkipBlanks();
  return in.Line(value);
}

// "File_Summary V4.20:", the equals signs, "Team_number:" and its number,
// then the team name and abbreviation lines. The version, the equals signs
// and the number are read and not used.
bool ReadHeader(TextReader& in, TeamFileData& tf) {
  std::string w;
  if (!in.Word(w) || w != "File_Summary") return false;
  for (int i = 0; i < 2; ++i)
    if (!in.Word(w)) return false;
  if (!in.Word(w) || w != "Team_number:" || !in.Word(w)) return false;
  return ReadValue(in, "Team_name:", tf.name) && ReadValue(in, "Team_abbreviation:", tf.abbr);
}

// The line holding the word "RAW_Data:" and nothing else.
bool IsRawDataLine(std::string_view line) {
  size_t from = 0;
  while (from < line.size() && IsSpace(static_cast<unsigned char>(line[from]))) ++from;
  line.remove_prefix(from);
  constexpr std::string_view kWord = "RAW_Data:";
  return line.substr(0, kWord.size()) == kWord && IsBlank(line.substr(kWord.size()));
}

// Every word of the summary must fit the word buffer, as it must when the
// summary is read word by word.
bool WordsFit(std::string_view summary) {
  TextReader in(summary);
  std::string w;
  while (in.Word(w)) {
  }
  return in.Peek() == EOF;
}

// The sixteen raw lines by the fixed layout, when the file has it: the
// header in lines 1 to 6 and "RAW_Data:" on line 32. Then no word of the
// summary, not even a player's name holding "RAW_Data:", can be mistaken
// for the start of the raw section.
bool RawLinesByLayout(std::string_view text, size_t header_end,
                      const std::vector<std::string_view>& lines, std::vector<std::string>& raw) {
  if (std::count(text.begin(), text.begin() + header_end, '\n') != kHeaderLines) return false;
  if (lines.size() < kRawDataLine + 1 + kSlots) return false;
  if (!IsRawDataLine(lines[kRawDataLine - 1]) || !IsBlank(lines[kRawDataLine])) return false;
  const char* summary_end = lines[kRawDataLine - 1].data();
  if (!WordsFit(text.substr(header_end, size_t(summary_end - text.data()) - header_end))) return false;
  raw.assign(lines.begin() + kRawDataLine + 1, lines.begin() + kRawDataLine + 1 + kSlots);
  return true;
}

// A file edited by hand: words up to the first "RAW_Data:", the rest of its
// line and the empty line after it, then sixteen lines.
bool RawLinesByWord(TextReader& in, std::vector<std::string>& raw) {
  std::string w;
  do {
    if (!in.Word(w)) return false;
  } while (w != "RAW_Data:");
  std::string rest, line;
  if (!in.Line(rest) || !IsBlank(rest) || !in.Line(line) || !IsBlank(line)) return false;
  raw.assign(kSlots, {});
  for (std::string& l : raw)
    if (!in.Line(l)) return false;
  return true;
}

// A raw line: the name is its first 25 characters less trailing blanks (the
// first character always stays), the coded word the one word after them.
bool ParseRawLine(std::string_view line, PlayerRecord& p) {
  if (line.size() < kNameColumns) return false;
  size_t end = line.find_last_not_of(' ', kNameColumns - 1);
  std::string_view name = line.substr(0, end == std::string_view::npos ? 1 : end + 1);
  size_t from = line.find_first_not_of(" \t", kNameColumns);
  if (from == std::string_view::npos) return false;
  size_t to = line.find_first_of(" \t", from);
  if (to != std::string_view::npos && !IsBlank(line.substr(to))) return false;
  p = PlayerRecord{};
  std::memcpy(p.name, name.data(), std::min(name.size(), kPlayerName));
  const size_t len = to == std::string_view::npos ? line.size() - from : to - from;
  return DecodeWord(std::string(line.substr(from, len)), p);
}

}  // namespace

std::optional<TeamFileData> ParseTeamFile(std::string_view text) {
  if (text.size() > kMaxTeamFile) return std::nullopt;
  const std::vector<std::string_view> lines = SplitLines(text);
  for (std::string_view l : lines)
    if (l.size() > kMaxTeamFileLine) return std::nullopt;
  TextReader in(text);
  TeamFileData tf;
  if (!ReadHeader(in, tf)) return std::nullopt;
  std::vector<std::string> raw;
  if (!RawLinesByLayout(text, in.at(), lines, raw) && !RawLinesByWord(in, raw)) return std::nullopt;
  for (size_t p = 0; p < kSlots; ++p)
    if (!ParseRawLine(raw[p], tf.players[p])) return std::nullopt;
  return tf;
}

// The file is opened only when it is a regular file, so a FIFO or a device
// never keeps the editor waiting, and never more of it is read than a team
// file can hold.
std::optional<TeamFileData> ReadTeamFile(const std::string& path) {
  plat::File f = plat::OpenRegular(path, "rb");
  if (!f) return std::nullopt;
  std::optional<plat::FileId> id = plat::IdOfFile(f.get());
  if (!id || id->size > int64_t(kMaxTeamFile)) return std::nullopt;
  std::string text(kMaxTeamFile + 1, '\0');
  size_t n = std::fread(text.data(), 1, text.size(), f.get());
  if (std::ferror(f.get()) || n > kMaxTeamFile) return std::nullopt;
  text.resize(n);
  return ParseTeamFile(text);
}
