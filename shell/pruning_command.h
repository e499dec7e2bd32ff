// Acciones > "Podar ramas...": asks for a length L (remembered), then lets
// the run that has just finished go on through the pruning of its skeleton,
// one spur per step, and names the spur shown on the status line. Offered
// once a run has ended and not been stopped.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QTimer;
class QWidget;

namespace ostrelo {

class CMainFrame;
class RunHistory;

class CPruningCommand : public QObject {
  Q_OBJECT

 public:
  // Asks for L with `preset` shown; nothing when the user cancels.
  using LengthChooser = std::function<std::optional<double>(QWidget* owner, double preset)>;

  explicit CPruningCommand(CMainFrame& frame);

  QAction* Action() const { return m_action; }
  void SetLengthChooser(LengthChooser chooser) { m_chooseLength = std::move(chooser); }
  static std::optional<double> ChooseLength(QWidget* owner, double preset);
  // The length last chosen, or the one offered the first time.
  static double RememberedLength();

  // The spurs the pruning under way removes in all; 0 before any.
  std::int64_t Planned() const { return m_planned; }
  // The length the last pruning removes spurs below, in px.
  double Limit() const { return m_limit; }
  // What the status line says of the frame shown; empty outside the pruning.
  QString StatusText() const;
  // Follows the run: the item's enabling and the status line.
  void Refresh();

 signals:
  // A pruning has begun on run `history` at frame `firstFrame` (its first
  // spur): after k spurs, `length[k]` px of skeleton in `branches[k]` branches.
  void PruningStarted(const RunHistory* history, std::size_t firstFrame, std::vector<double> length,
                      std::vector<double> branches);

 private:
  void OnPrune();

  CMainFrame& m_frame;
  QAction* m_action = nullptr;
  QTimer* m_poll = nullptr;
  LengthChooser m_chooseLength = &CPruningCommand::ChooseLength;
  std::int64_t m_planned = 0;
  double m_limit = 0;
  // The frames the run had before its pruning began.
  std::size_t m_firstFrame = 0;
  bool m_following = false;
  QString m_lastStatus;
};

}  // namespace ostrelo
