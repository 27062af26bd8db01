// The editor's screens. Each is one function with its own key loop.
#pragma once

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

// The 72 rows of the photo table; row 0 is empty.
extern const char* const photo[72];
