// File/Save...: the current team, as stored in the game file, written to a
// team file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "console/console.h"
#include "gamedata/locator.h"
#include "gamedata/storage.h"
#include "screens/dialog_parts.h"
#include "teamfile/dialog.h"
#include "teamfile/filename.h"
#include "teamfile/teamfile.h"

namespace {

// A file written beside its final name and moved over it only when whole,
// so a save that fails half-way never costs the old file.
class ReplacementFile {
 public:
  explicit ReplacementFile(const std::string& path) : target_(LinkTarget(path)) {
    struct stat old;
    bool exists = stat(target_.c_str(), &old) == 0;
    // Replacing by rename would also get past a file the user made read-only.
    if (exists && access(target_.c_str(), W_OK) != 0) return;
    std::string tmpl = target_ + ".XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return;
    temp_ = tmpl;
    fchmod(fd, exists ? (old.st_mode & 07777) : NewFileMode());
    file_.reset(fdopen(fd, "wb"));
    if (!file_) close(fd);
  }
  ~ReplacementFile() {
    file_.reset();
    if (!temp_.empty() && !committed_) std::remove(temp_.c_str());
  }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool is_open() const { return file_ != nullptr; }

  void Line(const std::string& s) {
    // Team files are DOS text on every host.
    if (std::fwrite(s.data(), 1, s.size(), file_.get()) != s.size() ||
        std::fwrite("\r\n", 1, 2, file_.get()) != 2)
      failed_ = true;
  }

  // Flushes, syncs and closes the file, then puts it in place; false when
  // any of that fails (a full disk, a quota, a file size limit).
  bool Commit() {
    std::FILE* f = file_.release();
    bool ok = !failed_ && std::fflush(f) == 0 && !std::ferror(f) && fsync(fileno(f)) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    committed_ = true;
    return true;
  }

 private:
  // A team file reached through a symbolic link is replaced where it lies,
  // as writing it in place would; the link stays.
  static std::string LinkTarget(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : path;
  }

  static mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
  }

  std::string target_, temp_;
  File file_;
  bool failed_ = false, committed_ = false;
};

void DrawSaveBox() {
  con::textbackground(7);
  con::textcolor(0);
  DrawBoxLine(12, kFileBoxWidth, box::TopLeft, box::TopRight);
  DialogRow(13, " \xB3 Old filename: ");
  con::textcolor(4);
  {
    con::Glyphs names;
    con::cprintf("%-8.8s", Team[team].name);
  }
  con::textcolor(0);
  con::cputs("         \xB3 ");
  DrawBoxLine(14, kFileBoxWidth, box::TeeLeft, box::TeeRight);
  DialogRow(15, " \xB3 New filename: ");
  InputField(8, "         \xB3 ");
  DrawBoxLine(16, kFileBoxWidth, box::TeeLeft, box::TeeRight);
  DrawBoxLine(17, kFileBoxWidth, box::Vertical, box::Vertical, ' ');
  DrawBoxLine(18, kFileBoxWidth, box::BottomLeft, box::BottomRight);
}

std::string Bounded(const char* s, size_t size) { return std::string(s, strnlen(s, size)); }

// Lines 1..49 of the team file; the players are read from the game file
// twice, once per section, as the file shows them. Reading the first
// player also brings the team's name and abbreviation from the game file.
void WriteTeamFile(ReplacementFile& out, int t) {
  GetPlayer((t - 1) * 16 + 1);
  const std::string name = Bounded(Team[t].name, sizeof Team[t].name);
  const std::string abbr = Bounded(Team[t].abbr, sizeof Team[t].abbr);
  out.Line("File_Summary V4.20:");
  out.Line(std::string(19, '='));
  out.Line("");
  out.Line("Team_number:       " + std::to_string(t));
  out.Line("Team_name:         " + name);
  out.Line("Team_abbreviation: " + abbr);
  out.Line("");
  out.Line("-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  out.Line("");
  out.Line("");
  for (int p = 1; p <= 16; ++p) {
    GetPlayer((t - 1) * 16 + p);
    out.Line(SummaryLine(Player));
  }
  for (const char* s : {"", "", "Do NOT change the following data..", "", "", "RAW_Data:", ""})
    out.Line(s);
  for (int p = 1; p <= 16; ++p) {
    GetPlayer((t - 1) * 16 + p);
    out.Line(RawLine(Player));
  }
}

}  // namespace

bool SaveTeamFile(int t, const std::string& path) {
  ReplacementFile out(path);
  if (!out.is_open()) return false;
  WriteTeamFile(out, t);
  return out.Commit();
}

int SaveTeam() {
  DrawSaveBox();
  std::string stem = ReadStem(15);
  if (stem.empty()) return 1;
  const std::string file = stem.substr(0, 8) + ".OVS";
  con::textbackground(7);
  con::gotoxy(5, 17);
  con::textcolor(0);
  con::cputs("Saving ");
  con::textcolor(4);
  con::cprintf("%s...", file.c_str());

  if (!SaveTeamFile(team, TeamFilePath(stem.substr(0, 8)))) {
    MessageAndKey(17, 4, "Error during save. Press a key");
    return 1;
  }
  MessageAndKey(17, 1, "Success. Press a key");
  return 0;
}
