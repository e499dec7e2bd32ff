#include "cli/pictures.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cli/batch_files.h"
#include "cli/batch_options.h"
#include "export/skeleton_overlay.h"
#include "imageio/compare_sheet.h"
#include "imageio/picture_bytes.h"
#include "run/method_comparison.h"

namespace ostrelo {
namespace {

// Without a session the offscreen platform warns that it has no runtime
// folder; a batch run says nothing it was not asked for.
void QuietAboutTheSession(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QStringLiteral("QStandardPaths:"))) return;
  qt_message_output(type, context, message);
}

}  // namespace

std::optional<std::string> WriteOverlay(const ImageDocument& document, const std::filesystem::path& file) {
  std::optional<std::vector<std::uint8_t>> png;
  document.ReadWithSource([&](const ImageStore& source, const std::vector<std::uint8_t>& working) {
    if (const auto rgb = SkeletonOverlay(source, working)) {
      png = PictureFileBytes(RgbImage(*rgb, source.Width(), source.Height()), "PNG");
    }
  });
  if (!png) return "cannot draw the overlay '" + file.string() + "'";
  return WriteBytesReplacing(*png, file);
}

std::optional<std::string> WriteCompareSheet(const ImageDocument& document, const std::filesystem::path& file, bool stats) {
  const std::optional<std::vector<std::uint8_t>> image = document.WorkingImage();
  if (!image) return "no image to compare the methods on";
  const auto results = CompareMethods(*image, document.Width(), document.Height());
  if (!results) return "cannot run the methods side by side: out of memory or threads";

  // The sheet's texts need fonts, and fonts need a GUI application; one
  // without a display.
  std::unique_ptr<QGuiApplication> application;
  if (QGuiApplication::instance() == nullptr) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(QuietAboutTheSession);
    static int argc = 1;
    static char name[] = "ostrelo-batch";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QGuiApplication>(argc, argv);
  }
  std::vector<SheetTile> tiles;
  for (const MethodResult& result : *results) {
    tiles.push_back({QString::fromUtf8(MethodMenuName(result.method)), result.seconds, result.steps,
                     result.objectLeft, &result.pixels});
    if (stats) {
      std::printf("{\"method\":\"%s\",\"seconds\":%.6f,\"steps\":%lld,\"object_after\":%lld}\n",
                  std::string(BatchMethodName(result.method)).c_str(), result.seconds,
                  static_cast<long long>(result.steps), static_cast<long long>(result.objectLeft));
    }
  }
  const auto png = PictureFileBytes(DrawCompareSheet(tiles, document.Width(), document.Height()), "PNG");
  if (!png) return "cannot draw the sheet '" + file.string() + "'";
  return WriteBytesReplacing(*png, file);
}

}  // namespace ostrelo
