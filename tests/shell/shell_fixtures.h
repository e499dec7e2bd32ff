// Helpers shared by the shell's tests: small BMP files, the toolbar's
// enabled slots, the open message boxes, settings kept away from the user's.
//
// The BMP files' colour table is the grey ramp, so a pixel's palette index is
// its luminance: at threshold t >= 0 a pixel becomes background (255) when its
// value is t or more, object (0) otherwise.
#pragma once

#include <QApplication>
#include <QMetaType>
#include <QTest>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/bmp_format.h"
#include "core/bmp_writer.h"
#include "core/threshold.h"
#include "shell/main_frame.h"
#include "shell/skeleton_app.h"

namespace ostrelo::test {

// Every shell test program keeps the program's settings in a folder of its
// own, set before main() so that no QSettings ever reads or writes the user's.
inline const bool kSettingsIsolated = [] {
  static const QTemporaryDir folder;
  const QString path = folder.isValid() ? folder.path() : QStringLiteral("/nonexistent");
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, path + QStringLiteral("/user"));
    QSettings::setPath(format, QSettings::SystemScope, path + QStringLiteral("/system"));
  }
  return folder.isValid();
}();

// Forgets what earlier cases made the program remember, so that each starts
// as on a first run.
inline bool ClearSettings() {
  QSettings settings(QStringLiteral("Ostrelo"), QStringLiteral("Ostrelo"));
  settings.clear();
  settings.sync();
  return kSettingsIsolated && settings.status() == QSettings::NoError;
}

// Writes width x height `pixels` (top-down) as an 8-bit BMP whose colour table
// is the grey ramp, so a pixel's value is its luminance: 0 becomes object and
// anything from 1 up background at threshold 1. An empty path when it could
// not be written.
inline std::filesystem::path WriteGreyBmp(const QTemporaryDir& dir, const QString& name,
                                          std::int32_t width, std::int32_t height,
                                          const std::vector<std::uint8_t>& pixels) {
  Palette grey{};
  SetGreyPalette(&grey);
  const std::filesystem::path path = QFile::encodeName(dir.filePath(name)).toStdString();
  if (!SaveBmpFile(pixels.data(), grey.data(), width, height, 8, path)) return {};
  return path;
}

// One row of `pixels` as a grey BMP.
inline std::filesystem::path WriteGreyRow(const QTemporaryDir& dir, const QString& name,
                                          const std::vector<std::uint8_t>& pixels) {
  return WriteGreyBmp(dir, name, static_cast<std::int32_t>(pixels.size()), 1, pixels);
}

// A file that starts like a BMP but is none, so that no reader takes it and
// the program's own BMP message is the one shown.
inline std::filesystem::path WriteNotBmp(const QTemporaryDir& dir, const QString& name) {
  QFile file(dir.filePath(name));
  if (!file.open(QIODevice::WriteOnly) || file.write("BM, but not a bitmap") < 0) return {};
  return QFile::encodeName(file.fileName()).toStdString();
}

// The program as its entry point starts it, on a first run; null when it
// could not start.
inline std::unique_ptr<CSkeletonApp> StartProgram() {
  if (!ClearSettings()) return nullptr;
  auto app = std::make_unique<CSkeletonApp>();
  if (!app->InitInstance() || !QTest::qWaitForWindowExposed(app->MainFrame())) return nullptr;
  return app;
}

// A file dialog's stand-in: answers in turn (none once they run out), and
// the names each call was preset with.
struct ScriptedFileChooser {
  std::vector<std::optional<std::filesystem::path>> answers;
  std::vector<std::filesystem::path> presets;

  CSkeletonApp::FileChooser Bind() {
    return [this](QWidget*, const std::filesystem::path& preset) -> std::optional<std::filesystem::path> {
      presets.push_back(preset);
      if (presets.size() > answers.size()) return std::nullopt;
      return answers[presets.size() - 1];
    };
  }
};

inline std::filesystem::path PathIn(const QTemporaryDir& dir, const QString& name) {
  return QFile::encodeName(dir.filePath(name)).toStdString();
}

// The status line and end message as the program must write them.
inline const QString kIdleText = QStringLiteral("Seleccione BMP a cargar.");
inline const QString kLoadedText = QStringLiteral("Archivo BMP cargado.");
inline const QString kPictureLoadedText = QStringLiteral("Imagen cargada.");  // converted, not an 8-bit BMP
inline const QString kLoadFailedText = QStringLiteral("No es un fichero BMP de 8 bpp, o está comprimido.");
inline const QString kStartedText = QStringLiteral("<< Algoritmo iniciado. >>");
inline const QString kFinishedText = QStringLiteral("Algoritmo finalizado.");
// A run ended by Stop says so, and looks as a finished one does.
inline const QString kStoppedText = QStringLiteral("Algoritmo detenido.");
inline const QString kEndMessage = QStringLiteral("Fin del algoritmo");
// The end message of a run ended by Stop.
inline const QString kStoppedMessage = QStringLiteral("Algoritmo detenido");

using SlotsEnabled = std::array<bool, kToolbarSlotCount>;

// Which of the five slot buttons can be pressed, as the toolbar shows them.
inline SlotsEnabled EnabledSlots(const CMainFrame& frame) {
  SlotsEnabled enabled{};
  for (int slot = 0; slot < kToolbarSlotCount; ++slot) {
    enabled[static_cast<std::size_t>(slot)] =
        frame.ToolBar()->widgetForAction(frame.SlotAction(slot))->isEnabled();
  }
  return enabled;
}

inline QList<QMessageBox*> OpenMessageBoxes() {
  QList<QMessageBox*> boxes;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) boxes << box;
  }
  return boxes;
}

}  // namespace ostrelo::test

Q_DECLARE_METATYPE(ostrelo::test::SlotsEnabled)
