// The editor's screens. Each is one function with its own key loop.
#pragma once

#include "gamedata/edits.h"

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
// The team browser and main menu. Returns kEditPlayer, the player left in
// `player`, or kQuit.
BrowserExit TeamBrowser();
// The team comparison over all eight teams; returns after a key.
void TeamComparison();
// The player editor for `player`; returns on Q or Escape.
void PlayerEditor();

// Parts of the player editor.
enum class AverageKind { Bat, Bowl };
void EnterSkill(SkillKind kind);      // the four skill dialogs
void EnterAverage(AverageKind kind);  // the two average dialogs
void RandomiseTeam();
void PickPhoto();
void ShowHelp();

// The dialogs of the browser's File menu: 0 done, 1 not done.
int SaveTeam();
int LoadTeam();

