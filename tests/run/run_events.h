// The run control's four events, for tests and benchmarks that watch a run
// from outside or put the events into a state of their own. The program
// itself only asks the run control's questions.
#pragma once

#include "run/manual_reset_event.h"
#include "run/run_control.h"

namespace ostrelo {

struct RunEvents {
  static const ManualResetEvent& Iniciado(const RunControl& run) { return run.iniciado_; }
  static const ManualResetEvent& Avanzar(const RunControl& run) { return run.avanzar_; }
  static const ManualResetEvent& AvanzarFinal(const RunControl& run) { return run.avanzarFinal_; }
  static const ManualResetEvent& Detener(const RunControl& run) { return run.detener_; }
};

}  // namespace ostrelo
