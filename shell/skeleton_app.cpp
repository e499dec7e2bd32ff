// CSkeletonApp: start-up, menu 128, the command table and the about box.
//
// Every menu item stays enabled in every state: a command that does not apply
// refuses itself through its guard, silently. Only the toolbar's buttons
// follow the interface state.
#include "shell/skeleton_app.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDockWidget>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <algorithm>
#include <vector>
#include <array>
#include <cmath>
#include <new>
#include <system_error>

#include "algorithms/stentiford.h"
#include "export/frame_sampling.h"
#include "export/gif_animation.h"
#include "export/history_animation.h"
#include "imageio/picture_writer.h"
#include "run/run_control.h"
#include "shell/animation_export.h"
#include "shell/compare_dialog.h"
#include "shell/shape_rebuild_dialog.h"
#include "shell/help_dialog.h"
#include "shell/history_dock.h"
#include "shell/progress_dialog.h"
#include "shell/qt_ui_port.h"
#include "shell/image_view.h"
#include "shell/main_frame.h"
#include "shell/overlay_picture.h"
#include "shell/picture_loader.h"
#include "shell/pixel_why_dock.h"
#include "shell/pruning_command.h"
#include "shell/analysis_dock.h"
#include "shell/window_placement.h"

namespace ostrelo {

namespace {

struct MethodCommand {
  int command;
  int method;
};

// The items the Método menu was first made with, with the commands that
// toolbars and tests know them by.
constexpr std::array kDescribedMethodCommands{
    MethodCommand{ID_METHOD_STENTIFORD, METHOD_STENTIFORD},
    MethodCommand{ID_METHOD_AXIS_CITYBLOCK, METHOD_AXIS_CITYBLOCK},
    MethodCommand{ID_METHOD_AXIS_CHESSBOARD, METHOD_AXIS_CHESSBOARD},
    MethodCommand{ID_METHOD_AXIS_EUCLIDEAN, METHOD_AXIS_EUCLIDEAN},
    MethodCommand{ID_METHOD_ZHANG_SUEN, METHOD_ZHANG_SUEN},
};

bool IsDescribedMethod(int method) {
  return std::any_of(kDescribedMethodCommands.begin(), kDescribedMethodCommands.end(),
                     [method](const MethodCommand& entry) { return entry.method == method; });
}

// Every method of the table with its command, in the order the check marks are set.
std::vector<MethodCommand> MethodCommands() {
  std::vector<MethodCommand> commands(kDescribedMethodCommands.begin(), kDescribedMethodCommands.end());
  for (const MethodInfo& method : Methods()) {
    if (!IsDescribedMethod(method.id)) commands.push_back({ID_METHOD_EXTRA_BASE + method.id, method.id});
  }
  return commands;
}

struct ZoomCommand {
  int command;
  float zoom;
  const char* text;
};

constexpr std::array kZoomCommands{
    ZoomCommand{ID_ZOOM_25, 0.25f, "25%"},  ZoomCommand{ID_ZOOM_50, 0.5f, "50%"},
    ZoomCommand{ID_ZOOM_100, 1.0f, "100%"}, ZoomCommand{ID_ZOOM_200, 2.0f, "200%"},
    ZoomCommand{ID_ZOOM_400, 4.0f, "400%"}, ZoomCommand{ID_ZOOM_600, 6.0f, "600%"},
    ZoomCommand{ID_ZOOM_800, 8.0f, "800%"},
};

struct CommandString {
  int command;
  const char* text;  // prompt, then "\n", then the short name
};

// The only commands with strings; every other item shows an empty prompt.
constexpr std::array kCommandStrings{
    CommandString{ID_SAVE_IMAGE_AS,
                  QT_TRANSLATE_NOOP("ostrelo::CSkeletonApp",
                                    "Guarda la imagen tal como se ve, en BMP de 8 bits o en PNG\nGuardar imagen")},
    CommandString{ID_APP_ABOUT,
                  QT_TRANSLATE_NOOP("ostrelo::CSkeletonApp",
                                    "Muestra información del programa, número de versión y copyright\nAcerca de")},
    CommandString{ID_APP_EXIT, QT_TRANSLATE_NOOP("ostrelo::CSkeletonApp",
                                                 "Sale de la aplicación; le pide que guarde los documentos\nSalir")},
    CommandString{ID_VIEW_STATUS_BAR,
                  QT_TRANSLATE_NOOP("ostrelo::CSkeletonApp",
                                    "Muestra u oculta la barra de estado\nAlternar Barra de estado")},
};

QString PromptOf(int command) {
  for (const CommandString& entry : kCommandStrings) {
    if (entry.command == command) return CSkeletonApp::tr(entry.text).section(u'\n', 0, 0);
  }
  return {};
}

bool IsCheckable(int command) {
  if (command == ID_VIEW_STATUS_BAR || command == ID_SKELETON_OVERLAY) return true;
  for (const MethodCommand& entry : MethodCommands()) {
    if (entry.command == command) return true;
  }
  for (const ZoomCommand& entry : kZoomCommands) {
    if (entry.command == command) return true;
  }
  return false;
}

// Dialog units of the system font: 1 horizontal unit is 1.5 px, 1 vertical
// unit 1.625 px. Edges are converted, not sizes, and halves round up, so
// neighbouring controls keep the gaps they were laid out with.
int HorizontalPixels(int units) { return static_cast<int>(std::lround(units * 1.5)); }
int VerticalPixels(int units) { return static_cast<int>(std::lround(units * 1.625)); }

QRect DialogRect(int x, int y, int width, int height) {
  const int left = HorizontalPixels(x);
  const int top = VerticalPixels(y);
  return QRect(left, top, HorizontalPixels(x + width) - left, VerticalPixels(y + height) - top);
}

// The open dialog's third filter.
QString AllFilesFilter() { return CSkeletonApp::tr("Todos los ficheros (*.*)"); }

// Every picture Qt's image readers take, by extension.
QString AllImagesFilter() {
  QStringList patterns;
  for (const QByteArray& format : QImageReader::supportedImageFormats()) {
    patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
  }
  patterns.removeDuplicates();
  return CSkeletonApp::tr("Todas las imágenes (%1)").arg(patterns.join(u' '));
}

// The open dialog, where Abrir opens the file that the name field names.
//
// QFileDialog opens the rows selected in its view before the field's text,
// and keeps the two in step only while the field has the focus: keys that
// reach the field otherwise leave stale rows selected (the preset file, the
// folders that a typed path passes through) and rewrite the field from them.
// A typed path then opened the preset, or entered a folder and emptied the
// field. The field is what the user sees, so a file it names wins: with the
// focus off the field, selectFile clears the rows selected on the way, shows
// the file's folder and leaves the field naming the file in it.
class COpenDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QString named = NamedFile();
    if (!named.isEmpty()) {
      setFocus();
      selectFile(named);
    }
    QFileDialog::accept();
  }

