/*
 * Each run state is paired in one constant table with the slider flag, status text and toolbar
 * commands that go with it, and LookOf searches that table row by row. The pointers it returns
 * lead into function-local statics, built on first use and kept until the program ends, so callers
 * free nothing. One state and source pair gets a variant copied from its row.
 */
#include "shell/state_look.h"

#include "core/translatable.h"

namespace ostrelo {
namespace {

struct StateRow {
  int state;
  StateLook look;
};

// The order inside each command list is the slot order 0, 2, 3, 4, 5: STATE_LOADED has ID_STEP at
// index 1, which is slot 2. A state added here needs the array size raised in both places.
const std::array<StateRow, 8>& StateTable() {
  static const std::array<StateRow, 8> table{{
      {STATE_IDLE,
       {false, OSTRELO_TRANSLATABLE("StateLook", "Seleccione BMP a cargar."), {ID_OPEN_BMP, ID_UNBOUND, ID_UNBOUND, ID_UNBOUND, ID_UNBOUND}}},
      {STATE_LOADED,
       {true, OSTRELO_TRANSLATABLE("StateLook", "Archivo BMP cargado."), {ID_OPEN_BMP, ID_STEP, ID_UNBOUND, ID_UNBOUND, ID_UNBOUND}}},
      {STATE_LOAD_FAILED,
       {true,
        OSTRELO_TRANSLATABLE("StateLook", "No es un fichero BMP de 8 bpp, o está comprimido."),
        {ID_OPEN_BMP, ID_STEP, ID_UNBOUND, ID_UNBOUND, ID_UNBOUND}}},
      {STATE_START,
       {false, OSTRELO_TRANSLATABLE("StateLook", "<< Algoritmo iniciado. >>"), {ID_UNBOUND, ID_STEP, ID_FAST_FORWARD, ID_STOP, ID_UNBOUND}}},
      // Fast forward keeps the status line as the start left it.
      {STATE_RUNNING,
       {false, std::nullopt, {ID_UNBOUND, ID_STEP, ID_FAST_FORWARD, ID_STOP, ID_UNBOUND}}},
      {STATE_FINISHED,
       {false, OSTRELO_TRANSLATABLE("StateLook", "Algoritmo finalizado."), {ID_OPEN_BMP, ID_UNBOUND, ID_UNBOUND, ID_UNBOUND, ID_RESTART}}},
      {STATE_STOPPED,
       {false, OSTRELO_TRANSLATABLE("StateLook", "Algoritmo detenido."), {ID_OPEN_BMP, ID_UNBOUND, ID_UNBOUND, ID_UNBOUND, ID_RESTART}}},
      {STATE_OUT_OF_MEMORY,
       {false,
        OSTRELO_TRANSLATABLE("StateLook", "Memoria insuficiente: el algoritmo se ha interrumpido."),
        {ID_OPEN_BMP, ID_UNBOUND, ID_UNBOUND, ID_UNBOUND, ID_RESTART}}},
  }};
  return table;
}

}  // namespace

const StateLook* LookOf(int state, PictureSource source) {
  for (const StateRow& row : StateTable()) {
    if (row.state != state) continue;
    // The loaded state's text names BMP files; any other picture is "Imagen".
    if (state == STATE_LOADED && source == PictureSource::ConvertedPicture) {
      // Built once, on the first such call; only STATE_LOADED gets here, so the captured row is
      // the same each time. Slider and commands still follow the table.
      static const StateLook kPictureLoaded = [&row] {
        StateLook look = row.look;
        look.statusText = OSTRELO_TRANSLATABLE("StateLook", "Imagen cargada.");
        return look;
      }();
      return &kPictureLoaded;
    }
    return &row.look;
  }
  return nullptr;
}

}  // namespace ostrelo
