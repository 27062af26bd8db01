// Taking changes back from the screens: the undo and redo keys of the team
// browser and the player editor, and the history view of the File menu,
// which lists the changes that can be taken back and steps back to a
// chosen one.
#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "gamedata/history.h"
#include "screens/screens.h"
#include "screens/session.h"

namespace {

constexpr int kListTop = 3, kListRows = 20;

// The note for a refusal: where another program changed the game, or why
// the history cannot be used.
std::string Refused(const HistoryRefusal& r, bool undo) {
  std::string verb = undo ? "Not undone: " : "Not redone: ";
  if (r.mismatch) return verb + WhereInGame(r.at) + " changed by another program";
  if (r.line.rfind("There is no", 0) == 0) return undo ? "Nothing to undo" : "Nothing to redo";
  return verb + r.line;
}

void DrawView(const History& h, const std::vector<uint64_t>& list, int bar, int top) {
  con::textbackground(con::kBlack);
  con::clrscr();
  con::gotoxy(1, 1);
  con::textcolor(con::kWhite);
  {
    con::Glyphs names;
    con::cputs(" Changes that can be taken back, newest first (" + h.name + ")");
  }
  if (list.empty()) {
    con::gotoxy(3, kListTop);
    con::textcolor(con::kLightGrey);
    con::cputs("No change to take back.");
  }
  for (int row = 0; row < kListRows && top + row < int(list.size()); ++row) {
    const HistoryRecord* r = h.Find(list[size_t(top + row)]);
    std::string line = " #" + std::to_string(r->seq) + "  " + HistoryTime(r->time) + "  " + r->what;
    line.resize(80, ' ');
    con::gotoxy(1, kListTop + row);
    const bool on = top + row == bar;
    con::textcolor(on ? con::kBlack : con::kLightGrey);
    con::textbackground(on ? con::kLightGrey : con::kBlack);
    con::Glyphs names;  // what made it may name a file as it was typed
    con::cputs(line.substr(0, 79));
  }
  con::gotoxy(1, 24);
  con::textcolor(con::kYellow);
  con::textbackground(con::kBlue);
  std::string hint = " Up/Down choose, RETURN takes back down to the chosen change, Esc leaves";
  hint.resize(79, ' ');
  con::cputs(hint);
  con::textbackground(con::kBlack);
}

}  // namespace

void ShowNote(int x, int y, int width, const std::string& note) {
  std::string line = note.substr(0, size_t(width));
  line.resize(size_t(width), ' ');
  con::gotoxy(x, y);
  con::textcolor(con::kYellow);
  con::textbackground(con::kBlack);
  {
    con::Glyphs names;
    con::cputs(line);
  }
  con::textcolor(con::kLightGrey);
}

std::string TakeBackLast(const Session& s, bool undo) {
  if (s.read_only) return kReadOnlyNote;
  HistoryRefusal refusal;
  std::vector<HistoryRecord> done = undo ? UndoChanges(1, refusal) : RedoChanges(1, refusal);
  if (done.empty()) return Refused(refusal, undo);
  return std::string(undo ? "Undone: " : "Redone: ") + done[0].what;
}

std::string HistoryView(const Session& s) {
  History h = ReadHistory();
  std::vector<uint64_t> list(h.done.rbegin(), h.done.rend());
  int bar = 0, top = 0;
  con::setcursor(0);
  for (;;) {
    top = std::clamp(top, std::max(0, bar - kListRows + 1), bar);
    DrawView(h, list, bar, top);
    const int ch = con::getkey();
    if (ch == 0) continue;  // the scan code follows
    if (ch == con::key::Esc || ch == 'q' || ch == 'Q') return {};
    if (ch == con::key::Up && bar > 0) --bar;
    if (ch == con::key::Down && bar + 1 < int(list.size())) ++bar;
    if (ch == con::key::Enter && !list.empty()) {
      if (s.read_only) return kReadOnlyNote;
      HistoryRefusal refusal;
      std::vector<HistoryRecord> done = UndoTo(list[size_t(bar)], refusal);
      if (done.empty()) return Refused(refusal, true);
      return "Undone: " + std::to_string(done.size()) + (done.size() == 1 ? " change" : " changes") +
             ", down to #" + std::to_string(list[size_t(bar)]);
    }
  }
}
