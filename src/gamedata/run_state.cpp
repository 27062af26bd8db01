// The one object of game data's state (run_state.h).
#include "gamedata/run_state.h"

GameDataState& State() {
  static GameDataState state;
  return state;
}