 private:
  // The file the field names, relative to the folder shown or absolute, as
  // a clean absolute path; empty when it names no file. QFileDialog offers
  // no public reading of the field, so it is taken as the dialog's one line
  // edit, by its type rather than by an internal name.
  QString NamedFile() const {
    const auto* name = findChild<QLineEdit*>();
    if (!name || name->text().isEmpty()) return {};
    QString typed = name->text();
    if (typed == u'~' || typed.startsWith(QStringLiteral("~/"))) typed.replace(0, 1, QDir::homePath());
    const QFileInfo file(QDir::cleanPath(directory().absoluteFilePath(typed)));
    return file.isFile() ? file.absoluteFilePath() : QString();
  }
};

std::filesystem::path PathOf(const QString& name) {
  return std::filesystem::path(QFile::encodeName(name).toStdString());
}

QString NameOf(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

// What the window remembers between sessions.
const QString kLastFolderKey = QStringLiteral("lastFolder");
const QString kWindowSizeKey = QStringLiteral("windowSize");
const QString kMethodKey = QStringLiteral("method");
const QString kZoomPercentKey = QStringLiteral("zoomPercent");  // whole percents store exactly
const QString kHistoryDockKey = QStringLiteral("historyDockShown");
const QString kChartDockKey = QStringLiteral("chartDockShown");
const QString kInspectorShownKey = QStringLiteral("inspectorShown");

int PercentOf(float zoom) { return static_cast<int>(std::lround(zoom * 100.0f)); }

QString BmpSaveFilter() { return CSkeletonApp::tr("Imagen BMP (*.bmp)"); }
QString PngSaveFilter() { return CSkeletonApp::tr("Imagen PNG (*.png)"); }

}  // namespace

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Acerca de Ostrelo"));
  setFixedSize(HorizontalPixels(174), VerticalPixels(121));

  auto* title = new QLabel(tr("MÉTODOS PARA EL CÁLCULO DEL\nESQUELETO DE UNA IMAGEN"), this);
  title->setObjectName(QStringLiteral("title"));
  title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  title->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
  title->setGeometry(DialogRect(7, 7, 160, 28));

  auto* version = new QLabel(tr("Versión 1.0 --- Enero, 2004"), this);
  version->setObjectName(QStringLiteral("version"));
  version->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  version->setWordWrap(true);
  version->setGeometry(DialogRect(7, 39, 160, 50));

  // Under the version line, inside its room: the program's version and licence.
  auto* licence = new QLabel(tr("Ostrelo %1. Software libre bajo la licencia BSD de 3 cláusulas.\n"
                                "Copyright (c) 2026, the Ostrelo authors")
                                 .arg(QString::fromLatin1(OSTRELO_VERSION)),
                             this);
  licence->setObjectName(QStringLiteral("licence"));
  licence->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  licence->setWordWrap(true);
  licence->setGeometry(DialogRect(7, 58, 160, 36));

  auto* ok = new QPushButton(tr("Aceptar"), this);
  ok->setDefault(true);
  ok->setGeometry(DialogRect(65, 100, 50, 14));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

CSkeletonApp::CSkeletonApp() {
  m_handlers = {
      {ID_OPEN_BMP, [this] { OnOpenBmp(); }},
      {ID_SAVE_IMAGE_AS, [this] { OnSaveImageAs(); }},
      {ID_APP_EXIT, [this] { m_mainFrame->close(); }},
      {ID_STEP, [this] { OnStep(); }},
      {ID_FAST_FORWARD, [this] { OnFastForward(); }},
      {ID_STOP, [this] { OnStop(); }},
      {ID_RESTART, [this] { OnRestart(); }},
      {ID_STEP_BACK, [this] { OnStepBack(); }},
      {ID_AUTO_THRESHOLD, [this] { OnAutoThreshold(); }},
      {ID_VIEW_STATUS_BAR, [this] { OnToggleStatusBar(); }},
      {ID_APP_ABOUT, [this] { OnAbout(); }},
      {ID_EXPORT_ANIMATION, [this] { OnExportAnimation(); }},
      {ID_COMPARE_METHODS, [this] { OnCompareMethods(); }},
      {ID_SKELETON_OVERLAY, [this] { OnToggleSkeletonOverlay(); }},
  };
  for (const MethodCommand& entry : MethodCommands()) {
    m_handlers[entry.command] = [this, method = entry.method] { OnSelectMethod(method); };
  }
  for (const ZoomCommand& entry : kZoomCommands) {
    m_handlers[entry.command] = [this, zoom = entry.zoom] { OnZoom(zoom); };
  }
}

CSkeletonApp::~CSkeletonApp() = default;

