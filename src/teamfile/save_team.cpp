// File/Save...: the current team, as stored in the game file, written to a
// team file.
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
#include "platform/platform.h"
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
    // Replacing by rename would also get past a file the user made read-only.
    if (plat::KindOf(target_) != plat::Kind::Missing && access(target_.c_str(), W_OK) != 0) return;
    file_ = std::make_unique<plat::AtomicFile>(target_);
  }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  bool is_open() const { return file_ && file_->is_open(); }

  void Line(const std::string& s) {
    // Team files are DOS text on every host.
    if (std::fwrite(s.data(), 1, s.size(), file_->stream()) != s.size() ||
        std::fwrite("\r\n", 1, 2, file_->stream()) != 2)
      failed_ = true;
  }

  // Flushes the file to disk and puts it in place; false when any of that
  // fails (a full disk, a quota, a file size limit).
  bool Commit() { return !failed_ && file_->Commit(); }

 private:
  // A team file reached through a symbolic link is replaced where it lies,
  // as writing it in place would; the link stays.
  static std::string LinkTarget(const std::string& path) {
    return plat::IsLink(path) ? plat::ResolveLinks(path) : path;
  }

  std::string target_;
  std::unique_ptr<plat::AtomicFile> file_;
  bool failed_ = false;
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
// twice, once per section, as the file shows them.
void WriteTeamFile(ReplacementFile& out) {
  const std::string name = Bounded(Team[team].name, sizeof Team[team].name);
  const std::string abbr = Bounded(Team[team].abbr, sizeof Team[team].abbr);
  out.Line("File_Summary V4.20:");
  out.Line(std::string(19, '='));
  out.Line("");
  out.Line("Team_number:       " + std::to_string(team));
  out.Line("Team_name:         " + name);
  out.Line("Team_abbreviation: " + abbr);
  out.Line("");
  out.Line("-=-=-=-=-=-=-=-=-=-=-=-=-=-");
  out.Line("");
  out.Line("");
  for (int p = 1; p <= 16; ++p) {
    GetPlayer((team - 1) * 16 + p);
    out.Line(SummaryLine(Player));
  }
  for (const char* s : {"", "", "Do NOT change the following data..", "", "", "RAW_Data:", ""})
    out.Line(s);
  for (int p = 1; p <= 16; ++p) {
    GetPlayer((team - 1) * 16 + p);
    out.Line(RawLine(Player));
  }
}

}  // namespace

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

  ReplacementFile out(TeamFilePath(stem.substr(0, 8)));
  if (!out.is_open()) {
    MessageAndKey(17, 4, "Error during save. Press a key");
    return 1;
  }
  WriteTeamFile(out);
  if (!out.Commit()) {
    MessageAndKey(17, 4, "Error during save. Press a key");
    return 1;
  }
  MessageAndKey(17, 1, "Success. Press a key");
  return 0;
}
