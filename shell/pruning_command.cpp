/*
 * Starts a pruning on a run that has already ended and then reports its progress from a timer
 * instead of from the run itself. OnPrune plans the removal on the last kept frame, hands the
 * length to the run control and stores the planned count and the frame number where the pruning
 * begins. StatusText later works out the spur on the screen from these two numbers alone, so they
 * must be set before Refresh is called. Refresh runs on each tick, and the following ends once the
 * run is no longer in progress.
 */
#include "shell/pruning_command.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <vector>

#include "algorithms/spur_pruning.h"
#include "i18n/language.h"
#include "run/run_control.h"
#include "run/run_history.h"
#include "shell/history_dock.h"
#include "shell/main_frame.h"

namespace ostrelo {

namespace {

const QString kPruneLengthKey = QStringLiteral("pruneLength");
constexpr double kFirstLength = 10.0;
constexpr int kPollMs = 50;

// The run that last ended, when it ended by itself and kept its frames.
std::shared_ptr<const RunHistory> FinishedRun(const RunControl& run) {
  if (run.RunInProgress() || run.EndedByStop() || run.RanOutOfMemory()) return nullptr;
  std::shared_ptr<const RunHistory> history = run.History();
  // OnPrune relies on the frame count being above zero: it takes frame count - 1 as the last
  // index, which would wrap round for an empty history.
  if (!history || history->FrameCount() == 0 || history->Broken()) return nullptr;
  return history;
}

// The skeleton's total length and branches after each number of spurs gone, 0 to all.
void FiguresPerStep(const PixelSet& skeleton, const std::vector<SpurRemoval>& plan, std::vector<double>& length,
                    std::vector<double>& branches) {
  std::vector<SpurRemoval> gone;
  for (std::size_t k = 0;; ++k) {
    // The summary is taken before the size test, so both lists get one entry more than the plan:
    // two spurs give entries 0, 1 and 2, entry 0 being the untouched skeleton.
    const SkeletonSummary summary = AnalyzeSkeleton(PixelsLeft(skeleton, gone), nullptr).summary;
    length.push_back(summary.totalLength.Pixels());
    branches.push_back(static_cast<double>(summary.branches));
    if (k == plan.size()) return;
    gone.push_back(plan[k]);
  }
}

}  // namespace

CPruningCommand::CPruningCommand(CMainFrame& frame) : QObject(&frame), m_frame(frame) {
  m_action = new QAction(tr("&Podar ramas..."), &frame);
  m_action->setObjectName(QStringLiteral("pruneBranches"));
  m_action->setStatusTip(tr("Quita, paso a paso, las ramas de extremo a unión más cortas que una longitud"));
  m_action->setEnabled(false);
  connect(m_action, &QAction::triggered, this, &CPruningCommand::OnPrune);
  m_poll = new QTimer(this);
  m_poll->setInterval(kPollMs);
  connect(m_poll, &QTimer::timeout, this, &CPruningCommand::Refresh);
  m_poll->start();
}

double CPruningCommand::RememberedLength() {
  bool valid = false;
  // A missing or unreadable setting leaves `valid` false, and zero or a negative length is refused
  // too; each gives 10.
  const double length = QSettings().value(kPruneLengthKey).toDouble(&valid);
  return valid && length > 0 ? length : kFirstLength;
}

std::optional<double> CPruningCommand::ChooseLength(QWidget* owner, double preset) {
  QDialog dialog(owner);
  dialog.setWindowTitle(tr("Podar ramas"));
  auto* layout = new QFormLayout(&dialog);
  auto* explanation = new QLabel(tr("Se quitan una a una, de la más corta a la más larga, las ramas\n"
                                    "que van de un extremo a una unión y miden menos de L."),
                                 &dialog);
  layout->addRow(explanation);
  auto* length = new QDoubleSpinBox(&dialog);
  length->setObjectName(QStringLiteral("pruneLength"));
  length->setLocale(LocaleOf(InstalledLanguage()));
  // Range and decimals come before the value: the spin box would otherwise cut a preset of 250 to
  // its default maximum of 99.99.
  length->setRange(0.5, 100000.0);
  length->setDecimals(1);
  length->setSingleStep(1.0);
  length->setSuffix(tr(" px"));
  length->setValue(preset);
  layout->addRow(tr("Longitud L:"), length);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("Podar"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancelar"));
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return length->value();
}

void CPruningCommand::OnPrune() {
  RunControl& run = m_frame.Run();
  std::shared_ptr<const RunHistory> history = FinishedRun(run);
  if (!history) return;
  const std::optional<double> limit = m_chooseLength(&m_frame, RememberedLength());
  // The chooser can be replaced, so its answer is checked here as well; written this way the test
  // also turns away NaN.
  if (!limit || !(*limit > 0)) return;
  QSettings().setValue(kPruneLengthKey, *limit);
  history = FinishedRun(run);  // the dialog let the window go on
  if (!history) return;
  FrameImage last;
  const std::size_t frames = history->FrameCount();
  // The plan needs a black-and-white skeleton, so a grey last frame, or one that cannot be
  // rendered, ends the command with nothing changed in the run.
  if (!history->RenderFrame(frames - 1, last) || last.grey) return;
  const PixelSet skeleton = PixelSet::ObjectPixels(last.height, last.width, [&last](std::int32_t row) {
    return last.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(last.width);
  });
  const std::vector<SpurRemoval> plan = PlanPruning(skeleton, *limit);
  const auto planned = static_cast<std::int64_t>(plan.size());
  const QString limitText = LocaleOf(InstalledLanguage()).toString(*limit, 'g', 6);
  if (planned == 0) {
    m_frame.ShowStatusText(tr("Poda: ninguna rama de extremo a unión mide menos de %1 px.").arg(limitText));
    return;
  }
  // Nothing about the pruning is stored until the run accepts it, so a refusal leaves the earlier
  // figures as they were.
  if (!run.ContinueWithPruning(*limit)) return;
  m_planned = planned;
  m_limit = *limit;
  // With 12 frames kept, numbered 0 to 11, the first spur's frame is number 12, which is the old
  // count itself.
  m_firstFrame = frames;
  m_following = true;
  m_lastStatus.clear();
  std::vector<double> length;
  std::vector<double> branches;
  FiguresPerStep(skeleton, plan, length, branches);
  emit PruningStarted(history.get(), frames, std::move(length), std::move(branches));
  Refresh();
}

QString CPruningCommand::StatusText() const {
  if (!m_following) return {};
  const ShownFrame shown = FrameShownBy(m_frame.Run());
  if (!shown.history || shown.earlier || shown.count < m_firstFrame) return {};
  // With m_firstFrame 12, frame 11 gives step 0, the whole skeleton, and frame 12 gives step 1,
  // the first spur.
  const std::size_t step = shown.index + 1 - m_firstFrame;  // 0: before the first spur
  const QString limitText = LocaleOf(InstalledLanguage()).toString(m_limit, 'g', 6);
  if (step == 0) {
    return tr("Poda: ramas más cortas que %1 px: %2. Siguiente Paso muestra la primera.").arg(limitText).arg(m_planned);
  }
  if (static_cast<std::int64_t>(step) <= m_planned) {
    return tr("Poda: rama %1 de %2").arg(step).arg(m_planned);
  }
  return tr("Poda: ramas podadas: %1").arg(m_planned);
}

void CPruningCommand::Refresh() {
  const RunControl& run = m_frame.Run();
  m_action->setEnabled(FinishedRun(run) != nullptr);
  if (!m_following) return;
  if (!run.RunInProgress()) {
    // The end's own look has said how the run ended.
    m_following = false;
    return;
  }
  const QString text = StatusText();
  // An unchanged text is not sent again, so another message put on the status line stays until the
  // step changes.
  if (text.isEmpty() || text == m_lastStatus) return;
  m_lastStatus = text;
  m_frame.ShowStatusText(text);
}

}  // namespace ostrelo
