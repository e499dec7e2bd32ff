// Why this pixel, in the window: a status-bar pane with the pixel under the
// pointer and its value, and the dock "Inspector", which explains the pixel
// last clicked as the frame on the screen stands, with the method's own tests
// (see algorithms/pixel_explanation.h), and follows that frame through steps,
// fast forward and the history. A new picture or a new run clears it. The
// dock starts hidden; hidden, it changes nothing, and the pane is empty while
// the pointer is off the image.
#pragma once

#include <QDockWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "algorithms/medial_axis.h"
#include "algorithms/pixel_explanation.h"

class QAction;
class QTimer;
class QTableWidget;

namespace ostrelo {

class CMainFrame;
class CStaticColor;
class RunHistory;

// A neighbourhood cell: the pixel's colour as the view shows it (black,
// red, white or its grey), nothing outside the image; the centre in a wider frame.
class CPixelCell : public QLabel {
  Q_OBJECT

 public:
  explicit CPixelCell(bool centre, QWidget* parent = nullptr);
  void SetValue(std::optional<std::uint8_t> value, bool grey);
  std::optional<std::uint8_t> Value() const { return m_value; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<std::uint8_t> m_value;
  bool m_grey = false;
};

class CInspectorDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit CInspectorDock(QWidget* parent = nullptr);

  // `heading` names the pixel, the frame and the method; `grey` the palette
  // shown; `note` says where the tests come from when not from this frame.
  void ShowExplanation(const QString& heading, const PixelExplanation& explanation, bool grey,
                       const QString& note = {});
  void ShowMessage(const QString& text);
  void SetPatternCaption(const QString& text) { m_patternCaption->setText(text); }
  QLabel* PatternCaption() const { return m_patternCaption; }

  QLabel* Heading() const { return m_heading; }
  QLabel* Note() const { return m_note; }
  CPixelCell* Cell(int k) const { return m_cells[static_cast<std::size_t>(k)]; }
  QTableWidget* Tests() const { return m_tests; }
  QLabel* Facts() const { return m_facts; }
  // The morphological skeleton's colours, shown beside its pixels.
  QLabel* Legend() const { return m_legend; }
  QLabel* Verdict() const { return m_verdict; }
  QWidget* Pattern() const { return m_pattern; }
  CStaticColor* PatternCell(int k) const { return m_patternCells[static_cast<std::size_t>(k)]; }

 private:
  QLabel* m_heading = nullptr;
  QLabel* m_note = nullptr;
  std::array<CPixelCell*, 9> m_cells{};
  QWidget* m_pattern = nullptr;
  QLabel* m_patternCaption = nullptr;
  std::array<CStaticColor*, 9> m_patternCells{};
  QLabel* m_facts = nullptr;
  QLabel* m_legend = nullptr;
  QTableWidget* m_tests = nullptr;
  QLabel* m_verdict = nullptr;
};

class CPixelInspector : public QObject {
  Q_OBJECT

 public:
  // Adds the dock (hidden) and the pane to `frame` and follows its view.
  explicit CPixelInspector(CMainFrame& frame);
  ~CPixelInspector() override;

  CInspectorDock* Dock() const { return m_dock; }
  QLabel* PointerPane() const { return m_pointerPane; }
  // Ver > "Inspector": shows or hides the dock.
  QAction* ToggleAction() const;

  // The index of the frame the view shows: an earlier one of the history, or
  // the publishes of the run so far.
  std::int64_t ShownFrameIndex() const;
  // Explains the pixel last clicked again when the frame on the screen,
  // the picture or the run changed since it was last explained.
  void Refresh();
  // Forgets the pixel clicked: for a new picture or a new run.
  void Clear();
  // Explains image pixel (x, y) of the frame shown in the dock.
  void ExplainPixel(int x, int y);
  // What the pane says for image pixel (x, y).
  QString PointerText(int x, int y);
  // Run `history` goes on through a pruning to `limit` px: its frames from
  // then on are explained by the pruning's verdict, not the method's tests.
  void SetPruning(const RunHistory* history, double limit);

 private:
  struct Frame;
  // The pruning limit of the run it names; its frames of the pruning stage.
  struct Pruning {
    const RunHistory* history = nullptr;
    double limit = 0;
  };
  Pruning m_pruning;
  bool InPruning(const Frame& frame) const;
  struct RunInput;
  // What the explanation shown was made of; another value means explain again.
  struct Seen {
    const void* picture = nullptr;
    const RunHistory* run = nullptr;
    std::int64_t frame = -1;
    std::uint64_t version = 0;
    bool operator==(const Seen&) const = default;
  };
  Seen SeenNow() const;
  // How the pass that marked a pixel saw it: the frame before and its explanation.
  struct Marking {
    std::int64_t frame = 0;
    PixelExplanation explanation;
  };
  PixelExplanation Explain(const Frame& frame, const PixelGrid& grid, std::int64_t index, int x, int y) const;
  std::optional<Marking> MarkingOf(const Frame& frame, int x, int y) const;
  // The frame shown, the run's input and method; none without an image.
  std::optional<Frame> ShownFrame();
  // The input of the run `history` keeps and its border pixels, made once
  // per run; null when memory runs out.
  const RunInput* InputOf(const std::shared_ptr<const RunHistory>& history);
  void OnPointerOverPixel(int x, int y);
  void OnPointerOffImage();

  CMainFrame& m_frame;
  CInspectorDock* m_dock = nullptr;
  QLabel* m_pointerPane = nullptr;
  std::optional<QPoint> m_clicked;
  // The picture and run the click was made on; a run started after the
  // click on its picture is followed, a run after that one clears it.
  Seen m_clickedOn;
  Seen m_explained;
  QTimer* m_follow = nullptr;
  QElapsedTimer m_sinceRunningExplain;
  std::unique_ptr<RunInput> m_runInput;
};

}  // namespace ostrelo
