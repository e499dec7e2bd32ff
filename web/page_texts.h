// The page's own texts, Spanish as everywhere, each under the key the page
// knows it by. Marked for the catalogue like every other text: lupdate reads
// this file, translations/ostrelo_en.ts holds the English, and
// web/tools/build_site.py turns both into the page's texts when the site is
// built. Nothing compiles this file.
#pragma once

#include "core/translatable.h"

namespace ostrelo::web {

// Pairs the stable names the page uses for its labels, status lines, error messages and lesson
// titles with their Spanish wording. The table holds data only: each row puts a bare key beside a
// text wrapped in the translation macro, which also names the catalogue context it belongs to.
// Changing a text therefore touches the catalogue, while changing a key touches whatever looks the
// text up by it. Some texts are complete as they stand, and others carry numbered places for
// values known only while the page runs.
struct PageText {
  // Stays outside the translation macro, so it is the same in every language. Keys are unique
  // across the table, and nothing here enforces that: a repeated one would compile and leave two
  // texts competing for one name.
  const char* key;
  // The Spanish source wording, which together with its context identifies the entry in a Qt
  // catalogue. Rewording it, even by one accent, makes a new entry, and the English must be
  // matched to it again.
  const char* text;
};

// Places are filled by number, not by position, so a translation may reorder %1 and %2 but must
// keep each one: stepOf with 3 and 12 reads "Paso 3 de 12". The tooLarge row alone uses the
// PictureReader context, so moving it to Web would make it a separate catalogue entry. Its %3 is
// filled in, but the "8192 × 8192" beside it is fixed text; that product is 67108864, and a
// different limit means editing the wording too. The array takes its length from its rows, so
// adding one needs no count changed.
inline constexpr PageText kPageTexts[] = {
    {"title", OSTRELO_TRANSLATABLE("Web", "Ostrelo: el esqueleto de una imagen, paso a paso")},
    {"open", OSTRELO_TRANSLATABLE("Web", "Abrir imagen…")},
    {"dropHint", OSTRELO_TRANSLATABLE("Web", "o suelte una imagen sobre la página")},
    {"privacy", OSTRELO_TRANSLATABLE("Web", "La imagen nunca sale de su navegador: todo se calcula en este equipo.")},
    {"threshold", OSTRELO_TRANSLATABLE("Web", "Umbral")},
    {"auto", OSTRELO_TRANSLATABLE("Web", "Auto")},
    {"autoTip", OSTRELO_TRANSLATABLE("Web", "Umbral automático: el de Otsu para los grises de la imagen")},
    {"method", OSTRELO_TRANSLATABLE("Web", "Método")},
    {"step", OSTRELO_TRANSLATABLE("Web", "Paso")},
    {"fastForward", OSTRELO_TRANSLATABLE("Web", "Avance rápido")},
    {"stop", OSTRELO_TRANSLATABLE("Web", "Parar")},
    {"restart", OSTRELO_TRANSLATABLE("Web", "Reiniciar")},
    {"stepBack", OSTRELO_TRANSLATABLE("Web", "Paso atrás")},
    {"timeline", OSTRELO_TRANSLATABLE("Web", "Paso mostrado")},
    {"stepOf", OSTRELO_TRANSLATABLE("Web", "Paso %1 de %2")},
    {"zoom", OSTRELO_TRANSLATABLE("Web", "Zoom")},
    {"save", OSTRELO_TRANSLATABLE("Web", "Guardar imagen")},
    {"exportAnimation", OSTRELO_TRANSLATABLE("Web", "Exportar animación")},
    {"exporting", OSTRELO_TRANSLATABLE("Web", "Exportando la animación: %1 de %2 imágenes…")},
    {"exported", OSTRELO_TRANSLATABLE("Web", "Animación exportada: %1")},
    {"exportFailed", OSTRELO_TRANSLATABLE("Web", "No se puede exportar la animación: %1")},
    {"copyLink", OSTRELO_TRANSLATABLE("Web", "Copiar enlace")},
    {"linkCopied", OSTRELO_TRANSLATABLE("Web", "Enlace copiado: %1")},
    {"language", OSTRELO_TRANSLATABLE("Web", "Idioma / Language")},
    {"inspector", OSTRELO_TRANSLATABLE("Web", "Inspector")},
    {"inspectorHint", OSTRELO_TRANSLATABLE("Web", "Pulse sobre un píxel de la imagen para saber por qué se queda o se va.")},
    {"pixelAt", OSTRELO_TRANSLATABLE("Web", "Píxel %1, %2 · paso %3")},
    {"value", OSTRELO_TRANSLATABLE("Web", "Valor")},
    {"neighbours", OSTRELO_TRANSLATABLE("Web", "Vecinos desde N en sentido horario")},
    {"tests", OSTRELO_TRANSLATABLE("Web", "Pruebas del método")},
    {"yes", OSTRELO_TRANSLATABLE("Web", "sí")},
    {"no", OSTRELO_TRANSLATABLE("Web", "no")},
    {"distance", OSTRELO_TRANSLATABLE("Web", "Distancia (sin escalar)")},
    {"nearest", OSTRELO_TRANSLATABLE("Web", "Píxeles de borde más cercanos")},
    {"idle", OSTRELO_TRANSLATABLE("Web", "Seleccione una imagen a cargar.")},
    {"loadedBmp", OSTRELO_TRANSLATABLE("Web", "Archivo BMP cargado.")},
    {"loadedPicture", OSTRELO_TRANSLATABLE("Web", "Imagen cargada.")},
    {"started", OSTRELO_TRANSLATABLE("Web", "<< Algoritmo iniciado. >>")},
    {"paused", OSTRELO_TRANSLATABLE("Web", "En pausa en el paso %1.")},
    {"running", OSTRELO_TRANSLATABLE("Web", "Calculando… paso %1")},
    {"finished", OSTRELO_TRANSLATABLE("Web", "Algoritmo finalizado.")},
    {"loading", OSTRELO_TRANSLATABLE("Web", "Cargando «%1»…")},
    {"notBmp8", OSTRELO_TRANSLATABLE("Web", "No se puede leer «%1»: no es un fichero BMP de 8 bpp, o está comprimido o dañado.")},
    {"undecodable", OSTRELO_TRANSLATABLE("Web", "No se puede leer «%1»: este navegador no lo reconoce como imagen.")},
    {"fetchFailed", OSTRELO_TRANSLATABLE("Web", "No se puede traer la imagen de «%1»: %2")},
    {"tooLarge", OSTRELO_TRANSLATABLE("PictureReader", "La imagen es demasiado grande: %1 × %2 píxeles; Ostrelo abre imágenes de hasta %3 píxeles (8192 × 8192).")},
    {"noEngine", OSTRELO_TRANSLATABLE("Web", "Este navegador no puede ejecutar Ostrelo: hacen falta WebAssembly e hilos, y la página debe servirse aislada entre orígenes.")},
    {"lessons", OSTRELO_TRANSLATABLE("Web", "Lecciones")},
    {"lessonRingZs", OSTRELO_TRANSLATABLE("Web", "Un anillo con Zhang Suen, hasta el final")},
    {"lessonRingSt", OSTRELO_TRANSLATABLE("Web", "El mismo anillo con Stentiford: cuatro pasos")},
    {"lessonBlobAxis", OSTRELO_TRANSLATABLE("Web", "Eje central euclídeo de una mancha, hasta el final")},
    {"licence", OSTRELO_TRANSLATABLE("Web", "Ostrelo es software libre bajo la licencia BSD de 3 cláusulas.")},
    {"keys", OSTRELO_TRANSLATABLE("Web", "Teclas: F3 paso, Mayús+F3 paso atrás, F4 avance rápido, F10 parar, F12 reiniciar, + y − zoom.")},
    {"methodStentiford", OSTRELO_TRANSLATABLE("Web", "Stentiford")},
    {"methodAxisCityblock", OSTRELO_TRANSLATABLE("Web", "Eje Central 4-vecindad")},
    {"methodAxisChessboard", OSTRELO_TRANSLATABLE("Web", "Eje Central 8-vecindad")},
    {"methodAxisEuclidean", OSTRELO_TRANSLATABLE("Web", "Eje Central Euclídeo")},
    {"methodZhangSuen", OSTRELO_TRANSLATABLE("Web", "Zhang Suen")},
};

}  // namespace ostrelo::web
