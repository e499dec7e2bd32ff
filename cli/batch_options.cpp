// Parsing ostrelo-batch's command line. Options may come in any order before,
// between or after the file names; "--" ends the options, so a file name
// may begin with a dash. A repeated option keeps its last value. With
// --out-dir every file name is an INPUT; without it there are exactly two.
#include "cli/batch_options.h"

#include <cctype>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/batch_language.h"
#include "core/threshold.h"
#include "algorithms/method_table.h"
#include "imageio/picture_writer.h"

namespace ostrelo {

// Spanish, as every source text; the catalogue holds the English.
const char kBatchUsage[] = QT_TRANSLATE_NOOP(
    "BatchText",
    "Uso: ostrelo-batch [--method M] [--threshold T] [--frames DIR] [--stats] [--lang L]\n"
    "                   [--explain X,Y[,K]] [--animation FICHERO.gif [--fps N] [--max-frames N]]\n"
    "                   [--overlay FICHERO.png] [--compare HOJA.png] [--analysis FICHERO]\n"
    "                   [--prune L] [--reconstruction FICHERO] ENTRADA SALIDA.bmp\n"
    "     ostrelo-batch [--method M] [--threshold T] [--stats] [--lang L] --out-dir DIR [-j N]\n"
    "                   [--skip-existing] [--analysis csv|json|graphml] ENTRADA...\n"
    "\n"
    "Pasa ENTRADA a blanco y negro con el umbral, le aplica un método de esqueleto hasta\n"
    "el final y escribe la imagen final en SALIDA como BMP de 8 bits. ENTRADA puede ser\n"
    "cualquier imagen: un BMP de 8 bits conserva sus colores; PNG, JPEG, GIF, TIFF, WebP,\n"
    "otros BMP y el resto de lo que Qt lee pasan a gris, (B + 2G + R) / 4, con las partes\n"
    "transparentes sobre blanco.\n"
    "\n"
    "  --method M     none | %1\n"
    "                 (por omisión stentiford); none solo aplica el umbral\n"
    "  --threshold T  número entero de -255 a 255 (por omisión 1): los píxeles cuyo color\n"
    "                 tiene al menos T de brillo pasan a fondo; con T negativo, los\n"
    "                 píxeles más oscuros que -T son el fondo. otsu: el umbral de Otsu de\n"
    "                 los niveles de gris de cada imagen, los píxeles oscuros son el objeto\n"
    "                 (--stats lo muestra)\n"
    "  --frames DIR   escribe además cada imagen que muestra el método como\n"
    "                 DIR/frame-000001.bmp, ...\n"
    "  --stats        escribe una línea JSON con las cifras de la ejecución (una por ENTRADA):\n"
    "                 method, width, height, threshold, publishes, object_before,\n"
    "                 object_after, seconds y, en los métodos de adelgazamiento,\n"
    "                 marked_per_frame (los píxeles que marca cada paso)\n"
    "  --lang L       es (español) o en (inglés); por omisión, el idioma elegido en la\n"
    "                 ventana de Ostrelo\n"
    "  --out-dir DIR  procesa cada ENTRADA y escribe DIR/NOMBRE.bmp, donde NOMBRE es el\n"
    "                 nombre del fichero de ENTRADA sin su última extensión: fotos/gato.png\n"
    "                 da DIR/gato.bmp. Se rechazan dos ENTRADAS con el mismo NOMBRE. Sigue\n"
    "                 tras un fichero que falla y termina con un resumen en la salida de\n"
    "                 errores\n"
    "  -j N, --jobs N procesa N ficheros a la vez (por omisión: los núcleos que puede usar)\n"
    "  --skip-existing  con --out-dir, deja en paz cada ENTRADA cuyo DIR/NOMBRE.bmp ya\n"
    "                 existe, para repetir un trabajo interrumpido\n"
    "  --explain X,Y[,K]\n"
    "                 escribe un objeto JSON que explica por qué el píxel de la columna X,\n"
    "                 fila Y (desde 0) de la imagen K se va o se queda; la imagen 0 es la\n"
    "                 umbralizada, la K la que muestra el paso K, la última si falta K.\n"
    "                 Campos: x, y, frame, value (0 objeto, 50 marcado, 255 fondo, si no\n"
    "                 gris), neighbours (los ocho valores desde N en sentido horario, null\n"
    "                 fuera de la imagen), tests (los del propio método, cada uno {name,\n"
    "                 value, holds}) y verdict (en español; en el adelgazamiento, lo que el\n"
    "                 paso siguiente hace con el píxel); el eje central añade distance (sin\n"
    "                 escalar), count y nearest (los píxeles de borde más cercanos a igual\n"
    "                 distancia, como [x, y]) y local_maximum; el esqueleto morfológico, k\n"
    "                 (la erosión del paso), depth (las erosiones que resiste) y skeleton_k\n"
    "                 (la k que lo añade al esqueleto, null si ninguna)\n"
    "  --animation FICHERO.gif\n"
    "                 escribe además la ejecución como GIF animado en bucle: cada imagen es\n"
    "                 la que --frames escribe para ese paso, la última durante 2 s; --stats\n"
    "                 da entonces el paso de cada imagen en animation_frames\n"
    "  --fps N        imágenes por segundo de la animación, de 1 a 50 (por omisión 10)\n"
    "  --max-frames N exactamente N imágenes como mucho, al menos 2 (por omisión 300). Una\n"
    "                 ejecución más larga conserva la primera y la última imagen y los dos\n"
    "                 lados de cada cambio de etapa (el eje central: borde, distancias,\n"
    "                 esqueleto), y completa las N con la imagen central de cada uno de unos\n"
    "                 tramos iguales de las demás; si no caben todas, entra antes la primera\n"
    "                 imagen de cada etapa que la anterior a ella\n"
    "  --overlay FICHERO.png\n"
    "                 escribe además los píxeles de objeto de la imagen final en rojo sobre\n"
    "                 la imagen original aclarada: cada nivel de gris g (su luminancia) como\n"
    "                 128 + g/2\n"
    "  --compare HOJA.png\n"
    "                 aplica además todos los métodos a la imagen umbralizada, a la vez en\n"
    "                 hilos propios, y escribe sus resultados en una hoja con el tiempo, los\n"
    "                 pasos y los píxeles de objeto que deja cada método; con --stats, antes\n"
    "                 una línea JSON por método (method, seconds, steps, object_after)\n"
    "  --analysis FICHERO\n"
    "                 escribe además el análisis del esqueleto final (sus píxeles de objeto):\n"
    "                 una fila por rama en .csv, resumen y ramas en .json, o el grafo de\n"
    "                 extremos, uniones, píxeles aislados y ciclos en .graphml, según la\n"
    "                 extensión; con --out-dir, csv, json o graphml escribe DIR/NOMBRE.EXT;\n"
    "                 --stats añade el resumen en analysis (ver README)\n"
    "  --prune L      al acabar el método, poda las ramas de extremo a unión más cortas\n"
    "                 que L píxeles (un número mayor que 0), la más corta primero: un paso\n"
    "                 por rama y uno más con el resultado, que --frames y --animation\n"
    "                 incluyen; --analysis analiza el esqueleto podado y --stats añade\n"
    "                 pruned_branches (ver README); con --explain, de la última imagen del\n"
    "                 método en adelante el veredicto es el de la poda, p. ej. «rama de\n"
    "                 3,41 px < 10: se poda»\n"
    "  --reconstruction FICHERO\n"
    "                 escribe además la forma reconstruida desde el esqueleto (.bmp o .png):\n"
    "                 en negro lo recuperado, en rojo el objeto que no se recupera. Solo con\n"
    "                 morphological (recupera el objeto exacto) y los ejes centrales (la unión\n"
    "                 de los discos de los píxeles del esqueleto); --stats añade recovered, la\n"
    "                 parte del objeto recuperada, de 0 a 1\n"
    "  --help         escribe este texto y termina\n"
    "\n"
    "En un terminal, la salida de errores muestra una barra de progreso.\n"
    "Estado de salida: 0 éxito, 1 entrada ilegible o salida que no se puede escribir (con\n"
    "--out-dir: algún fichero falló), 2 mal uso.\n");

// `message` goes in as it is, so callers translate it first. The result ends in a newline and can
// be printed without adding one.
std::string UsageErrorText(const std::string& message) {
  return "ostrelo-batch: " + message + "\n" +
         Say(BatchText::tr("Pruebe «ostrelo-batch --help» para ver todas las opciones.")) + "\n";
}

namespace {

// Shared by ParseValueOption and BatchMethodName, so the name read for kNoMethod is also the name
// given back for it.
constexpr std::string_view kNoMethodName = "none";

// The upper limit of -j. The error text takes it as %2, so raising it here changes the message
// too.
constexpr int kMaxJobs = 1024;

}  // namespace

// kNoMethod is answered before the table is searched. An id the table does not have gives an empty
// name rather than an error, so callers that print it must expect that.
std::string_view BatchMethodName(int method) {
  if (method == kNoMethod) return kNoMethodName;
  const MethodInfo* info = FindMethod(method);
  return info ? info->batchName : std::string_view();
}

// The names come from the method table, joined by " | " and put in at %1 of the usage text, so a
// method added to the table shows up in the help by itself. The texts in kBatchUsage must keep
// that %1 in each language.
std::string BatchUsage() {
  std::string names;
  for (const MethodInfo& method : Methods()) {
    if (!names.empty()) names += " | ";
    names += method.batchName;
  }
  return Say(BatchText::tr(kBatchUsage), names);
}

namespace {

// A whole number from `min` to `max`, nothing else.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text, std::int64_t min, std::int64_t max) {
  // Read as 64 bits even for options kept as int: a number too large for int is still parsed here
  // and then refused by `max`, so the callers' casts to int lose nothing.
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // from_chars takes a minus sign but no plus sign or leading blank, and stops at the first
  // character it cannot use: "12x" leaves stop at the x, short of end, and is refused. A number
  // beyond 64 bits comes back as an error, not as a wrapped value.
  if (text.empty() || error != std::errc() || stop != end || value < min || value > max) return std::nullopt;
  return value;
}

// The checks that need the whole command line.
std::optional<UsageError> CheckFileNames(BatchOptions& options, const std::vector<std::string_view>& files) {
  // An empty argument reaches the list because the parser takes anything shorter than two
  // characters for a file name. It is looked for before the names are counted, so it gets its own
  // message.
  for (const std::string_view file : files) {
    if (file.empty()) return UsageError{Say(BatchText::tr("un nombre de fichero está vacío"))};
  }
  if (options.outDir) {
    if (files.empty()) return UsageError{Say(BatchText::tr("--out-dir necesita al menos una ENTRADA"))};
    if (options.framesDir) return UsageError{Say(BatchText::tr("--frames toma una ENTRADA y una SALIDA, no --out-dir"))};
    // In this mode `input` and `output` stay empty and `inputs` holds the names in command-line
    // order, repeated ones included; equal output names are not looked for here.
    options.inputs.assign(files.begin(), files.end());
    return std::nullopt;
  }
  // -j accepts nothing below 1, so jobs is 0 exactly when the option was not given. That makes the
  // default value serve as the test for its use.
  if (options.jobs != 0 || options.skipExisting) {
    return UsageError{Say(BatchText::tr("-j y --skip-existing van con --out-dir"))};
  }
  if (files.size() != 2) return UsageError{Say(BatchText::tr("se esperaban ENTRADA y SALIDA.bmp"))};
  // Only the order among the file names counts: in "a.png --stats b.bmp" a.png is the input and
  // b.bmp the output.
  options.input = std::filesystem::path(files[0]);
  options.output = std::filesystem::path(files[1]);
  return std::nullopt;
}

// `file` ends in `extension` (lower case), in any case, after some name.
bool HasExtension(const std::filesystem::path& file, std::string_view extension) {
  std::string found = file.extension().string();
  // Only the last extension is compared: "a.gif.PNG" gives ".PNG", lowered to ".png". The cast to
  // unsigned char is needed because tolower is undefined for negative values, which the bytes of
  // an accented letter have where char is signed.
  for (char& c : found) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return found == extension && file.filename() != file.extension();
}

bool IsPngName(const std::filesystem::path& file) { return HasExtension(file, ".png"); }

// Expects `arg` to be --animation, --fps or --max-frames, as the caller has checked: whatever is
// not one of the first two is treated as --max-frames.
std::optional<UsageError> ParseAnimationOption(std::string_view arg, std::string_view value, BatchOptions& options) {
  if (arg == "--animation") {
    if (value.empty()) return UsageError{Say(BatchText::tr("--animation necesita un nombre de fichero"))};
    if (!HasExtension(value, ".gif")) {
      return UsageError{Say(BatchText::tr("--animation escribe un GIF: su nombre debe acabar en .gif"))};
    }
    options.animation = std::filesystem::path(value);
  } else if (arg == "--fps") {
    // The limits come from constants but the message spells them out, so a change to kMinFps or
    // kMaxFps needs a change to the text and its translation.
    const auto fps = ParseWholeNumber(value, kMinFps, kMaxFps);
    if (!fps) {
      return UsageError{Say(BatchText::tr("--fps toma un número entero de 1 a 50, no «%1»"), std::string(value))};
    }
    options.fps = static_cast<int>(*fps);
  } else {
    // Two is the least that can hold both the first and the last picture of a run, which a
    // shortened animation keeps. Above that only the 64-bit type sets a limit.
    const auto frames = ParseWholeNumber(value, 2, INT64_MAX);
    if (!frames) {
      return UsageError{Say(BatchText::tr("--max-frames toma un número entero de al menos 2, no «%1»"),
                            std::string(value))};
    }
    options.maxFrames = *frames;
  }
  return std::nullopt;
}

// The options that take a value, but for the animation's.
std::optional<UsageError> ParseValueOption(std::string_view arg, std::string_view value, BatchOptions& options) {
  // `arg` must be one that TakesValue accepts. Each branch names its option except the last, which
  // takes everything left over as --method.
  if (arg == "--lang") {
    // Already spoken (see batch_language.h); only checked here.
    if (!LanguageFromCode(value)) {
      return UsageError{Say(BatchText::tr("--lang toma es o en, no «%1»"), std::string(value))};
    }
  } else if (arg == "--explain") {
    // The request is stored before it is checked. That does no harm on failure, because the caller
    // then returns the error and drops the options.
    options.explain = ParseExplainRequest(value);
    if (!options.explain) {
      return UsageError{Say(BatchText::tr("--explain toma X,Y o X,Y,K en números enteros, no «%1»"),
                            std::string(value))};
    }
  } else if (arg == "--frames" || arg == "--out-dir") {
    // Only an empty name is refused; whether the folder exists or can be made is not looked at
    // during parsing.
    if (value.empty()) return UsageError{Say(BatchText::tr("%1 necesita una carpeta"), std::string(arg))};
    (arg == "--frames" ? options.framesDir : options.outDir) = std::filesystem::path(value);
  } else if (arg == "-j" || arg == "--jobs") {
    const std::optional<std::int64_t> jobs = ParseWholeNumber(value, 1, kMaxJobs);
    if (!jobs) {
      return UsageError{Say(BatchText::tr("%1 toma un número entero de 1 a %2, no «%3»"), std::string(arg),
                            std::to_string(kMaxJobs), std::string(value))};
    }
    options.jobs = static_cast<int>(*jobs);
  } else if (arg == "--threshold" && value == "otsu") {
    // Leaves `threshold` at its earlier value, so the flag must be read first: after "--threshold
    // 5 --threshold otsu" the options hold 5 and true, and otsu is what was asked for.
    options.otsuThreshold = true;
  } else if (arg == "--threshold") {
    // Lets the last value win the other way round: "--threshold otsu --threshold 5" must end with
    // the flag off and 5 as the threshold.
    options.otsuThreshold = false;
    const std::optional<std::int64_t> threshold = ParseWholeNumber(value, kThresholdMin, kThresholdMax);
    if (!threshold) {
      return UsageError{Say(BatchText::tr("--threshold toma un número entero de -255 a 255 u otsu, no «%1»"),
                            std::string(value))};
    }
    options.threshold = static_cast<int>(*threshold);
  } else {
    const MethodInfo* found = FindMethodByBatchName(value);
    // "none" is accepted although it is not found in the table; any other name without an entry is
    // an error.
    if (!found && value != kNoMethodName) {
      return UsageError{Say(BatchText::tr("método desconocido «%1»"), std::string(value))};
    }
    // The id and the name are set together, since methodName has its own default and would
    // otherwise still name the previous method.
    options.method = found ? found->id : kNoMethod;
    options.methodName = std::string(value);
  }
  return std::nullopt;
}

// Must list the same options as the branches of ParseValueOption. One listed here without a branch
// there would have its value read as a method name; one with a branch but not listed would be
// reported as unknown.
bool TakesValue(std::string_view arg) {
  for (const std::string_view option : {"--method", "--threshold", "--frames", "--out-dir", "-j", "--jobs",
                                        "--explain", "--lang"}) {
    if (arg == option) return true;
  }
  return false;
}

}  // namespace

