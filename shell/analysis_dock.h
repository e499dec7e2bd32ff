// Ver > "Análisis del esqueleto": a dock with the summary of the skeleton
// the view shows and its table of branches, sortable by every column. A row
// chosen outlines its branch in the view, and a skeleton pixel clicked there
// chooses its branch's row. While the dock is open the view colours ends,
// junctions and each type of branch (colours told apart by colour-blind
// readers too, with a legend), or each branch by its mean width (with a
// colour bar). "Exportar..." writes the table as the batch tool does. The
// dock starts hidden; hidden, it leaves the view as it was.
#pragma once

#include <QColor>
#include <QDockWidget>
#include <QImage>
#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_map>

#include "algorithms/skeleton_graph.h"

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;

namespace ostrelo {

class CMainFrame;
class RunHistory;
struct ShownFrame;

// What the view paints each part of the skeleton with.
enum class SkeletonPart { End, Junction, Isolated, EndToEnd, EndToJunction, JunctionToJunction, Cycle };
QColor PartColour(SkeletonPart part);
// Widths from `low` to `high` on a ramp that darkens steadily, readable in grey too.
QColor WidthColour(double width, double low, double high);

class CAnalysisDock : public QDockWidget {
  Q_OBJECT

 public:
  explicit CAnalysisDock(QWidget* parent = nullptr);

  QLabel* Summary() const { return m_summary; }
  QTableWidget* Table() const { return m_table; }
  QCheckBox* ByWidth() const { return m_byWidth; }
  QWidget* Legend() const { return m_legend; }
  QWidget* ColourBar() const { return m_colourBar; }
  QLabel* ColourBarLabel() const { return m_colourBarLabel; }
  QPushButton* ExportButton() const { return m_export; }

 private:
  QLabel* m_summary = nullptr;
  QTableWidget* m_table = nullptr;
  QCheckBox* m_byWidth = nullptr;
  QWidget* m_legend = nullptr;
  QWidget* m_colourBar = nullptr;
  QLabel* m_colourBarLabel = nullptr;
  QPushButton* m_export = nullptr;
};

class CAnalysisView : public QObject {
  Q_OBJECT

 public:
  // Asks where to write the analysis; nothing when the user cancels.
  using FileChooser = std::function<std::optional<std::filesystem::path>(QWidget* owner, const std::filesystem::path& preset)>;

  // Adds the dock (hidden, unless it was open when the window last closed)
  // to `frame` and follows its view.
  explicit CAnalysisView(CMainFrame& frame);

  CAnalysisDock* Dock() const { return m_dock; }
  QAction* ToggleAction() const;
  void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

  // The analysis shown; nothing while there is none (no picture, a step
  // under way, a grey frame).
  const std::optional<SkeletonAnalysis>& Analysis() const { return m_analysis; }
  // The branch whose row is chosen; nothing when none is.
  std::optional<std::int64_t> ChosenBranch() const;
  // The branch image pixel (x, y) belongs to; nothing off the skeleton.
  std::optional<std::int64_t> BranchAt(int x, int y) const;
  // Chooses the row of branch `branch`.
  void ChooseBranch(std::int64_t branch);
  // Analyses the frame shown again when it changed.
  void Refresh();
  // Writes the analysis shown to `file`, its format by its extension; the
  // status line says how it went.
  bool ExportTo(const std::filesystem::path& file);

 private:
  // The frame shown is a skeleton: the last of a run that ended by itself
  // (or was going on from there), or a step of a pruning.
  bool ShowsASkeleton(const ShownFrame& shown);
  void Analyse();
  void Forget(const QString& why);
  void FillTable();
  void Colour();
  void OnRowChosen();
  void OnPixelClicked(int x, int y);
  void OnExport();
  std::int64_t Key(int x, int y) const;

  CMainFrame& m_frame;
  CAnalysisDock* m_dock = nullptr;
  QTimer* m_follow = nullptr;
  FileChooser m_chooseFile;
  std::optional<SkeletonAnalysis> m_analysis;
  std::optional<std::uint64_t> m_analysedVersion;
  std::size_t m_analysedFrame = 0;
  // The run last seen ended by itself, and its frames then.
  const RunHistory* m_finishedRun = nullptr;
  std::size_t m_finishedFrames = 0;
  std::int32_t m_cols = 0;
  // Each skeleton pixel's branch: a path's own pixels before its ends.
  std::unordered_map<std::int64_t, std::int64_t> m_owner;
};

}  // namespace ostrelo