bool CSkeletonApp::InitInstance() {
  QCoreApplication::setApplicationName(QStringLiteral("Ostrelo"));
  // The settings key: the last folder, window size, method and zoom live under it.
  QCoreApplication::setOrganizationName(QStringLiteral("Ostrelo"));
  SetPictureReaderLimits();
  try {
    m_mainFrame = std::make_unique<CMainFrame>();
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!m_mainFrame->LoadFrame()) {
    m_mainFrame.reset();
    return false;
  }
  CreateDocks();
  m_inspector = std::make_unique<CPixelInspector>(*m_mainFrame);
  CreateMenu();
  connect(m_mainFrame.get(), &CMainFrame::CommandIssued, this, &CSkeletonApp::OnCommand);
  connect(m_mainFrame.get(), &CMainFrame::FileDropped, this,
          [this](const QString& path) { OpenFile(PathOf(path)); });
  connect(m_mainFrame.get(), &CMainFrame::Closing, this, &CSkeletonApp::SaveWindowSize);
  connect(m_mainFrame.get(), &CMainFrame::Closing, this, &CSkeletonApp::CancelLoad);
  m_loader = std::make_unique<CPictureLoader>();
  connect(m_loader.get(), &CPictureLoader::Progress, this, &CSkeletonApp::ShowLoadProgress);
  connect(m_loader.get(), &CPictureLoader::Finished, this, &CSkeletonApp::OnPictureLoaded);
  connect(&View(), &CImageView::ZoomStepRequested, this, &CSkeletonApp::OnZoomStep);
  RestoreSettings();
  m_mainFrame->setWindowIcon(QIcon(QStringLiteral(":/ostrelo/ostrelo.xpm")));
  m_mainFrame->show();
  UpdateMethodChecks();
  UpdateZoomChecks();
  m_fileName.clear();
  SetUiState(STATE_IDLE);
  return true;
}

