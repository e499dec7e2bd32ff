// Parsing ostrelo-batch's command line. Options may come in any order before,
// between or after the two file names; "--" ends the options, so a file name
// may begin with a dash. A repeated option keeps its last value.
#include "cli/batch_options.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "cli/batch_language.h"
#include "core/threshold.h"
#include "run/run_control.h"

namespace ostrelo {

// Spanish, as every source text; the catalogue holds the English.
const char kBatchUsage[] = QT_TRANSLATE_NOOP(
    "BatchText",
    "Uso: ostrelo-batch [--method M] [--threshold T] [--frames DIR] [--stats] [--lang L] ENTRADA SALIDA.bmp\n"
    "\n"
    "Pasa ENTRADA a blanco y negro con el umbral, le aplica un método de esqueleto hasta\n"
    "el final y escribe la imagen final en SALIDA como BMP de 8 bits. ENTRADA puede ser\n"
    "cualquier imagen: un BMP de 8 bits conserva sus colores; PNG, JPEG, GIF, TIFF, WebP,\n"
    "otros BMP y el resto de lo que Qt lee pasan a gris, (B + 2G + R) / 4, con las partes\n"
    "transparentes sobre blanco.\n"
    "\n"
    "  --method M     none | stentiford (por omisión) | axis-cityblock | axis-chessboard |\n"
    "                 axis-euclidean | zhang-suen; none solo aplica el umbral\n"
    "  --threshold T  número entero de -255 a 255 (por omisión 1): los píxeles cuyo color\n"
    "                 tiene al menos T de brillo pasan a fondo; con T negativo, los\n"
    "                 píxeles más oscuros que -T son el fondo\n"
    "  --frames DIR   escribe además cada imagen que muestra el método como\n"
    "                 DIR/frame-000001.bmp, ...\n"
    "  --stats        escribe una línea JSON con las cifras de la ejecución\n"
    "  --lang L       es (español) o en (inglés); por omisión, el idioma elegido en la\n"
    "                 ventana de Ostrelo\n"
    "  --help         escribe este texto y termina\n"
    "\n"
    "Estado de salida: 0 éxito, 1 entrada ilegible o salida que no se puede escribir,\n"
    "2 mal uso.\n");

namespace {

struct MethodName {
  std::string_view name;
  int method;
};

constexpr MethodName kMethodNames[] = {
    {"none", kNoMethod},
    {"stentiford", METHOD_STENTIFORD},
    {"axis-cityblock", METHOD_AXIS_CITYBLOCK},
    {"axis-chessboard", METHOD_AXIS_CHESSBOARD},
    {"axis-euclidean", METHOD_AXIS_EUCLIDEAN},
    {"zhang-suen", METHOD_ZHANG_SUEN},
};

std::optional<int> ParseThreshold(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  if (value < kThresholdMin || value > kThresholdMax) return std::nullopt;
  return value;
}

}  // namespace

ParsedCommandLine ParseBatchCommandLine(int argc, const char* const* argv) {
  BatchOptions options;
  std::vector<std::string_view> files;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      return HelpRequest{};
    } else if (arg == "--stats") {
      options.stats = true;
    } else if (arg == "--method" || arg == "--threshold" || arg == "--frames" || arg == "--lang") {
      if (i + 1 >= argc) return UsageError{Say(BatchText::tr("%1 necesita un valor"), std::string(arg))};
      const std::string_view value = argv[++i];
      if (arg == "--lang") {
        // Already spoken (see batch_language.h); only checked here.
        if (!LanguageFromCode(value)) {
          return UsageError{Say(BatchText::tr("--lang toma es o en, no «%1»"), std::string(value))};
        }
      } else if (arg == "--frames") {
        if (value.empty()) return UsageError{Say(BatchText::tr("--frames necesita una carpeta"))};
        options.framesDir = std::filesystem::path(value);
      } else if (arg == "--threshold") {
        const std::optional<int> threshold = ParseThreshold(value);
        if (!threshold) {
          return UsageError{Say(BatchText::tr("--threshold toma un número entero de -255 a 255, no «%1»"),
                                std::string(value))};
        }
        options.threshold = *threshold;
      } else {
        const MethodName* found = nullptr;
        for (const MethodName& entry : kMethodNames) {
          if (entry.name == value) found = &entry;
        }
        if (!found) return UsageError{Say(BatchText::tr("método desconocido «%1»"), std::string(value))};
        options.method = found->method;
        options.methodName = std::string(found->name);
      }
    } else {
      return UsageError{Say(BatchText::tr("opción desconocida «%1»"), std::string(arg))};
    }
  }
  if (files.size() != 2) return UsageError{Say(BatchText::tr("se esperaban ENTRADA y SALIDA.bmp"))};
  if (files[0].empty() || files[1].empty()) return UsageError{Say(BatchText::tr("un nombre de fichero está vacío"))};
  options.input = std::filesystem::path(files[0]);
  options.output = std::filesystem::path(files[1]);
  return options;
}

}  // namespace ostrelo
