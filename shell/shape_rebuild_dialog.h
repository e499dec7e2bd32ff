// Ver > "Reconstruir la forma": the shape rebuilt from the skeleton a run
// ended on. The morphological skeleton gives the object back exactly; a
// medial axis gives the union of its disks, with the object pixels no disk
// covers in red and the share recovered in the status line. A thinning keeps
// no distances, so the dialog says why it has nothing to show.
#pragma once

#include <QDialog>
#include <QImage>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "algorithms/pixel_grid.h"
#include "algorithms/shape_rebuild.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QStatusBar;

namespace ostrelo {

class RunHistory;
struct MethodInfo;

class CShapeRebuildDialog : public QDialog {
  Q_OBJECT

 public:
  // Asks where to save, with a name preset; nothing when the user cancels.
  // Replaceable so that tests need no file dialog.
  using FileChooser =
      std::function<std::optional<std::filesystem::path>(QWidget* owner, const std::filesystem::path& preset)>;

  explicit CShapeRebuildDialog(QWidget* owner);
  // Waits for a rebuild under way.
  ~CShapeRebuildDialog() override;

  // Both start rebuilding on a thread of their own; RebuildShown follows.
  // The run `history` holds, which has ended: its input and its last frame.
  void ShowRun(const RunHistory& history);
  // The run of method `method` on `input` that ended on `skeleton`; `stopped`
  // when Stop ended it before its skeleton was complete.
  void ShowRebuild(int method, const PixelGrid& input, const PixelGrid& skeleton, bool stopped);

  // A rebuild is under way.
  bool Busy() const { return m_busy; }
  bool HasPicture() const { return m_rebuild.has_value(); }
  const std::optional<ShapeRebuild>& Rebuild() const { return m_rebuild; }
  QImage Picture() const { return m_picture; }
  QString Explanation() const;
  // The status line: the share of the object recovered, and over it for a
  // while the outcome of the last save.
  QString ShareText() const;
  QString SaveMessage() const;

  // The rebuilt picture, black and white with the pixels not recovered in
  // red, as a BMP or PNG by the name's extension. False when there is none
  // or the file could not be written; the file is then as it was.
  bool SavePicture(const std::filesystem::path& file) const;
  void SetSaveChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
  // Where "Guardar" proposes to save.
  void SetSavePreset(const std::filesystem::path& preset) { m_preset = preset; }
  QPushButton* SaveButton() const { return m_save; }

 signals:
  // The rebuilt picture, or why there is none, is shown.
  void RebuildShown();
  // The status line's text changed: the share recovered, a save's outcome.
  void StatusChanged(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Show(int method, GridPtr input, GridPtr skeleton, bool stopped);
  void StartRebuild(const MethodInfo& info, GridPtr input, GridPtr skeleton);
  void Finish(const MethodInfo& method, std::optional<ShapeRebuild> rebuild, QImage picture);
  void WaitForWorker();
  void ShowPicture();
  void ShowNothing(const QString& why);
  void SetShare(const QString& text);
  void SetStatus(const QString& text);
  void OnSave();

  QLabel* m_explanation = nullptr;
  QScrollArea* m_scroll = nullptr;
  QLabel* m_pictureLabel = nullptr;
  QLabel* m_legend = nullptr;
  QStatusBar* m_status = nullptr;
  QLabel* m_share = nullptr;
  QPushButton* m_save = nullptr;
  std::optional<ShapeRebuild> m_rebuild;
  QImage m_picture;
  std::filesystem::path m_preset;
  FileChooser m_chooseFile;
  std::thread m_worker;
  int m_serial = 0;  // which rebuild a finished worker belongs to
  bool m_busy = false;
};

}  // namespace ostrelo