void CSkeletonApp::CreateMenu() {
  QMenuBar* bar = m_mainFrame->menuBar();
  auto popup = [this, bar](const QString& title) {
    QMenu* menu = bar->addMenu(title);
    connect(menu, &QMenu::aboutToHide, m_mainFrame.get(), &CMainFrame::ShowIdleText);
    return menu;
  };

  QMenu* file = popup(tr("&Archivo"));
  AddCommand(file, tr("&Abrir BMP...\tCtrl+A"), ID_OPEN_BMP, Qt::CTRL | Qt::Key_A);
  AddCommand(file, tr("&Guardar imagen como...\tCtrl+G"), ID_SAVE_IMAGE_AS,
             Qt::CTRL | Qt::Key_G);
  file->addSeparator();
  AddCommand(file, tr("&Salir"), ID_APP_EXIT);
  file->addSeparator();
  AddCommand(file, tr("&Exportar animación..."), ID_EXPORT_ANIMATION);
  MenuAction(ID_EXPORT_ANIMATION)->setStatusTip(tr("Guarda los pasos de la ejecución como un GIF animado"));

  QMenu* method = popup(tr("&Método"));
  AddCommand(method, tr("&Stentiford\tF5"), ID_METHOD_STENTIFORD, Qt::Key_F5);
  QMenu* axis = method->addMenu(tr("Eje Central"));
  AddCommand(axis, tr("4-vecindad"), ID_METHOD_AXIS_CITYBLOCK);
  AddCommand(axis, tr("8-vecindad"), ID_METHOD_AXIS_CHESSBOARD);
  AddCommand(axis, tr("Euclídeo"), ID_METHOD_AXIS_EUCLIDEAN);
  AddCommand(method, tr("Zhang Suen\tF7"), ID_METHOD_ZHANG_SUEN, Qt::Key_F7);
  for (const MethodCommand& entry : MethodCommands()) {
    if (IsDescribedMethod(entry.method)) continue;
    AddCommand(method, QCoreApplication::translate("Methods", FindMethod(entry.method)->menuText), entry.command);
  }

  QMenu* actions = popup(tr("A&cciones"));
  AddCommand(actions, tr("&Siguiente Paso\tF3"), ID_STEP, Qt::Key_F3);
  AddCommand(actions, tr("&Avance rápido\tF4"), ID_FAST_FORWARD, Qt::Key_F4);
  FollowButton(ID_FAST_FORWARD);
  AddCommand(actions, tr("&Detener\tF10"), ID_STOP, Qt::Key_F10);
  FollowButton(ID_STOP);
  actions->addSeparator();
  AddCommand(actions, tr("&Reiniciar\tF12"), ID_RESTART, Qt::Key_F12);
  AddCommand(actions, tr("Paso &atrás\tMayús+F3"), ID_STEP_BACK, Qt::SHIFT | Qt::Key_F3);
  MenuAction(ID_STEP_BACK)->setStatusTip(tr("Muestra el paso anterior de la ejecución"));
  actions->addSeparator();
  AddCommand(actions, tr("&Umbral automático"), ID_AUTO_THRESHOLD);
  MenuAction(ID_AUTO_THRESHOLD)->setStatusTip(tr("Pone el umbral de Otsu para los grises de la imagen cargada"));
  m_pruning = new CPruningCommand(*m_mainFrame);
  actions->addAction(m_pruning->Action());
  connect(m_pruning, &CPruningCommand::PruningStarted, m_chartDock, &CChartDock::SetPruningFigures);
  connect(m_pruning, &CPruningCommand::PruningStarted, this,
          [this](const RunHistory* history) { m_inspector->SetPruning(history, m_pruning->Limit()); });

  QMenu* zoom = popup(tr("&Zoom"));
  for (const ZoomCommand& entry : kZoomCommands) {
    AddCommand(zoom, QString::fromLatin1(entry.text), entry.command);
  }
  AddViewerZoomItems(zoom);

  QMenu* view = popup(tr("&Ver"));
  AddCommand(view, tr("Barra de &estado"), ID_VIEW_STATUS_BAR);
  MenuAction(ID_VIEW_STATUS_BAR)->setChecked(m_mainFrame->statusBar()->isVisibleTo(m_mainFrame.get()));
  for (QDockWidget* dock : {static_cast<QDockWidget*>(m_historyDock), static_cast<QDockWidget*>(m_chartDock)}) {
    QAction* toggle = dock->toggleViewAction();
    toggle->setText(dock == m_historyDock ? tr("&Historia") : tr("&Gráfica"));
    toggle->setStatusTip(dock == m_historyDock ? tr("Muestra u oculta la línea de tiempo de la ejecución")
                                               : tr("Muestra u oculta la gráfica de la ejecución"));
    view->addAction(toggle);
  }
  view->addAction(m_inspector->ToggleAction());
  m_analysis = new CAnalysisView(*m_mainFrame);
  view->addAction(m_analysis->ToggleAction());
  view->addSeparator();
  AddCommand(view, tr("&Comparar métodos"), ID_COMPARE_METHODS);
  MenuAction(ID_COMPARE_METHODS)->setStatusTip(tr("Ejecuta todos los métodos sobre la imagen umbralizada y los muestra juntos"));
  AddCommand(view, tr("Esqueleto &sobre la imagen"), ID_SKELETON_OVERLAY);
  MenuAction(ID_SKELETON_OVERLAY)->setStatusTip(tr("Dibuja en rojo los píxeles del objeto sobre la imagen original"));
  QAction* shape = view->addAction(tr("Mostrar la forma bajo las &distancias"));
  shape->setObjectName(QStringLiteral("shapeUnderDistances"));
  shape->setCheckable(true);
  shape->setStatusTip(tr("Mientras se miden las distancias del eje central, el objeto se ve tenue bajo el mapa gris"));
  connect(shape, &QAction::toggled, this, [this](bool on) { View().SetShapeUnderDistances(on); });
  CreateLanguageMenu(view);
  // Offered once a run has ended.
  m_shapeRebuildAction = view->addAction(tr("&Reconstruir la forma"));
  m_shapeRebuildAction->setStatusTip(tr("Reconstruye el objeto a partir del esqueleto de la última ejecución"));
  m_shapeRebuildAction->setEnabled(false);
  connect(view, &QMenu::aboutToShow, this, [this] { m_shapeRebuildAction->setEnabled(EndedRun() != nullptr); });
  connect(m_shapeRebuildAction, &QAction::triggered, this, &CSkeletonApp::OnShapeRebuild);

  QMenu* help = popup(tr("Ay&uda"));
  AddCommand(help, tr("&Acerca de Ostrelo..."), ID_APP_ABOUT);
  // After the described item: a page for each method, in the program.
  QAction* methods = help->addAction(tr("&Métodos..."));
  methods->setShortcut(QKeySequence::HelpContents);
  methods->setShortcutContext(Qt::ApplicationShortcut);
  m_mainFrame->addAction(methods);
  connect(methods, &QAction::triggered, this, [this] {
    auto* dialog = new CHelpDialog(m_mainFrame.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->ShowPage(Run().SelectedMethod());
    dialog->show();
  });
}

void CSkeletonApp::CreateLanguageMenu(QMenu* view) {
  // Each language under its own name, so either reader finds the way back.
  QMenu* menu = view->addMenu(tr("Idioma / Language"));
  auto* choices = new QActionGroup(menu);
  for (const auto& [language, name] : {std::pair{Language::Spanish, tr("Español")},
                                       std::pair{Language::English, tr("English")}}) {
    auto* action = choices->addAction(name);
    action->setCheckable(true);
    action->setChecked(language == m_language);
    connect(action, &QAction::triggered, this, [this, language = language] { OnChooseLanguage(language); });
    menu->addAction(action);
    m_languageActions[language] = action;
  }
}

QAction* CSkeletonApp::LanguageAction(Language language) const {
  const auto found = m_languageActions.find(language);
  return found == m_languageActions.end() ? nullptr : found->second;
}

// The texts are set once, as the window is built: another language applies
// from the next start, and says so in that language.
void CSkeletonApp::OnChooseLanguage(Language language) {
  RememberLanguage(language);
  if (language == m_language) return;
  m_mainFrame->ShowStatusText(TranslatedInto(
      language, "ostrelo::CSkeletonApp",
      QT_TR_NOOP("El idioma elegido se aplicará la próxima vez que abra Ostrelo.")));
}

void CSkeletonApp::AddCommand(QMenu* menu, const QString& text, int command, const QKeySequence& keys) {
  auto* action = new QAction(text, m_mainFrame.get());
  // A Ctrl shortcut is the one its text names, so each language has its own
  // (Spanish Ctrl+A and Ctrl+G, English Ctrl+O and Ctrl+S).
  const QKeySequence named = QKeySequence::fromString(text.section(QLatin1Char('\t'), 1), QKeySequence::PortableText);
  const bool ctrl = keys.count() == 1 && keys[0].keyboardModifiers() == Qt::ControlModifier;
  action->setShortcut(ctrl && named.count() == 1 && named[0].keyboardModifiers() == Qt::ControlModifier ? named : keys);
  // The keys work from the program's other windows too (a run's end box takes
  // the focus when it opens), so a whole run can be driven by keyboard; a
  // modal dialog still blocks them.
  action->setShortcutContext(Qt::ApplicationShortcut);
  action->setStatusTip(PromptOf(command));
  action->setCheckable(IsCheckable(command));
  connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
  menu->addAction(action);
  // Also on the window itself, so the shortcut works with the menu bar hidden.
  m_mainFrame->addAction(action);
  m_menuActions[command] = action;
}

// Fast forward and Stop answer only while a run is under way, as their
// buttons show: their items and keys look the same, so none seems to offer
// what it will not do.
void CSkeletonApp::FollowButton(int command) {
  const auto own = std::find(kSlotOwnCommands.begin(), kSlotOwnCommands.end(), command);
  if (own == kSlotOwnCommands.end()) return;
  const int slot = static_cast<int>(own - kSlotOwnCommands.begin());
  QAction* item = MenuAction(command);
  item->setEnabled(m_mainFrame->SlotAction(slot)->isEnabled());
  connect(m_mainFrame.get(), &CMainFrame::SlotBound, item, [item, slot](int bound, bool offered) {
    if (bound == slot) item->setEnabled(offered);
  });
}

QAction* CSkeletonApp::MenuAction(int command) const {
  const auto found = m_menuActions.find(command);
  return found == m_menuActions.end() ? nullptr : found->second;
}

void CSkeletonApp::OnCommand(int command) {
  if (Loading() && !AnswersWhileLoading(command)) {
    RestoreChecks();
    return;
  }
  // A command acts on the threshold the slider shows.
  m_mainFrame->SettleThreshold();
  const auto found = m_handlers.find(command);
  if (found != m_handlers.end()) found->second();
}

void CSkeletonApp::SetUiState(int state) { Run().SetUiState(state); }

void CSkeletonApp::OnOpenBmp() {
  if (!Run().OpenAllowed() || Loading()) return;
  const std::optional<std::filesystem::path> chosen = m_chooseFile(m_mainFrame.get(), OpenPreset());
  if (!chosen || Loading()) return;
  LoadAndShow(*chosen);
}

void CSkeletonApp::OpenFile(const std::filesystem::path& path) {
  if (!Run().OpenAllowed() || Loading() || path.empty()) return;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  LoadAndShow(error ? path : absolute);
}

void CSkeletonApp::OpenCommandLineFile(const QStringList& arguments) {
  if (!arguments.isEmpty()) OpenFile(PathOf(arguments.constFirst()));
}

// The picture is read and thresholded on the loader's thread; meanwhile the
// toolbar and the slider are disabled, the menu's commands refuse themselves,
// and the status line tells how far the load has come.
void CSkeletonApp::LoadAndShow(const std::filesystem::path& path) {
  m_mainFrame->SettleThreshold();
  m_fileName = path;
  RememberFolderOf(path);
  if (!m_loader->Start(path, View().Document().Threshold())) {
    ShowLoadOutcome(View().LoadPicture(path));  // no thread to be had: read here
    return;
  }
  StateLook loading;
  loading.slotCommands.fill(ID_UNBOUND);
  m_mainFrame->ApplyLook(loading);
  ShowLoadProgress(m_loader->Percent());
}

bool CSkeletonApp::Loading() const { return m_loader && m_loader->Busy(); }

void CSkeletonApp::WaitForLoad() {
  if (!Loading()) return;
  QEventLoop loop;
  connect(this, &CSkeletonApp::LoadEnded, &loop, &QEventLoop::quit);
  loop.exec();
}

void CSkeletonApp::ShowLoadProgress(int percent) {
  m_mainFrame->ShowStatusText(percent < 0 ? tr("Cargando imagen...") : tr("Cargando imagen... %1 %").arg(percent));
}

void CSkeletonApp::OnPictureLoaded(const std::shared_ptr<LoadedPicture>& picture) {
  if (picture->outcome.loaded) {
    View().TakePicture(std::move(picture->store), std::move(picture->thresholded), picture->threshold);
  }
  ShowLoadOutcome(picture->outcome);
  emit LoadEnded();
}

void CSkeletonApp::CancelLoad() {
  if (!Loading()) return;
  m_loader->Cancel();
  emit LoadEnded();
}

bool CSkeletonApp::AnswersWhileLoading(int command) {
  const bool zoom = std::any_of(kZoomCommands.begin(), kZoomCommands.end(),
                                [command](const ZoomCommand& entry) { return entry.command == command; });
  return zoom || command == ID_VIEW_STATUS_BAR || command == ID_APP_ABOUT || command == ID_APP_EXIT;
}

void CSkeletonApp::RestoreChecks() {
  UpdateMethodChecks();
  MenuAction(ID_SKELETON_OVERLAY)->setChecked(View().SkeletonOverlayShown());
}

void CSkeletonApp::ShowLoadOutcome(const PictureLoad& load) {
  SetUiState(load.loaded ? STATE_LOADED : STATE_LOAD_FAILED);
  // The failed state's text speaks of BMP files; a file that is no picture,
  // or no file at all, says what it is instead.
  const StateLook* failed = LookOf(STATE_LOAD_FAILED);
  if (!load.loaded && !load.message.empty() && failed && failed->statusText != load.message) {
    m_mainFrame->ShowStatusText(QString::fromStdString(load.message));
  }
}

void CSkeletonApp::OnSaveImageAs() {
  // A step being computed may change the image while it is written; a paused
  // or finished run, or no run at all, shows a settled image.
  auto allowed = [this] { return View().Document().HasImage() && !Run().StepInProgress(); };
  if (!allowed()) return;
  const std::optional<std::filesystem::path> chosen = m_chooseSaveFile(m_mainFrame.get(), SavePreset());
  if (!chosen || !allowed()) return;
  RememberFolderOf(*chosen);
  const QString name = NameOf(chosen->filename());
  const std::optional<PictureFormat> format = PictureFormatOf(*chosen);
  if (!format) {
    m_mainFrame->ShowStatusText(
        tr("No se ha guardado %1: el nombre debe acabar en .bmp o en .png.").arg(name));
    return;
  }
  const bool saved = View().SkeletonOverlayShown() ? SaveSkeletonOverlay(View().Document(), *chosen, *format)
                                                   : SaveShownImage(View().Document(), *chosen, *format);
  m_mainFrame->ShowStatusText(saved ? tr("Imagen guardada en %1.").arg(name)
                                    : tr("No se ha podido guardar la imagen en %1.").arg(name));
}

void CSkeletonApp::OnExportAnimation() {
  std::optional<AnimationSource> source = RunAnimationSource();
  if (!source || source->frameCount == 0) {
    m_mainFrame->ShowStatusText(tr("No hay pasos que exportar: ejecute un método primero."));
    return;
  }
  const std::filesystem::path folder = m_fileName.empty() ? m_lastFolder : m_fileName.parent_path();
  const std::string stem = m_fileName.empty() ? std::string("imagen") : m_fileName.stem().string();
  const std::optional<std::filesystem::path> chosen = m_chooseAnimationFile(m_mainFrame.get(), folder / (stem + "-pasos.gif"));
  if (!chosen) return;
  RememberFolderOf(*chosen);
  delete m_animationExport;  // one at a time: an earlier one still under way is cancelled
  m_animationExport = new CAnimationExport(m_mainFrame.get(), std::move(*source), *chosen, kDefaultFps,
                                           kDefaultMaxFrames, PictureAreaOf(View()));
  connect(m_animationExport, &CAnimationExport::Finished, m_mainFrame.get(), &CMainFrame::ShowStatusText);
}

std::optional<AnimationSource> CSkeletonApp::RunAnimationSource() {
  std::shared_ptr<const RunHistory> history = Run().History();
  if (!history) return std::nullopt;
  return AnimationSourceOf(std::move(history));
}

void CSkeletonApp::OnToggleSkeletonOverlay() {
  View().SetSkeletonOverlay(MenuAction(ID_SKELETON_OVERLAY)->isChecked());
}

// The comparison reads the picture thresholded afresh, so a run in the main
// window, paused or running, is neither waited for nor disturbed.
void CSkeletonApp::OnCompareMethods() {
  const std::optional<std::vector<std::uint8_t>> image = ThresholdedImage(View().Document());
  if (!image) {
    m_mainFrame->ShowStatusText(tr("Abra una imagen para comparar los métodos."));
    return;
  }
  if (m_compareDialog == nullptr) m_compareDialog = new CCompareDialog(m_mainFrame.get());
  m_compareDialog->Compare(*image, View().Document().Width(), View().Document().Height());
  m_compareDialog->show();
  m_compareDialog->raise();
}

std::shared_ptr<const RunHistory> CSkeletonApp::EndedRun() {
  std::shared_ptr<const RunHistory> history = Run().RunInProgress() ? nullptr : Run().History();
  return history && history->FrameCount() > 0 ? history : nullptr;
}

void CSkeletonApp::OnShapeRebuild() {
  const std::shared_ptr<const RunHistory> history = EndedRun();
  if (!history) {
    m_mainFrame->ShowStatusText(tr("Ejecute un método hasta el final para reconstruir la forma."));
    return;
  }
  if (m_shapeRebuildDialog == nullptr) {
    m_shapeRebuildDialog = new CShapeRebuildDialog(m_mainFrame.get());
    m_shapeRebuildDialog->SetSaveChooser([this](QWidget* owner, const std::filesystem::path& preset) {
      return m_chooseSaveFile(owner, preset);
    });
    connect(m_shapeRebuildDialog, &CShapeRebuildDialog::StatusChanged, m_mainFrame.get(), &CMainFrame::ShowStatusText);
  }
  const std::filesystem::path folder = m_fileName.empty() ? m_lastFolder : m_fileName.parent_path();
  const std::string stem = m_fileName.empty() ? std::string("imagen") : m_fileName.stem().string();
  m_shapeRebuildDialog->SetSavePreset(folder / (stem + "-reconstruccion.bmp"));
  m_shapeRebuildDialog->ShowRun(*history);
  m_shapeRebuildDialog->show();
  m_shapeRebuildDialog->raise();
}

void CSkeletonApp::RememberFolderOf(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path folder = file.parent_path();
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return;
  m_lastFolder = folder;
  QSettings().setValue(kLastFolderKey, NameOf(folder));
}

std::filesystem::path CSkeletonApp::OpenPreset() const {
  if (!m_fileName.empty()) return m_fileName;
  std::error_code error;
  // The trailing separator makes the dialog open the folder with no name typed.
  if (!m_lastFolder.empty() && std::filesystem::is_directory(m_lastFolder, error)) return m_lastFolder / "";
  return {};
}

std::filesystem::path CSkeletonApp::SavePreset() const {
  const std::filesystem::path folder = m_fileName.empty() ? m_lastFolder : m_fileName.parent_path();
  const std::string stem = m_fileName.empty() ? std::string("imagen") : m_fileName.stem().string();
  const char* extension = PictureFormatOf(m_fileName) == PictureFormat::Png ? ".png" : ".bmp";
  return folder / (stem + "-resultado" + extension);
}

void CSkeletonApp::RestoreSettings() {
  const QSettings settings;
  const QString folder = settings.value(kLastFolderKey).toString();
  if (!folder.isEmpty()) m_lastFolder = PathOf(folder);
  const QSize size = settings.value(kWindowSizeKey).toSize();
  if (size.isValid()) {
    const QScreen* screen = m_mainFrame->screen();
    m_mainFrame->resize(screen ? size.boundedTo(screen->availableGeometry().size()) : size);
  }
  bool valid = false;
  const int method = settings.value(kMethodKey).toInt(&valid);
  if (valid) Run().SelectMethod(method);  // an unknown id is ignored
  // Hidden at the first start.
  m_historyDock->setVisible(settings.value(kHistoryDockKey, false).toBool());
  m_chartDock->setVisible(settings.value(kChartDockKey, false).toBool());
  const int percent = settings.value(kZoomPercentKey).toInt(&valid);
  for (const ZoomCommand& entry : kZoomCommands) {
    if (valid && PercentOf(entry.zoom) == percent) View().SetZoom(entry.zoom);
  }
  m_inspector->Dock()->setVisible(settings.value(kInspectorShownKey, false).toBool());
}

void CSkeletonApp::SaveWindowSize() {
  QSettings().setValue(kHistoryDockKey, m_historyDock->isVisibleTo(m_mainFrame.get()));
  QSettings().setValue(kChartDockKey, m_chartDock->isVisibleTo(m_mainFrame.get()));
  const bool sizedByDesktop = m_mainFrame->isMaximized() || m_mainFrame->isFullScreen();
  QSettings().setValue(kWindowSizeKey,
                       sizedByDesktop ? m_mainFrame->normalGeometry().size() : m_mainFrame->size());
  // Asked before the window goes: a dock the user left open is not hidden by itself.
  QSettings().setValue(kInspectorShownKey, !m_inspector->Dock()->isHidden());
}

// No guard: during a run the choice applies to the next run.
void CSkeletonApp::OnSelectMethod(int method) {
  Run().SelectMethod(method);
  UpdateMethodChecks();
  QSettings().setValue(kMethodKey, Run().SelectedMethod());
}

void CSkeletonApp::UpdateMethodChecks() {
  const int selected = Run().SelectedMethod();
  for (const MethodCommand& entry : MethodCommands()) {
    MenuAction(entry.command)->setChecked(entry.method == selected);
  }
}

// What image viewers offer besides the fixed levels, after them.
void CSkeletonApp::AddViewerZoomItems(QMenu* zoom) {
  zoom->addSeparator();
  const auto add = [this, zoom](const QString& text, const QList<QKeySequence>& keys, auto slot) {
    QAction* action = zoom->addAction(text, this, slot);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::ApplicationShortcut);
    m_mainFrame->addAction(action);
  };
  add(tr("Acercar"), {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [this] { OnZoomStep(1); });
  add(tr("Alejar"), {QKeySequence::ZoomOut}, [this] { OnZoomStep(-1); });
  add(tr("Tamaño real (100%)"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { OnZoom(1.0f); });
  add(tr("Ajustar a la ventana"), {}, [this] {
    if (const std::optional<float> fit = View().FitZoom()) OnZoom(*fit);
  });
}

// No guard: zooming works during a run.
void CSkeletonApp::OnZoom(float zoom) {
  View().ZoomKeepingAnchor(zoom);
  UpdateZoomChecks();
  QSettings().setValue(kZoomPercentKey, PercentOf(zoom));
}

void CSkeletonApp::OnZoomStep(int steps) {
  const float zoom = View().Zoom();
  // A factor between two levels counts as the lower one.
  int current = 0;
  for (int level = 0; level < static_cast<int>(kZoomCommands.size()); ++level) {
    if (kZoomCommands[static_cast<std::size_t>(level)].zoom <= zoom) current = level;
  }
  const int next = std::clamp(current + steps, 0, static_cast<int>(kZoomCommands.size()) - 1);
  const float nextZoom = kZoomCommands[static_cast<std::size_t>(next)].zoom;
  if (nextZoom != zoom) OnZoom(nextZoom);
}

void CSkeletonApp::UpdateZoomChecks() {
  const float zoom = View().Zoom();
  for (const ZoomCommand& entry : kZoomCommands) {
    MenuAction(entry.command)->setChecked(entry.zoom == zoom);  // exactly equal, no tolerance
  }
  View().RecomputeScrollRanges();
  View().RedrawNow();
}

void CSkeletonApp::OnStep() {
  Run().OnStep();
  AfterFrameShown();
}

void CSkeletonApp::OnFastForward() {
  if (!MenuAction(ID_FAST_FORWARD)->isEnabled()) return;
  Run().OnFastForward();
  AfterFrameShown();
}

void CSkeletonApp::OnStop() {
  if (!MenuAction(ID_STOP)->isEnabled()) return;
  Run().OnStop();
  AfterFrameShown();
}

void CSkeletonApp::OnRestart() {
  Run().OnRestart();
  AfterFrameShown();
}

void CSkeletonApp::OnStepBack() {
  Run().OnStepBack();
  AfterFrameShown();
}

void CSkeletonApp::OnShowFrame(std::size_t index) {
  if (Loading()) return;
  m_mainFrame->SettleThreshold();
  Run().ShowFrame(index);
  AfterFrameShown();
}

void CSkeletonApp::CreateDocks() {
  m_historyDock = new CHistoryDock(Run(), m_mainFrame.get());
  m_chartDock = new CChartDock(Run(), m_mainFrame.get());
  m_mainFrame->addDockWidget(Qt::BottomDockWidgetArea, m_historyDock);
  m_mainFrame->addDockWidget(Qt::RightDockWidgetArea, m_chartDock);
  m_historyDock->hide();
  m_chartDock->hide();
  connect(m_historyDock, &CHistoryDock::FrameChosen, this, &CSkeletonApp::OnShowFrame);
  connect(m_chartDock, &CChartDock::FrameChosen, this, &CSkeletonApp::OnShowFrame);
  // The timeline and the chart hold the run's last frame before its end message shows.
  connect(&m_mainFrame->Port(), &QtUiPort::RunEnding, this, [this] {
    if (m_historyDock->isVisible()) m_historyDock->Refresh();
    if (m_chartDock->isVisible()) m_chartDock->Refresh();
  });
}

// The status line keeps its own text; while an earlier frame is shown it says
// so, and says what it said before once the newest is shown again, unless
// something else has written it meanwhile.
// An earlier frame of a Stentiford run, or a paused one, shows the template
// of the pass that made it, as the inspector does; a running worker keeps
// the progress window up to date itself.
void CSkeletonApp::ShowTemplateOfFrame() {
  const ShownFrame shown = FrameShownBy(Run());
  CProgressDialog& progress = m_mainFrame->ProgressDialog();
  if (!shown.history || shown.history->Method() != METHOD_STENTIFORD || !progress.isVisible()) return;
  if (!shown.earlier && Run().StepInProgress()) return;
  progress.ShowTemplate(StentifordTemplateOfFrame(static_cast<std::size_t>(m_inspector->ShownFrameIndex())));
}

void CSkeletonApp::AfterFrameShown() {
  if (m_historyDock->isVisible()) m_historyDock->Refresh();
  if (m_chartDock->isVisible()) m_chartDock->Refresh();
  m_inspector->Refresh();
  ShowTemplateOfFrame();
  const ShownFrame shown = FrameShownBy(Run());
  const bool statusIsOurs = !m_earlierFrameStatus.isEmpty() && m_mainFrame->StatusText() == m_earlierFrameStatus;
  if (shown.earlier) {
    if (!statusIsOurs) m_statusBeforeEarlierFrame = m_mainFrame->StatusText();
    m_earlierFrameStatus = tr("Se muestra un paso anterior: %1. F3 avanza, Mayús+F3 retrocede.")
                               .arg(DescribeFrame(shown));
    m_mainFrame->ShowStatusText(m_earlierFrameStatus);
  } else {
    if (statusIsOurs) m_mainFrame->ShowStatusText(m_statusBeforeEarlierFrame);
    m_earlierFrameStatus.clear();
  }
}

// The slider's own movement does the rest: value box, thresholding, repaint.
void CSkeletonApp::OnAutoThreshold() {
  QSlider* slider = m_mainFrame->ThresholdSlider();
  if (!slider->isEnabled() || Run().RunInProgress()) return;
  if (const std::optional<int> threshold = View().Document().OtsuThreshold()) slider->setValue(*threshold);
}

void CSkeletonApp::OnToggleStatusBar() {
  QStatusBar* bar = m_mainFrame->statusBar();
  bar->setVisible(!bar->isVisibleTo(m_mainFrame.get()));
  MenuAction(ID_VIEW_STATUS_BAR)->setChecked(bar->isVisibleTo(m_mainFrame.get()));
}

void CSkeletonApp::OnAbout() {
  CAboutDialog about(m_mainFrame.get());
  about.setWindowModality(Qt::WindowModal);  // blocks the main window only
  about.exec();
}

std::unique_ptr<QFileDialog> CSkeletonApp::MakeOpenDialog(QWidget* owner,
                                                          const std::filesystem::path& preset) {
  auto dialog = std::make_unique<COpenDialog>(owner);
  dialog->setWindowTitle(CSkeletonApp::tr("Seleccione imagen a procesar..."));
  // Qt's own dialog, so that the filters below behave the same on every desktop.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilters({AllImagesFilter(), CSkeletonApp::tr("Imagen BMP (*.BMP)"), AllFilesFilter()});
  // "*.BMP" must also show "horse.bmp", as it does where file names ignore case.
  dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
  // "*.*" stands for every file, also names without a dot; Qt would read it
  // literally. The dialog applies the user's choice before it reports it
  // through filterSelected, so this widens what it applied.
  QFileDialog* shown = dialog.get();
  QObject::connect(shown, &QFileDialog::filterSelected, shown, [shown](const QString& filter) {
    auto* files = shown->findChild<QFileSystemModel*>();
    if (files && filter == AllFilesFilter()) files->setNameFilters({QStringLiteral("*")});
  });
  if (!preset.empty()) dialog->selectFile(QFile::decodeName(preset.c_str()));
  return dialog;
}

std::optional<std::filesystem::path> CSkeletonApp::ChooseBmpFile(QWidget* owner,
                                                                 const std::filesystem::path& preset) {
  const std::unique_ptr<QFileDialog> dialog = MakeOpenDialog(owner, preset);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return PathOf(dialog->selectedFiles().constFirst());
}

std::unique_ptr<QFileDialog> CSkeletonApp::MakeSaveDialog(QWidget* owner,
                                                          const std::filesystem::path& preset) {
  auto dialog = std::make_unique<QFileDialog>(owner, CSkeletonApp::tr("Guardar imagen como..."));
  dialog->setOption(QFileDialog::DontUseNativeDialog);  // as the open dialog
  dialog->setAcceptMode(QFileDialog::AcceptSave);      // asks before replacing a file
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilters({BmpSaveFilter(), PngSaveFilter()});
  dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
  const bool png = PictureFormatOf(preset) == PictureFormat::Png;
  dialog->selectNameFilter(png ? PngSaveFilter() : BmpSaveFilter());
  // A name typed without an extension takes the chosen filter's.
  dialog->setDefaultSuffix(png ? QStringLiteral("png") : QStringLiteral("bmp"));
  QFileDialog* shown = dialog.get();
  QObject::connect(shown, &QFileDialog::filterSelected, shown, [shown](const QString& filter) {
    shown->setDefaultSuffix(filter == PngSaveFilter() ? QStringLiteral("png") : QStringLiteral("bmp"));
  });
  if (!preset.empty()) dialog->selectFile(NameOf(preset));
  return dialog;
}

std::optional<std::filesystem::path> CSkeletonApp::ChooseAnimationFile(QWidget* owner,
                                                                     const std::filesystem::path& preset) {
  QFileDialog dialog(owner, tr("Exportar animación"), QFile::decodeName(preset.c_str()),
                     tr("Animación GIF (*.gif)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);  // asks before replacing a file
  dialog.setDefaultSuffix(QStringLiteral("gif"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return PathOf(dialog.selectedFiles().first());
}

std::optional<std::filesystem::path> CSkeletonApp::ChooseSaveFile(QWidget* owner,
                                                                  const std::filesystem::path& preset) {
  const std::unique_ptr<QFileDialog> dialog = MakeSaveDialog(owner, preset);
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
  return PathOf(dialog->selectedFiles().constFirst());
}

RunControl& CSkeletonApp::Run() { return m_mainFrame->Run(); }

CImageView& CSkeletonApp::View() { return m_mainFrame->View(); }

}  // namespace ostrelo
