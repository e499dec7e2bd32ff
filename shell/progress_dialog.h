// The progress window of a Stentiford run: the template of the last pass in
// nine cells under the label "Plantilla".
#pragma once

#include <QDialog>
#include <QLabel>
#include <array>
#include <cstdint>
#include <optional>

#include "algorithms/worker_context.h"
#include "shell/window_placement.h"

namespace ostrelo {

class CImageView;

// A 48 x 48 cell that fills its inside black for 0, white for 255, shows an
// unfilled "X" for 10 and draws nothing for any other value.
class CStaticColor : public QLabel {
  Q_OBJECT

 public:
  explicit CStaticColor(QWidget* parent = nullptr);
  std::uint8_t Color() const { return m_color; }
  void SetColor(std::uint8_t color) { m_color = color; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::uint8_t m_color = 0;
};

// A tool window of the main window given as its parent: it stays above that
// window and never takes the keyboard focus from it.
class CProgressDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CProgressDialog(QWidget* parent = nullptr);

  // Shows the window for a run, out of the icon the user may have made of
  // it, and above its parent; clear of the picture in `area` unless
  // the user has moved it. GUI thread only.
  void ShowForRun(const PictureArea& area = {});

  // While shown where the program put it, the window moves with the view
  // (docks growing or the window resized), so it stays clear of the picture.
  void FollowView(CImageView& view);

  // No template: hide the cells and keep their values. A template: show the
  // cells, set all nine values, repaint. GUI thread only.
  void ShowTemplate(const std::optional<Template>& cells);
  CStaticColor* Cell(int k) { return m_cells[static_cast<std::size_t>(k)]; }

  // The user cannot close the window: only the run shows and hides it.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::array<CStaticColor*, 9> m_cells{};
  void PlaceClear(const PictureArea& area);
  bool MovedByUser() const;

  std::optional<QPoint> m_placedAt;  // where the program last put it
  CImageView* m_view = nullptr;
  bool m_placedByUser = false;
};

}  // namespace ostrelo
