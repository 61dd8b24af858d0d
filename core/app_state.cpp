/*
 * Holds the one shared state, built when App is first called.
 */
#include "core/app_state.h"

AppState& App() {
  static AppState state;
  return state;
}

void ResetAppState() { App() = AppState{}; }
