// The editor's screens. Each is one function with its own key loop.
#pragma once

#include <string>

#include "gamedata/edits.h"
#include "screens/session.h"

// The author's address, shown in the farewell and the editor's about box.
constexpr const char* kAuthorMail = "rashdown@example.org";

// Black background, then the whole screen cleared.
void ClearScreen();
// The animated title screen; waits for a key.
void TitleScreen();

// The game file searched for its player table, with "PLEASE WAIT [FILE
// READ]" on the screen meanwhile; nothing when it has been found already.
// DiskError as PlayerTableOffset raises it.
void FindTableShowingBanner();

// How the team browser was left: to edit a player, or to end the run. The
// values are the codes of Return and Escape, the keys that mean them.
enum BrowserExit { kEditPlayer = 13, kQuit = 27 };
// The team browser and main menu for s.team. Returns kEditPlayer, the
// player left in s.player, or kQuit.
BrowserExit TeamBrowser(Session& s);
// The team comparison over all eight teams; returns after a key.
void TeamComparison(Session& s);
// The player editor for s.player; returns on Q or Escape.
void PlayerEditor(Session& s);

// Parts of the player editor, each changing s.record (player s.player).
enum class AverageKind { Bat, Bowl };
void EnterSkill(Session& s, SkillKind kind);      // the four skill dialogs
void EnterAverage(Session& s, AverageKind kind);  // the two average dialogs
void RandomiseTeam(Session& s);                   // all of team s.team
void PickPhoto(Session& s);
void ShowHelp();

// The undo (u) and redo (y) keys of the browser and the player editor: the
// last change taken back or put back; the one-line note of what was done
// (a read-only game is refused).
std::string TakeBackLast(const Session& s, bool undo);
// The File menu's history view: the changes that can be taken back, and a
// step back to a chosen one. The note of what was done; empty if nothing.
std::string HistoryView(const Session& s);
// A note padded to `width` cells at x, y (blanks when empty).
void ShowNote(int x, int y, int width, const std::string& note);

// The dialogs of the browser's File menu, for team s.team: 0 done, 1 not done.
int SaveTeam(Session& s);
int LoadTeam(Session& s);