// Works in two steps: the loop reads each argument and checks what can be judged alone, then the
// checks below it compare options with each other, which has to wait because they come in any
// order. The first error found ends the parsing, so a caller gets one message and no half-filled
// options.
ParsedCommandLine ParseBatchCommandLine(int argc, const char* const* argv) {
  BatchOptions options;
  // Views into argv, not copies; CheckFileNames turns them into paths before this function
  // returns.
  std::vector<std::string_view> files;
  std::optional<std::string_view> analysisValue;  // read once --out-dir is known
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // A lone "-" and an empty argument count as file names. After "--" so does everything else,
    // whatever it begins with.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    const bool needsValue = TakesValue(arg) || arg == "--overlay" || arg == "--compare" || arg == "--animation" ||
                            arg == "--fps" || arg == "--max-frames" || arg == "--analysis" || arg == "--prune" ||
                            arg == "--reconstruction";
    // Checked once here so that the branches below can read argv[++i] without a test of their own;
    // a new option that takes a value must be added to needsValue or to TakesValue. The value is
    // taken as it stands, even with a dash in front, which is what makes "--threshold -5" work.
    if (needsValue && i + 1 >= argc) {
      return UsageError{Say(BatchText::tr("%1 necesita un valor"), std::string(arg))};
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      // Returns at once, so mistakes after --help go unread, while one before it is still
      // reported: "--fps 0 --help" is a usage error.
      return HelpRequest{};
    } else if (arg == "--stats") {
      options.stats = true;
    } else if (arg == "--skip-existing") {
      options.skipExisting = true;
    } else if (arg == "--overlay" || arg == "--compare") {
      const std::filesystem::path file(argv[++i]);
      // Checked as each option is read, so a wrong name is refused even if the same option follows
      // again with a good one.
      if (!IsPngName(file)) {
        return UsageError{Say(BatchText::tr("%1 escribe un PNG: su nombre debe acabar en .png"), std::string(arg))};
      }
      (arg == "--overlay" ? options.overlay : options.compare) = file;
    } else if (arg == "--analysis") {
      // Either a file name or a bare format, depending on --out-dir, which may come later. Only
      // the last value is kept, so an earlier one is never checked.
      analysisValue = argv[++i];
    } else if (arg == "--prune") {
      // from_chars: a point in every locale.
      const std::string text = argv[++i];
      double limit = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
      // from_chars also reads "inf" and "nan", hence isfinite. "3,5" stops at the comma and is
      // refused, "3.5" passes. Zero is refused because a prune of 0 means that no pruning was
      // asked for.
      if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(limit) ||
          limit <= 0) {
        return UsageError{Say(BatchText::tr("--prune toma una longitud en píxeles mayor que 0, no «%1»"), text)};
      }
      options.prune = limit;
    } else if (arg == "--reconstruction") {
      const std::filesystem::path file(argv[++i]);
      if (!PictureFormatOf(file)) {
        return UsageError{Say(BatchText::tr("--reconstruction escribe un BMP o un PNG: su nombre debe acabar en .bmp o .png"))};
      }
      options.reconstruction = file;
    } else if (arg == "--animation" || arg == "--fps" || arg == "--max-frames") {
      // The next argument is consumed here, once; ParseAnimationOption sees only its text and
      // cannot move the index.
      if (auto error = ParseAnimationOption(arg, argv[++i], options)) return *error;
    } else if (TakesValue(arg)) {
      if (auto error = ParseValueOption(arg, argv[++i], options)) return *error;
    } else {
      // A file name that begins with a dash also ends up here unless "--" came before it.
      return UsageError{Say(BatchText::tr("opción desconocida «%1»"), std::string(arg))};
    }
  }
  // Tested after the loop so that "--explain 1,2 --method none" and the same options in the other
  // order get the same answer.
  if (options.explain && options.method == kNoMethod) {
    return UsageError{Say(BatchText::tr("--explain necesita un método distinto de none"))};
  }
  // A positive value stands for "--prune was given", as the loop lets no other value through.
  if (options.prune > 0 && options.method == kNoMethod) {
    return UsageError{Say(BatchText::tr("--prune necesita un método distinto de none"))};
  }
  if (options.animation && options.method == kNoMethod) {
    return UsageError{Say(BatchText::tr("--animation necesita un método distinto de none"))};
  }
  if (options.reconstruction) {
    const MethodInfo* method = FindMethod(options.method);
    // `method` is null for "--method none", so it is tested before `rebuild` is read; both cases
    // share one message, since neither leaves a shape to rebuild.
    if (method == nullptr || method->rebuild == nullptr) {
      return UsageError{Say(BatchText::tr("--reconstruction necesita morphological o un eje central: un "
                                          "adelgazamiento no guarda distancias de las que reconstruir la forma"))};
    }
    if (options.outDir) return UsageError{Say(BatchText::tr("--reconstruction toma una ENTRADA y una SALIDA, no --out-dir"))};
  }
  // The rest of the options for a single picture: --reconstruction has been refused just above,
  // and --frames is refused in CheckFileNames.
  if ((options.explain || options.animation || options.overlay || options.compare) && options.outDir) {
    return UsageError{
        Say(BatchText::tr("--explain, --animation, --overlay y --compare toman una ENTRADA y una SALIDA, no --out-dir"))};
  }
  if (analysisValue) {
    // emplace creates the request inside the options and hands it over to be filled in, while
    // has_value tells whether the text is to be read as a format or as a file name.
    if (const auto error = ParseAnalysisRequest(*analysisValue, options.outDir.has_value(), options.analysis.emplace())) {
      return UsageError{*error};
    }
  }
  // Comes last, so a wrong option is reported ahead of missing or surplus file names.
  if (const auto error = CheckFileNames(options, files)) return *error;
  return options;
}

}  // namespace ostrelo
