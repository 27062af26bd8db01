// The player editor: one player with every attribute the editor knows,
// changed one key at a time. Every change goes to the game file at once;
// there is no save and no undo.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "gamedata/edits.h"
#include "gamedata/locator.h"
#include "gamedata/photos.h"
#include "gamedata/records.h"
#include "gamedata/storage.h"
#include "screens/idle_wait.h"
#include "screens/screens.h"
#include "teamfile/teamfile.h"

namespace {

constexpr int kAboxWidth = 18;
// The note of an undo or redo, after the prompt and its spinner (column 43).
constexpr int kNoteX = 45;
// The credit line of the about box, next to the author's address.
constexpr const char* kAuthorName = "R. Ashdown";

// Poll counts of the idle effects of the key wait.
constexpr long kAuthorStep = 1000, kClockStep = 2000;
constexpr long kPollWrap = 32000;

// Where the idle effects leave the cursor, out of the way of the fields.
void Park() { con::gotoxy(79, 25); }

void Put(int x, int y, int fg, const char* s) {
  con::gotoxy(x, y);
  con::textcolor(fg);
  con::cputs(s);
}

void Say(int fg, const char* s) {
  con::textcolor(fg);
  con::cputs(s);
}

// The about box lines: 18 columns, the text centred; a longer text whole.
void Centred(int y, const std::string& text) {
  int len = int(text.size());
  int before = len < kAboxWidth ? (kAboxWidth - len) / 2 : 0;
  int after = len < kAboxWidth ? kAboxWidth - len - before : 0;
  con::gotoxy(63, y);
  con::cprintf("%*s%s%*s", before, "", text.c_str(), after, "");
}

int Room(const Session& s) { return TeamNameRoom(s.titles, s.team); }

// ---- the screen ----------------------------------------------------------

void DrawTitles(const Session& s) {
  Put(1, 1, con::kMagenta, "Team name");
  Put(11, 1, con::kWhite, "[T] ");
  con::gotoxy(1, 2);
  con::textbackground(con::kBlue);
  con::Glyphs names;  // for the rest of the titles, whose labels hold no controls
  con::cprintf("%-*s", Room(s), s.titles[s.team].name);
  con::textbackground(con::kBlack);
  Put(58, 1, con::kMagenta, "Team abbreviation");
  Put(76, 1, con::kWhite, "[R]");
  con::gotoxy(76, 2);
  con::textbackground(con::kBlue);
  // At most the four stored bytes, even when the NUL is missing.
  con::cprintf("%-3.4s", s.titles[s.team].abbr);
  con::textbackground(con::kBlack);
  Put(12, 3, con::kCyan, "Player name ");
  Put(24, 3, con::kWhite, "[P] ");
  con::textbackground(con::kBlue);
  con::cprintf("%-20s", s.record.name);
  con::textbackground(con::kBlack);
  Put(53, 4, con::kRed, "Team ");
  Say(con::kWhite, "[ ]");
  Say(con::kRed, " Randomiser");
}

// A label ending in column 22, then the field's selector in column 24.
void Field(int x, int y, int fg, const char* label, const char* sel) {
  Put(x, y, fg, label);
  Put(24, y, con::kWhite, sel);
}

void DrawRoles(const Session& s) {
  int flags = s.record.flags;
  Field(16, 5, con::kYellow, "General", "[A] ");
  Say(con::kYellow, flags & kLeftHanded ? "Left" : "Right");
  con::cputs(" handed");
  Field(12, 6, con::kYellow, "Description", "[B] ");
  // A photo number without a row shows no description.
  int row = s.record.photo_number;
  Say(con::kYellow, row >= 0 && row < 72 ? photo[row] : "");
  Field(1, 8, con::kYellow, "All rounder/Specialist", "[C] ");
  Say(con::kYellow, flags & kAllRounder ? "All rounder" : "Specialist");
  Field(9, 9, con::kYellow, "Batsman/Bowler", "[D] ");
  Say(con::kYellow, flags & kBatsman ? "Batsman" : "Bowler");
  Field(6, 10, con::kYellow, "Keeper/Non-Keeper", "[E] ");
  Say(con::kYellow, flags & kKeeper ? "Keeper" : "Non-Keeper");
  Field(9, 12, con::kBrown, "Type of bowler", "[F] ");
  int type = s.record.bowler_type & kBowlerType;
  Say(type == 3 ? con::kRed : con::kBrown, BowlerTypeName(type, BowlerTypeText::Editor));
}

void ShowSkill(Skill s, const char* top) {
  con::textcolor(con::kLightGrey);
  con::cprintf("%2d.%d ", s.whole, s.tenth);
  Say(con::kDarkGrey, top);
}

// The average is formed in double and held in single precision; so are
// the skills it suggests.
float Average(int low, int high) { return float(ShownAverage(low, high)); }

// The skill an average suggests, when it differs from the shown one.
void ShowHint(float s, Skill shown) {
  if (s < 1) s = 1;
  if (s > 14.9f) s = 14.9f;
  int w = int(s);
  int t = int((s - w) * 10);
  if (w == shown.whole && t == shown.tenth) return;
  con::textcolor(con::kLightGrey);
  con::cputs("  ");
  con::textcolor(con::kWhite);
  con::textbackground(con::kRed);
  con::cprintf("%3.1f", s);
  con::textbackground(con::kBlack);
}

void ShowAverage(float a) {
  con::textcolor(con::kLightGrey);
  con::cprintf("%3.1f", a);
}

void DrawBatBowl(const Session& s) {
  Skill bat = BatShown(s.record.bat_skill);
  Field(16, 14, con::kLightRed, "Batting", "[G] ");
  Say(con::kLightRed, "Batting skill   : ");
  ShowSkill(bat, "/ 14.9");
  Put(24, 15, con::kWhite, "[H] ");
  Say(con::kLightRed, "Batting average : ");
  float a = Average(s.record.bat_average_low, s.record.bat_average_high);
  ShowAverage(a);
  ShowHint(float(a / 3.5), bat);

  Skill bowl = BowlShown(s.record.bowl_skill);
  Field(16, 17, con::kLightBlue, "Bowling", "[I] ");
  Say(con::kLightBlue, "Bowling skill   : ");
  ShowSkill(bowl, "/ 14.9");
  Put(24, 18, con::kWhite, "[J] ");
  Say(con::kLightBlue, "Bowling average : ");
  a = Average(s.record.bowl_average_low, s.record.bowl_average_high);
  ShowAverage(a);
  ShowHint(float((100 - a) / 7.0), bowl);
}

void DrawFieldRun(const Session& s) {
  Field(15, 20, con::kLightGreen, "Fielding", "[K] ");
  Say(con::kLightGreen, "Fielding position : ");
  if (const char* pos = FieldPositionName(s.record.field_position)) {
    Say(con::kLightGrey, pos);
  } else {
    con::textcolor(con::kRed);
    con::cprintf("?Unknown position - %d", s.record.field_position);
  }
  Put(24, 21, con::kWhite, "[L] ");
  Say(con::kLightGreen, "Fielding skill    : ");
  ShowSkill(FieldShown(s.record.field_skill), "/ 14.5");

  Field(16, 23, con::kLightCyan, "Running", "[M] ");
  Say(con::kLightCyan, "Running speed : ");
  ShowSkill(RunShown(s.record.run_skill), "/ 14.8");
  Put(24, 24, con::kWhite, "[N] ");
  Say(con::kLightCyan, "Running speed : ");
  if (const char* speed = SpeedName(s.record.run_speed)) {
    Say(con::kLightGrey, speed);
  } else {
    con::textcolor(con::kRed);
    con::cprintf("?Unknown speed: %d", s.record.run_speed);
  }
}

void DrawBadge(const Session& s) {
  con::textbackground(con::kLightGrey);
  Put(54, 8, con::kGreen, " \xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB ");
  Put(54, 9, con::kGreen, " \xBA ");
  con::textcolor(con::kYellow);
  con::cprintf("Team #%02d, Player #%02d", s.team, TeamSlotOf(s.player).slot);
  Say(con::kGreen, " \xBA ");
  Put(54, 10, con::kGreen, " \xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
      "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC ");
  con::textbackground(con::kBlack);
}

void DrawClock() {
  con::Time t = con::now();
  con::gotoxy(63, 15);
  con::textcolor(con::kWhite);
  con::textbackground(con::kLightBlue);
  con::cprintf("     %02d:%02d:%02d     ", t.hour, t.minute, t.second);
}

// Only the key wait draws the author's line, so it stays black after a
// full redraw until the first colour step.
void DrawAuthorLine(int colour) {
  con::textcolor(colour);
  con::textbackground(con::kCyan);
  Centred(19, kAuthorName);
}

void DrawAbout() {
  con::Date d = con::today();
  con::gotoxy(63, 14);
  con::textcolor(con::kWhite);
  con::textbackground(con::kLightBlue);
  con::cprintf("    %02d/%02d/%04d    ", d.day, d.month, d.year);
  DrawClock();
  con::textbackground(con::kLightCyan);
  Centred(17, PlayerTableOffset() == kEditionOffset ? "Ovalstar" : "Hallorin's Cricket");
  Centred(18, "EDITOR");
  Centred(20, "08/04/96");
  Centred(21, std::string("Version ") + kEdition);
  std::string mail = kAuthorMail;
  size_t at = mail.find('@');
  Centred(22, mail.substr(0, at));
  Centred(23, at == std::string::npos ? "" : mail.substr(at));
  con::textbackground(con::kBlack);
}

void DrawScreen(const Session& s) {
  ClearScreen();
  DrawTitles(s);
  DrawRoles(s);
  DrawBatBowl(s);
  DrawFieldRun(s);
  DrawBadge(s);
  DrawAbout();
}

void DrawPrompt(const Session& s) {
  if (s.read_only) {
    // Beyond the spinner: every change is shown and then read back unchanged.
    con::gotoxy(45, 25);
    con::textcolor(con::kLightRed);
    con::textbackground(con::kBlack);
    con::cputs(kReadOnlyNote);
  }
  con::gotoxy(1, 25);
  con::textcolor(con::kBlack);
  con::textbackground(con::kWhite);
  con::cputs("  Enter selection  (F1 - Help Screen)  : ");
  con::textcolor(con::kYellow);
  con::textbackground(con::kBlack);
  con::putch(kSpinner[0]);
  con::textcolor(con::kLightGrey);
  con::textbackground(con::kBlack);
}

// ---- the key wait ----------------------------------------------------------

// The effects due at poll count `polls`, in their fixed order: the next
// line of the author's text, the spinner's next frame, the clock.
void IdleEffects(long polls, int& author_line, int& spin_frame) {
  if (polls % kAuthorStep == 0) {
    author_line = author_line >= 15 ? 0 : author_line + 1;
    DrawAuthorLine(author_line);
    con::textcolor(con::kBlack);
    con::textbackground(con::kBlack);
    Park();
  }
  if (polls % kSpinStep == 0) {
    con::gotoxy(42, 25);
    con::textcolor(con::kYellow);
    con::textbackground(con::kBlack);
    con::putch(kSpinner[spin_frame]);
    spin_frame = spin_frame >= kSpinnerFrames - 1 ? 0 : spin_frame + 1;
    con::textcolor(con::kBlack);
    Park();
  }
  if (polls % kClockStep == 0) {
    DrawClock();
    con::textcolor(con::kBlack);
    con::textbackground(con::kBlack);
  }
}

// --- the mouse ---------------------------------------------------------------

// Each field's line, the label and the letter in brackets with it, and the
// key typed for it (the lower-case letter: capital H, K, M and P are arrows).
struct FieldPlace {
  int y, x1, x2;
  char key;
};
constexpr FieldPlace kFieldPlaces[] = {
    {1, 1, 57, 't'},  {2, 1, 70, 't'},  {1, 58, 78, 'r'}, {2, 76, 78, 'r'}, {3, 12, 47, 'p'},
    {4, 53, 71, ' '}, {5, 1, 80, 'a'},  {6, 1, 80, 'b'},  {8, 1, 53, 'c'},  {9, 1, 53, 'd'},
    {10, 1, 53, 'e'}, {12, 1, 80, 'f'}, {14, 1, 62, 'g'}, {15, 1, 62, 'h'}, {17, 1, 62, 'i'},
    {18, 1, 62, 'j'}, {20, 1, 62, 'k'}, {21, 1, 62, 'l'}, {23, 1, 62, 'm'}, {24, 1, 80, 'n'},
};

// The key a mouse event stands for, or -1: a click on a field is its
// letter (a double click two clicks), the wheel steps through the team as
// the Left and Right keys do.
int ClickKey(const con::Mouse& m, con::Mouse::Kind kind) {
  if (kind == con::Mouse::WheelUp) return ',';
  if (kind == con::Mouse::WheelDown) return '.';
  if ((kind != con::Mouse::Press && kind != con::Mouse::DoubleClick) || m.button != 1) return -1;
  for (const FieldPlace& f : kFieldPlaces)
    if (m.y == f.y && m.x >= f.x1 && m.x <= f.x2) return f.key;
  return -1;
}

// Waits for a key, or a click that stands for one, with the idle effects;
// returns its code. The console sleeps through the polls between two
// effects instead of spinning.
int WaitKey(con::Clicks& clicks) {
  long polls = 0;
  int author_line = 15, spin_frame = 0;
  for (;;) {
    IdleUntil(polls, {kAuthorStep, kSpinStep, kClockStep}, kPollWrap, con::eventwaiting,
              [&](long at) { IdleEffects(at, author_line, spin_frame); });
    const con::Event e = con::getevent();
    if (!e.is_mouse) return e.key;
    if (int key = ClickKey(e.mouse, clicks.Kind(e.mouse)); key >= 0) return key;
  }
}

// ---- keys ----------------------------------------------------------------

// Scan codes of the arrows become the keys they stand for. A typed capital
// with the same code is not told apart, so capital H, K, M and P act as
// arrows.
char Translate(int code) {
  switch (code) {
    case con::key::Right: return '.';
    case con::key::Left: return ',';
    case con::key::Up: return ']';
    case con::key::Down: return '[';
    case con::key::Esc: return 'Q';
  }
  char ch = char(code);
  return ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
}

// The navigation keys. Returns false for any other key; sets flag when a
// step stops at its limit.
bool StepKey(Session& s, char ch, int& flag) {
  int t = TeamSlotOf(s.player).team;
  switch (ch) {
    case '.':
      if (s.player < PlayerNumber(t, kSlots)) ++s.player; else flag = 1;
      return true;
    case ',':
      if (s.player > PlayerNumber(t, 1)) --s.player; else flag = 1;
      return true;
    case '>': s.player = s.player >= kPlayers ? 1 : s.player + 1; return true;
    case '<': s.player = s.player <= 1 ? kPlayers : s.player - 1; return true;
    case ']':
      if (t < kTeams) s.team = t + 1; else flag = 1;
      break;
    case '[':
      if (t > 1) s.team = t - 1; else flag = 1;
      break;
    case '}': s.team = t >= kTeams ? 1 : t + 1; break;
    case '{': s.team = t <= 1 ? kTeams : t - 1; break;
    default: return false;
  }
  if (flag == 0) s.player = PlayerNumber(s.team, 1);
  return true;
}

void Toggle(Session& s, int bit) {
  s.record.flags = int16_t(s.record.flags ^ bit);
  WritePlayer(s);
}

// Steps a value through 0..last; any value past the last gives 0.
void Cycle(Session& s, int16_t& v, int last) {
  v = int16_t(v + 1 > last ? 0 : v + 1);
  WritePlayer(s);
}

void CycleBowler(Session& s) {
  int k = (s.record.bowler_type & kBowlerType) + 1;
  if (k > kFast) k = kSpin;
  s.record.bowler_type = int16_t((s.record.bowler_type & ~kBowlerType) | k);
  WritePlayer(s);
}

// A line entry in white on blue over a field; empty means keep the old text.
std::string EntryAt(int x, int y, int max) {
  con::gotoxy(x, y);
  con::textcolor(con::kWhite);
  con::textbackground(con::kBlue);
  std::string s = con::lineinput(max);
  con::textbackground(con::kBlack);
  return s;
}

void EnterName(Session& s) {
  std::string text = EntryAt(28, 3, kMaxName);
  if (text.empty()) return;
  SetPlayerName(s.record, text);
  WritePlayer(s);
}

// Titles that would put the player table's anchor text ahead of the table
// are not taken: like an empty entry, the old text stays and nothing is
// written, so the game file can still be used.
void PutTitles(Session& s, const TeamTitle& entry) {
  TeamTitles titles = s.titles;
  titles[s.team] = entry;
  if (TitlesWouldHideTable(titles)) return;
  s.titles[s.team] = entry;
  WritePlayer(s);
}

void EnterTeamName(Session& s) {
  std::string text = EntryAt(1, 2, Room(s));
  if (text.empty()) return;
  TeamTitle entry = s.titles[s.team];
  SetTeamNameBytes(entry, text);
  PutTitles(s, entry);
}

void EnterAbbr(Session& s) {
  std::string text = EntryAt(76, 2, kAbbrSize);
  if (text.empty()) return;
  TeamTitle entry = s.titles[s.team];
  SetAbbrBytes(entry, text);
  PutTitles(s, entry);
}

// Carries out one translated key. Returns false for a key it ignores.
bool FieldKey(Session& s, char ch) {
  switch (ch) {
    case 'A': Toggle(s, kLeftHanded); break;
    case 'B': PickPhoto(s); break;
    case 'C': Toggle(s, kAllRounder); break;
    case 'D': Toggle(s, kBatsman); break;
    case 'E': Toggle(s, kKeeper); break;
    case 'F': CycleBowler(s); break;
    case 'G': EnterSkill(s, SkillKind::Bat); break;
    case 'H': EnterAverage(s, AverageKind::Bat); break;
    case 'I': EnterSkill(s, SkillKind::Bowl); break;
    case 'J': EnterAverage(s, AverageKind::Bowl); break;
    case 'K': Cycle(s, s.record.field_position, 12); break;
    case 'L': EnterSkill(s, SkillKind::Field); break;
    case 'M': EnterSkill(s, SkillKind::Run); break;
    case 'N': Cycle(s, s.record.run_speed, 4); break;
    case 'P': EnterName(s); break;
    case 'R': EnterAbbr(s); break;
    case 'T': EnterTeamName(s); break;
    case ' ': RandomiseTeam(s); break;
    case ';': ShowHelp(); break;
    default: return false;
  }
  return true;
}

}  // namespace

void PlayerEditor(Session& s) {
  int flag = 0;
  char ch = 0;
  con::Clicks clicks;
  std::string note;  // what the last undo or redo did, until the next key
  bool note_shown = false;
  do {
    con::setcursor(0);
    if (flag == 0) {
      FindTableShowingBanner();  // where the run's first read is this one
      ReadPlayerInto(s, s.player);
      s.team = TeamSlotOf(s.player).team;
      DrawScreen(s);
    }
    if (!note.empty() || note_shown) ShowNote(kNoteX, 25, 80 - kNoteX, note);
    note_shown = !note.empty();
    note.clear();
    DrawPrompt(s);
    const int code = WaitKey(clicks);
    con::textcolor(con::kLightGrey);
    con::textbackground(con::kBlack);
    con::setcursor(2);
    ch = Translate(code);
    flag = 0;
    if (ch == 'U' || ch == 'Y') {
      note = TakeBackLast(s, ch == 'U');  // the player is read again
      continue;
    }
    if (!StepKey(s, ch, flag) && !FieldKey(s, ch)) flag = 1;
  } while (ch != 'Q');
}
