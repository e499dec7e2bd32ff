#include "cli/pictures.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "cli/batch_files.h"
#include "cli/batch_language.h"
#include "cli/batch_options.h"
#include "core/json_writer.h"
#include "export/skeleton_overlay.h"
#include "imageio/compare_sheet.h"
#include "imageio/picture_bytes.h"
#include "algorithms/method_table.h"
#include "run/method_comparison.h"

namespace ostrelo {
namespace {

// A batch run says nothing it was not asked for: every failure it meets comes
// back to it and is told in its own words, naming the file, so the
// libraries' warnings ("libpng error: ...", the offscreen platform's missing
// runtime folder) stay off the terminal.
void QuietLibraries(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) return;
  qt_message_output(type, context, message);
}

// "--compare" before any "--": the only option that draws text.
bool SheetAsked(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") return false;
    if (arg == "--compare") return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<QCoreApplication> MakeBatchApplication(int& argc, char** argv) {
  qInstallMessageHandler(QuietLibraries);
  if (!SheetAsked(argc, argv)) return std::make_unique<QCoreApplication>(argc, argv);
  // The sheet's texts need fonts, and fonts need a GUI application; one
  // without a display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return std::make_unique<QGuiApplication>(argc, argv);
}

std::optional<std::string> WriteOverlay(const ImageDocument& document, const std::filesystem::path& file) {
  std::optional<std::vector<std::uint8_t>> png;
  document.ReadWithSource([&](const ImageStore& source, const std::vector<std::uint8_t>& working) {
    if (const auto rgb = SkeletonOverlay(source, working)) {
      png = PictureFileBytes(RgbImage(*rgb, source.Width(), source.Height()), "PNG");
    }
  });
  if (!png) return Say(BatchText::tr("no se puede dibujar la superposición «%1»"), file.string());
  return WriteBytesReplacing(*png, file);
}

std::optional<std::string> WriteCompareSheet(const ImageDocument& document, const std::filesystem::path& file,
                                             std::FILE* statsOut) {
  const std::optional<std::vector<std::uint8_t>> image = document.WorkingImage();
  if (!image) return Say(BatchText::tr("no hay imagen en la que comparar los métodos"));
  const auto results = CompareMethods(*image, document.Width(), document.Height());
  if (!results) return Say(BatchText::tr("no se pueden aplicar los métodos a la vez: faltan memoria o hilos"));

  std::vector<SheetTile> tiles;
  for (const MethodResult& result : *results) {
    tiles.push_back({QCoreApplication::translate("Methods", FindMethod(result.method)->fullName), result.seconds, result.steps,
                     result.objectLeft, &result.pixels});
    if (statsOut) {
      JsonWriter json;
      json.BeginObject()
          .Key("method").String(BatchMethodName(result.method))
          .Key("seconds").Fixed(result.seconds, 6)
          .Key("steps").Int(result.steps)
          .Key("object_after").Int(result.objectLeft)
          .EndObject();
      std::fprintf(statsOut, "%s\n", json.Text().c_str());
    }
  }
  const auto png = PictureFileBytes(DrawCompareSheet(tiles, document.Width(), document.Height()), "PNG");
  if (!png) return Say(BatchText::tr("no se puede dibujar la hoja «%1»"), file.string());
  return WriteBytesReplacing(*png, file);
}

}  // namespace ostrelo
