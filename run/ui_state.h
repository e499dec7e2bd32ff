// The interface states the run control moves through. Each front end (the
// window, the batch tool, the web page) gives a state its own look.
#pragma once

namespace ostrelo {

enum UiState : int {
  STATE_IDLE = 0,
  STATE_LOADED = 1,
  STATE_LOAD_FAILED = 3,
  STATE_START = 4,
  STATE_RUNNING = 5,
  STATE_FINISHED = 7,
  // Beyond the described states: a run ended by Stop, and a run (or its
  // start) cut short because memory ran out. Both look as finished does.
  STATE_STOPPED = 8,
  STATE_OUT_OF_MEMORY = 9,
};

// `state` is one of the states above.
constexpr bool IsUiState(int state) {
  switch (state) {
    case STATE_IDLE:
    case STATE_LOADED:
    case STATE_LOAD_FAILED:
    case STATE_START:
    case STATE_RUNNING:
    case STATE_FINISHED:
    case STATE_STOPPED:
    case STATE_OUT_OF_MEMORY:
      return true;
    default:
      return false;
  }
}

}  // namespace ostrelo
