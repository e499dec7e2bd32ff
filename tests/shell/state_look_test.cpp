// The window's look of each run state: slider, status text and the command
// bound to each toolbar slot; a converted picture's loaded state reads
// "Imagen".
#include <QtTest>
#include <array>
#include <optional>
#include <string>

#include "shell/state_look.h"

namespace ostrelo::test {
namespace {

constexpr int U = ID_UNBOUND;

struct LookRow {
  int state;
  bool slider;
  const char* status;  // null: the status line is left as it is
  std::array<int, kToolbarSlotCount> bindings;
};

constexpr LookRow kLooks[] = {
    {STATE_IDLE, false, "Seleccione BMP a cargar.", {57601, U, U, U, U}},
    {STATE_LOADED, true, "Archivo BMP cargado.", {57601, 32774, U, U, U}},
    {STATE_LOAD_FAILED, true, "No es un fichero BMP de 8 bpp, o est\xC3\xA1 comprimido.", {57601, 32774, U, U, U}},
    {STATE_START, false, "<< Algoritmo iniciado. >>", {U, 32774, 32775, 32783, U}},
    {STATE_RUNNING, false, nullptr, {U, 32774, 32775, 32783, U}},
    {STATE_FINISHED, false, "Algoritmo finalizado.", {57601, U, U, U, 32782}},
    {STATE_STOPPED, false, "Algoritmo detenido.", {57601, U, U, U, 32782}},
    {STATE_OUT_OF_MEMORY, false, "Memoria insuficiente: el algoritmo se ha interrumpido.", {57601, U, U, U, 32782}},
};

}  // namespace

class StateLookTest : public QObject {
  Q_OBJECT

 private slots:
  void eachStateHasItsSliderStatusTextAndBindings() {
    for (const LookRow& row : kLooks) {
      const StateLook* look = LookOf(row.state);
      QVERIFY2(look, std::to_string(row.state).c_str());
      QCOMPARE(look->sliderEnabled, row.slider);
      QCOMPARE(look->statusText, row.status ? std::optional<std::string>(row.status) : std::nullopt);
      QVERIFY(look->slotCommands == row.bindings);
    }
    for (int notAState : {-1, 2, 6, 10, 57601}) QCOMPARE(LookOf(notAState), nullptr);
  }

  // A picture converted from another kind is no BMP file: only its loaded
  // state's text differs, and only that state's.
  void aConvertedPictureLoadsAsAnImage() {
    for (const LookRow& row : kLooks) {
      const StateLook* bmp = LookOf(row.state, PictureSource::Bmp8File);
      const StateLook* converted = LookOf(row.state, PictureSource::ConvertedPicture);
      QVERIFY(bmp && converted);
      QCOMPARE(converted->sliderEnabled, bmp->sliderEnabled);
      QVERIFY(converted->slotCommands == bmp->slotCommands);
      QCOMPARE(converted->statusText,
               row.state == STATE_LOADED ? std::optional<std::string>("Imagen cargada.") : bmp->statusText);
    }
  }
};

}  // namespace ostrelo::test

QTEST_MAIN(ostrelo::test::StateLookTest)
#include "state_look_test.moc"
