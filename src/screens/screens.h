// The editor's screens. Each is one function with its own key loop.
#pragma once

// The author's address, shown in the farewell and the editor's about box.
constexpr const char* kAuthorMail = "rashdown@example.org";

// Black background, then the whole screen cleared.
void ClearScreen();
// The animated title screen; waits for a key.
void InfoScreen();

// The game file searched for its player table, with "PLEASE WAIT [FILE
// READ]" on the screen meanwhile; nothing when it has been found already.
// DiskError as FindEXE raises it.
void FindTableShowingBanner();

// The team browser and main menu. Returns 13 (edit the player left in
// `player`) or 27 (quit).
int TeamStatistics();
// The team comparison over all eight teams; returns after a key.
void FileStatistics();
// The player editor for `player`; returns on Q or Escape.
void EditPlayer();

// Parts of the player editor.
enum class SkillKind { Bat, Bowl, Field, Run };
enum class AverageKind { Bat, Bowl };
void EnterSkill(SkillKind kind);      // the four skill dialogs
void EnterAverage(AverageKind kind);  // the two average dialogs
void RandomiseTeam();
void PickPhoto();
void ShowHelp();

// The dialogs of the browser's File menu: 0 done, 1 not done.
int SaveTeam();
int LoadTeam();

