// The application object: the start-up look, menu 128, the check marks, the
// status prompts, the open command through its test seam and its real dialog,
// the about box, and the Qt port driven from a worker thread.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "run/run_events.h"
#include "shell_fixtures.h"
#include "run/run_control.h"
#include "shell/progress_dialog.h"
#include "shell/image_view.h"
#include "shell/main_frame.h"
#include "shell/qt_ui_port.h"
#include "shell/skeleton_app.h"

using namespace ostrelo;
using namespace ostrelo::test;

namespace {

using Path = std::filesystem::path;

// The method items that Checked looks through. Their order here is the order of its answer, and
// menu items outside this list, such as Guo-Hall, play no part in the comparisons.
constexpr std::array kMethodItems{ID_METHOD_STENTIFORD, ID_METHOD_AXIS_CITYBLOCK,
                                  ID_METHOD_AXIS_CHESSBOARD, ID_METHOD_AXIS_EUCLIDEAN,
                                  ID_METHOD_ZHANG_SUEN};
// The items that stand for one fixed zoom factor. The relative ones in the same menu, such as
// Acercar, are left out because zoomCommandsCheckExactFactorsOnly pairs each item here with a
// number.
constexpr std::array kZoomItems{ID_ZOOM_25,  ID_ZOOM_50,  ID_ZOOM_100, ID_ZOOM_200,
                                ID_ZOOM_400, ID_ZOOM_600, ID_ZOOM_800};

// Gives a test a program of its own, so no check mark, file name or run carries over from one test
// or data row to the next. Callers test the pointer before using it, since a failed start would
// otherwise end in a null dereference.
std::unique_ptr<CSkeletonApp> StartedApp() { return StartProgram(); }

// The items among `items` that carry a check mark.
template <std::size_t N>
QList<int> Checked(const CSkeletonApp& app, const std::array<CommandId, N>& items) {
  // The marked items come back in the order of `items`. Comparing the result with a one-element
  // list therefore proves two things at once: that item is checked and no other in the group is.
  // An empty list means that nothing in the group is checked.
  QList<int> checked;
  for (const int command : items) {
    if (app.MenuAction(command)->isChecked()) checked << command;
  }
  return checked;
}


// A menu as text: items in order, "-" for a separator, submenus in brackets.
QString Outline(const QMenu* menu) {
  // Texts are taken raw, with the & of the mnemonic and the tab before the shortcut, so a change
  // in either shows up in the comparison. A submenu becomes one item: "Eje Central [4-vecindad |
  // 8-vecindad | Euclídeo]".
  QStringList items;
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      items << QStringLiteral("-");
    } else if (action->menu()) {
      // The recursion handles submenus at any depth. The nested outline needs its brackets, or its
      // items would read as items of the outer menu.
      items << action->text() + QStringLiteral(" [") + Outline(action->menu()) + QStringLiteral("]");
    } else {
      items << action->text();
    }
  }
  return items.join(QStringLiteral(" | "));
}

// The title has to match with its mnemonic mark, as in "&Archivo". An unknown title gives null,
// which callers check before they pop the menu up.
QMenu* TopMenu(const CSkeletonApp& app, const QString& title) {
  for (QAction* action : app.MainFrame()->menuBar()->actions()) {
    if (action->text() == title) return action->menu();
  }
  return nullptr;
}


// A chooser that answers from a list and records the presets it was given.
using ScriptedChooser = ScriptedFileChooser;

}  // namespace


// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the test of the same name, which then runs once per row. The class has no data members, so tests
// cannot pass state to each other through it.
class AppTest : public QObject {
  Q_OBJECT

 private slots:
  void startUpLook();
  void menuTexts();
  void menuShortcuts_data();
  void menuShortcuts();
  void methodCommandsMoveTheCheckMark_data();
  void methodCommandsMoveTheCheckMark();
  void zoomCommandsCheckExactFactorsOnly_data();
  void zoomCommandsCheckExactFactorsOnly();
  void highlightedItemsShowTheirPrompt_data();
  void highlightedItemsShowTheirPrompt();
  void closingAMenuShowsPreparado();
  void statusBarCommandTogglesBarAndCheck();
  void commandsWithoutHandlerDoNothing();
  void shortcutKeysReachTheirCommands();
  void fastForwardAndStopItemsAndKeysFollowTheirButtons();
  void commandChosenFromAMenuKeepsItsStatusText();
  void openCancelledChangesNothing();
  void openLoadsOrReportsTheFailure_data();
  void openLoadsOrReportsTheFailure();
  void openPresetsTheLastChosenName();
  void openIsRefusedDuringARun();
  void openDialogMatchesBmpWithoutRegardToCase();
  void openDialogOpensATypedPath_data();
  void openDialogOpensATypedPath();
  void exitClosesTheMainWindow();
  void aboutBoxLayoutAndEscape();
  void portCallFromWorkerCompletesOnGuiThreadBeforeReturning();
  void portStateFromWorkerIsAppliedBeforeReturning();
  void endMessageIsOneNonModalBoxAboveTheMainWindow();
  void releaseWaitersFreesAWaitingWorkerAndLaterCalls();
};

// Pins the look before any file is open: the threshold controls are off, and the marks stand on
// the defaults, Stentiford and 100%. Other tests compare against these same values to show that a
// command changed nothing.
void AppTest::startUpLook() {
  const auto app = StartedApp();
  QVERIFY(app);
  const CMainFrame& frame = *app->MainFrame();
  QCOMPARE(frame.windowTitle(), QStringLiteral("Ostrelo"));
  QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Ostrelo"));
  QVERIFY(!frame.windowIcon().isNull());
  QCOMPARE(frame.StatusText(), QStringLiteral("Seleccione BMP a cargar."));
  QCOMPARE(frame.ValueBox()->text(), QStringLiteral("1"));
  QCOMPARE(frame.ThresholdSlider()->value(), 1);
  QVERIFY(!frame.ThresholdSlider()->isEnabled());
  QVERIFY(!frame.AutoThresholdButton()->isEnabled());
  // The five flags are the toolbar slots from 0 to 4, with Fast forward at 2 and Stop at 3. At
  // start only slot 0 is enabled; opening a file adds slot 1, as openLoadsOrReportsTheFailure
  // checks.
  QCOMPARE(EnabledSlots(frame), (SlotsEnabled{true, false, false, false, false}));
  QCOMPARE(Checked(*app, kMethodItems), QList<int>{ID_METHOD_STENTIFORD});
  QCOMPARE(Checked(*app, kZoomItems), QList<int>{ID_ZOOM_100});
  QVERIFY(app->MenuAction(ID_VIEW_STATUS_BAR)->isChecked());
  QVERIFY(app->FileName().empty());
}

// Compares whole menus as text, so an item that is added, dropped, moved or renamed fails the
// test, as does a lost separator. The shortcut after the tab is only caption text here;
// menuShortcuts checks the keys that are really bound.
void AppTest::menuTexts() {
  const auto app = StartedApp();
  QVERIFY(app);
  const QList<std::pair<QString, QString>> expected{
      {"&Archivo", "&Abrir BMP...\tCtrl+A | &Guardar imagen como...\tCtrl+G | - | &Salir | - | &Exportar animación..."},
      {"&Método", "&Stentiford\tF5 | Eje Central [4-vecindad | 8-vecindad | Euclídeo] | Zhang Suen\tF7 | Guo-Hall | "
                  "Esqueleto morfológico"},
      // The described items first; the program's own follow them.
      {"A&cciones",
       "&Siguiente Paso\tF3 | &Avance rápido\tF4 | &Detener\tF10 | - | &Reiniciar\tF12 | Paso &atrás\tMayús+F3 | - | &Umbral automático | "
       "&Podar ramas..."},
      {"&Zoom", "25% | 50% | 100% | 200% | 400% | 600% | 800% | - | Acercar | Alejar | Tamaño real (100%) | Ajustar a la ventana"},
      {"&Ver", "Barra de &estado | &Historia | &Gráfica | Inspector | &Análisis del esqueleto | - | &Comparar métodos | Esqueleto &sobre la imagen | "
               "Mostrar la forma bajo las &distancias | Idioma / Language [Español | English] | &Reconstruir la forma"},
      {"Ay&uda", "&Acerca de Ostrelo... | &Métodos..."},
  };
  const QList<QAction*> popups = app->MainFrame()->menuBar()->actions();
  // The sizes are compared first because a failed QCOMPARE leaves the function. The loop below can
  // then index both lists with the same k.
  QCOMPARE(popups.size(), expected.size());
  for (qsizetype k = 0; k < popups.size(); ++k) {
    QCOMPARE(popups[k]->text(), expected[k].first);
    QCOMPARE(Outline(popups[k]->menu()), expected[k].second);
  }
}

void AppTest::menuShortcuts_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<QKeySequence>("keys");
  QTest::newRow("open") << int(ID_OPEN_BMP) << QKeySequence(Qt::CTRL | Qt::Key_A);
  QTest::newRow("step") << int(ID_STEP) << QKeySequence(Qt::Key_F3);
  QTest::newRow("fast forward") << int(ID_FAST_FORWARD) << QKeySequence(Qt::Key_F4);
  QTest::newRow("stentiford") << int(ID_METHOD_STENTIFORD) << QKeySequence(Qt::Key_F5);
  QTest::newRow("zhang suen") << int(ID_METHOD_ZHANG_SUEN) << QKeySequence(Qt::Key_F7);
  QTest::newRow("stop") << int(ID_STOP) << QKeySequence(Qt::Key_F10);
  QTest::newRow("restart") << int(ID_RESTART) << QKeySequence(Qt::Key_F12);
  QTest::newRow("step back") << int(ID_STEP_BACK) << QKeySequence(Qt::SHIFT | Qt::Key_F3);
  // An empty sequence is a real expectation: the row fails if Exit is ever given a key.
  QTest::newRow("exit: none") << int(ID_APP_EXIT) << QKeySequence();
}

// Reads the key sequence bound to the action, which is separate from the shortcut written in its
// caption. Whether a key press gets through to the command is left to
// shortcutKeysReachTheirCommands.
void AppTest::menuShortcuts() {
  QFETCH(int, command);
  QFETCH(QKeySequence, keys);
  const auto app = StartedApp();
  QVERIFY(app);
  QCOMPARE(app->MenuAction(command)->shortcut(), keys);
}

void AppTest::methodCommandsMoveTheCheckMark_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<int>("method");
  QTest::newRow("4-vecindad") << int(ID_METHOD_AXIS_CITYBLOCK) << int(METHOD_AXIS_CITYBLOCK);
  QTest::newRow("8-vecindad") << int(ID_METHOD_AXIS_CHESSBOARD) << int(METHOD_AXIS_CHESSBOARD);
  QTest::newRow("Euclídeo") << int(ID_METHOD_AXIS_EUCLIDEAN) << int(METHOD_AXIS_EUCLIDEAN);
  QTest::newRow("Zhang Suen") << int(ID_METHOD_ZHANG_SUEN) << int(METHOD_ZHANG_SUEN);
  // Each row starts a fresh program in which Stentiford is already checked, so this row triggers
  // an item that has its mark. A plain checkable action would toggle itself off at that point;
  // here the mark has to stay.
  QTest::newRow("Stentiford again") << int(ID_METHOD_STENTIFORD) << int(METHOD_STENTIFORD);
}

void AppTest::methodCommandsMoveTheCheckMark() {
  QFETCH(int, command);
  QFETCH(int, method);
  const auto app = StartedApp();
  QVERIFY(app);
  app->MenuAction(command)->trigger();  // as a click on the item
  // The mark and the method that the run control will use are held in different places, so both
  // are checked: moving one without the other would show the user a method that the next run does
  // not use.
  QCOMPARE(app->MainFrame()->Run().SelectedMethod(), method);
  QCOMPARE(Checked(*app, kMethodItems), QList<int>{command});
}

void AppTest::zoomCommandsCheckExactFactorsOnly_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<float>("zoom");
  QTest::newRow("25%") << int(ID_ZOOM_25) << 0.25f;
  QTest::newRow("50%") << int(ID_ZOOM_50) << 0.5f;
  // The factor at start is already 100%, so this row triggers the item that is checked and expects
  // its mark to remain.
  QTest::newRow("100% again") << int(ID_ZOOM_100) << 1.0f;
  QTest::newRow("200%") << int(ID_ZOOM_200) << 2.0f;
  QTest::newRow("400%") << int(ID_ZOOM_400) << 4.0f;
  QTest::newRow("600%") << int(ID_ZOOM_600) << 6.0f;
  QTest::newRow("800%") << int(ID_ZOOM_800) << 8.0f;
}

// The first half goes from item to factor and mark, the second from a bare factor to the marks.
// OnZoom is called directly there because no fixed item can supply an in-between factor: for the
// 200% row it gets about 2.0002, and the 200% mark must go.
void AppTest::zoomCommandsCheckExactFactorsOnly() {
  QFETCH(int, command);
  QFETCH(float, zoom);
  const auto app = StartedApp();
  QVERIFY(app);
  app->MenuAction(command)->trigger();
  QCOMPARE(app->MainFrame()->View().Zoom(), zoom);
  QCOMPARE(Checked(*app, kZoomItems), QList<int>{command});

  // A factor no item carries, even one a hair from an item's, checks none.
  app->OnZoom(zoom * 1.0001f);
  QCOMPARE(Checked(*app, kZoomItems), QList<int>{});
}

void AppTest::highlightedItemsShowTheirPrompt_data() {
  QTest::addColumn<int>("command");
  QTest::addColumn<QString>("prompt");
  QTest::newRow("about") << int(ID_APP_ABOUT)
                         << "Muestra información del programa, número de versión y copyright";
  QTest::newRow("exit") << int(ID_APP_EXIT) << "Sale de la aplicación; le pide que guarde los documentos";
  QTest::newRow("status bar") << int(ID_VIEW_STATUS_BAR) << "Muestra u oculta la barra de estado";
  QTest::newRow("save") << int(ID_SAVE_IMAGE_AS)
                        << "Guarda la imagen tal como se ve, en BMP de 8 bits o en PNG";
  // An item without a prompt must blank the status line. Leaving the old text in place would make
  // it look like the description of the highlighted item.
  QTest::newRow("open: no string") << int(ID_OPEN_BMP) << "";
  QTest::newRow("zoom: no string") << int(ID_ZOOM_200) << "";
}

void AppTest::highlightedItemsShowTheirPrompt() {
  QFETCH(int, command);
  QFETCH(QString, prompt);
  const auto app = StartedApp();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  QAction* item = app->MenuAction(command);
  // The action is expected to have its menu as its first associated object. The cast gives null
  // for an object of another kind, and the check after it stops the test before the menu is used.
  auto* menu = qobject_cast<QMenu*>(item->associatedObjects().constFirst());
  QVERIFY(menu);
  // popup returns at once, where exec would block the test until the menu closed. The highlight is
  // set only after the menu is exposed, so the prompt is tested on a menu that is really on
  // screen.
  menu->popup(frame.mapToGlobal(QPoint(10, 10)));
  QVERIFY(QTest::qWaitForWindowExposed(menu));
  menu->setActiveAction(item);
  QCOMPARE(frame.StatusText(), prompt);
  menu->hide();
}

void AppTest::closingAMenuShowsPreparado() {
  const auto app = StartedApp();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  QMenu* menu = TopMenu(*app, QStringLiteral("&Archivo"));
  QVERIFY(menu);
  menu->popup(frame.mapToGlobal(QPoint(10, 10)));
  QVERIFY(QTest::qWaitForWindowExposed(menu));
  // Opening a menu without highlighting anything leaves the status text alone. This also makes
  // sure that the "Preparado" at the end comes from the closing and not from the opening.
  QCOMPARE(frame.StatusText(), QStringLiteral("Seleccione BMP a cargar."));
  // A highlighted item's prompt is cleared by the menu as it hides, after it
  // announced the close: the idle text must still win.
  menu->setActiveAction(app->MenuAction(ID_APP_EXIT));
  // Confirms that the prompt really was showing before the menu hides. Without this step the test
  // could pass without the prompt and the idle text ever competing for the status line.
  QCOMPARE(frame.StatusText(), QStringLiteral("Sale de la aplicación; le pide que guarde los documentos"));
  menu->hide();
  QCOMPARE(frame.StatusText(), QStringLiteral("Preparado"));
}

void AppTest::statusBarCommandTogglesBarAndCheck() {
  const auto app = StartedApp();
  QVERIFY(app);
  QStatusBar* bar = app->MainFrame()->statusBar();
  QAction* item = app->MenuAction(ID_VIEW_STATUS_BAR);
  // The bar starts visible, so three triggers should give hidden, shown, hidden. Going round more
  // than once catches a mark and a bar that agree on the first click and then drift apart.
  for (const bool shown : {false, true, false}) {
    item->trigger();
    QCOMPARE(bar->isVisible(), shown);
    QCOMPARE(item->isChecked(), shown);
  }
}

// Calls OnCommand directly, because numbers without a handler need not have a menu item to
// trigger. The state is compared after each command, so a failure belongs to the number just sent
// and not to an earlier one.
void AppTest::commandsWithoutHandlerDoNothing() {
  const auto app = StartedApp();
  QVERIFY(app);
  const CMainFrame& frame = *app->MainFrame();
  // F1, F6, Shift+F6, the edit keys and the toolbar's first slot-4 command.
  for (const int command : {32785, 32771, 57681, 57634, 57635, 57637, 57643, 32784}) {
    app->OnCommand(command);
    QCOMPARE(frame.StatusText(), QStringLiteral("Seleccione BMP a cargar."));
    QCOMPARE(Checked(*app, kMethodItems), QList<int>{ID_METHOD_STENTIFORD});
    QCOMPARE(Checked(*app, kZoomItems), QList<int>{ID_ZOOM_100});
    QVERIFY(frame.isVisible());
  }
}

void AppTest::shortcutKeysReachTheirCommands() {
  const auto app = StartedApp();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  frame.activateWindow();
  // Window shortcuts act only in the active window, so keys sent before the activation is done
  // could be lost. The part that expects no effect would then pass for the wrong reason.
  QVERIFY(QTest::qWaitForWindowActive(&frame));
  // Keys without a handler first: nothing changes.
  for (const QKeyCombination keys : {QKeyCombination(Qt::Key_F1), QKeyCombination(Qt::Key_F6),
                                     Qt::SHIFT | Qt::Key_F6, Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Z}) {
    // These keys are sent before the ones that do act, while the start-up text and the Stentiford
    // mark are still in place to compare with. F7 and F5 then show that keys do arrive in this
    // window.
    QTest::keyClick(&frame, keys.key(), keys.keyboardModifiers());
  }
  QCOMPARE(frame.StatusText(), QStringLiteral("Seleccione BMP a cargar."));
  QCOMPARE(Checked(*app, kMethodItems), QList<int>{ID_METHOD_STENTIFORD});

  QTest::keyClick(&frame, Qt::Key_F7);
  QCOMPARE(Checked(*app, kMethodItems), QList<int>{ID_METHOD_ZHANG_SUEN});
  QTest::keyClick(&frame, Qt::Key_F5);
  QCOMPARE(Checked(*app, kMethodItems), QList<int>{ID_METHOD_STENTIFORD});

  QTemporaryDir dir;
  const Path file = WriteGreyRow(dir, QStringLiteral("row.bmp"), {0, 200});
  ScriptedChooser chooser{{file}, {}};
  app->SetFileChooser(chooser.Bind());
  QTest::keyClick(&frame, Qt::Key_A, Qt::ControlModifier);
  app->WaitForLoad();
  QCOMPARE(frame.StatusText(), QStringLiteral("Archivo BMP cargado."));

  // The progress window takes the focus when a run shows it; the keys must
  // still drive the run from there.
  CProgressDialog& progress = frame.ProgressDialog();
  progress.show();
  progress.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&progress));
  QTest::keyClick(&progress, Qt::Key_F3);
  // QTRY_VERIFY keeps the event loop turning while it waits. The run's worker needs that, since
  // its calls to the port are carried out on this thread; a plain blocking wait here could hold up
  // both.
  QTRY_VERIFY(RunEvents::Iniciado(frame.Run()).IsSet());
  QCOMPARE(frame.StatusText(), QStringLiteral("<< Algoritmo iniciado. >>"));
  QTest::keyClick(&progress, Qt::Key_F10);
  QTRY_COMPARE(frame.StatusText(), QStringLiteral("Algoritmo detenido."));
  frame.Run().Shutdown();
}

void AppTest::commandChosenFromAMenuKeepsItsStatusText() {
  const auto app = StartedApp();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  QTemporaryDir dir;
  const Path file = WriteGreyRow(dir, QStringLiteral("row.bmp"), {0, 200});
  ScriptedChooser chooser{{file}, {}};
  app->SetFileChooser(chooser.Bind());

  QMenu* menu = TopMenu(*app, QStringLiteral("&Archivo"));
  QVERIFY(menu);
  menu->popup(frame.mapToGlobal(QPoint(10, 10)));
  QVERIFY(QTest::qWaitForWindowExposed(menu));
  QAction* open = app->MenuAction(ID_OPEN_BMP);
  // A real mouse click is used instead of trigger() because the order under test, menu closing
  // first and command second, exists only when the item is chosen through the open menu.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(open).center());
  // The menu closed ("Preparado") before the command ran and wrote its own text.
  QTRY_VERIFY(!menu->isVisible());
  // One recorded preset means that the click ran the command exactly once. The load is then waited
  // for, because its result is what writes the final status text.
  QCOMPARE(chooser.presets.size(), std::size_t{1});
  app->WaitForLoad();
  QCOMPARE(frame.StatusText(), QStringLiteral("Archivo BMP cargado."));
}

void AppTest::openCancelledChangesNothing() {
  const auto app = StartedApp();
  QVERIFY(app);
  // A nullopt in the script stands for the user cancelling the dialog.
  ScriptedChooser chooser{{std::nullopt}, {}};
  app->SetFileChooser(chooser.Bind());
  app->OnCommand(ID_OPEN_BMP);
  app->WaitForLoad();
  // Shows that the chooser was really asked. Otherwise the unchanged state checked below could
  // just as well mean that the command never got as far as the dialog.
  QCOMPARE(chooser.presets.size(), std::size_t{1});
  QCOMPARE(app->MainFrame()->StatusText(), QStringLiteral("Seleccione BMP a cargar."));
  QVERIFY(!app->MainFrame()->Document().HasImage());
  QVERIFY(app->FileName().empty());
  QCOMPARE(EnabledSlots(*app->MainFrame()), (SlotsEnabled{true, false, false, false, false}));
}

void AppTest::openLoadsOrReportsTheFailure_data() {
  QTest::addColumn<QByteArray>("contents");  // empty: an 8-bit BMP
  QTest::addColumn<QString>("status");
  QTest::newRow("an 8-bit BMP loads") << QByteArray() << "Archivo BMP cargado.";
  QTest::newRow("starts like a BMP") << QByteArray("BM but no bitmap")
                                     << "No es un fichero BMP de 8 bpp, o está comprimido.";
  QTest::newRow("no picture at all") << QByteArray("not a bitmap")
                                     << "No es una imagen en un formato que Ostrelo sepa leer.";
}

void AppTest::openLoadsOrReportsTheFailure() {
  QFETCH(QByteArray, contents);
  QFETCH(QString, status);
  const bool valid = contents.isEmpty();
  const auto app = StartedApp();
  QVERIFY(app);
  QTemporaryDir dir;
  Path file = WriteGreyRow(dir, QStringLiteral("horse.bmp"), {0, 200, 0});
  QVERIFY(!file.empty());
  // Truncate matters: the valid BMP is longer than the replacement text, and its tail would
  // otherwise stay in the file. The QFile lives only in this block, so it is closed and its bytes
  // are written out before the program opens the file.
  if (!valid) {
    QFile broken(QFile::decodeName(file.c_str()));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(broken.write(contents), contents.size());
  }
  ScriptedChooser chooser{{file}, {}};
  app->SetFileChooser(chooser.Bind());

  app->OnCommand(ID_OPEN_BMP);
  app->WaitForLoad();
  const CMainFrame& frame = *app->MainFrame();
  QCOMPARE(frame.StatusText(), status);
  // The chosen name is kept even when the file cannot be read, so the name alone does not say that
  // there is an image; HasImage does.
  QCOMPARE(app->FileName(), file);
  QCOMPARE(const_cast<CMainFrame&>(frame).Document().HasImage(), valid);
  // The controls come on after a failed load as well: the slider and slot 1 are expected enabled
  // in all three rows, though two of them leave the document without an image.
  QVERIFY(frame.ThresholdSlider()->isEnabled());
  QCOMPARE(EnabledSlots(frame), (SlotsEnabled{true, true, false, false, false}));
}

// The chooser records the preset each time it is asked. The first open has no earlier name and
// passes an empty path, the second passes the name just loaded, and the third shows that the
// cancel in between did not clear it.
void AppTest::openPresetsTheLastChosenName() {
  const auto app = StartedApp();
  QVERIFY(app);
  QTemporaryDir dir;
  const Path first = WriteGreyRow(dir, QStringLiteral("first.bmp"), {0, 200});
  ScriptedChooser chooser{{first, std::nullopt}, {}};
  app->SetFileChooser(chooser.Bind());
  app->OnOpenBmp();
  app->WaitForLoad();
  app->OnOpenBmp();  // cancelled: keeps the name
  app->OnOpenBmp();
  QCOMPARE(chooser.presets, (std::vector<Path>{Path(), first, first}));
}

// Before the first Step and after a run's end the button is disabled; the
// item and F4 must neither look offered nor do anything there.
void AppTest::fastForwardAndStopItemsAndKeysFollowTheirButtons() {
  const auto app = StartedApp();
  QVERIFY(app);
  CMainFrame& frame = *app->MainFrame();
  frame.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&frame));
  // Fast forward and Stop, each with its toolbar slot.
  const std::array<std::pair<QAction*, QAction*>, 2> commands{{
      {app->MenuAction(ID_FAST_FORWARD), frame.SlotAction(2)},
      {app->MenuAction(ID_STOP), frame.SlotAction(3)},
  }};
  // Each command has a menu item and a toolbar action, four actions in all, and they must agree. A
  // mixed state fails both follows(true) and follows(false), so an item that lags behind its
  // button is caught whichever is expected.
  const auto follows = [&](bool offered) {
    return std::all_of(commands.begin(), commands.end(), [offered](const auto& command) {
      return command.first->isEnabled() == offered && command.second->isEnabled() == offered;
    });
  };
  QAction* item = app->MenuAction(ID_FAST_FORWARD);
  QVERIFY(follows(false));

  QTemporaryDir dir;
  const Path file = WriteGreyBmp(dir, QStringLiteral("block.bmp"), 6, 6, std::vector<std::uint8_t>(36, 0));
  ScriptedChooser chooser{{file}, {}};
  app->SetFileChooser(chooser.Bind());
  app->OnOpenBmp();
  app->WaitForLoad();
  // A loaded file alone does not offer these commands; they wait for the first Step.
  QVERIFY(follows(false));
  QTest::keyClick(&frame, Qt::Key_F4);
  QTest::keyClick(&frame, Qt::Key_F10);
  item->trigger();
  // A disabled QAction ignores trigger(), so the lines above test only the menu item. OnCommand
  // goes round the action, which means the command itself has to do nothing when no run is in
  // progress.
  app->OnCommand(ID_FAST_FORWARD);
  app->OnCommand(ID_STOP);
  QCOMPARE(frame.StatusText(), QStringLiteral("Archivo BMP cargado."));
  QVERIFY(!frame.Run().RunInProgress());

  app->OnCommand(ID_STEP);
  // Checked without waiting: the buttons must be on by the time the Step command returns, not only
  // once the worker has reported its start.
  QVERIFY(follows(true));
  QTRY_VERIFY(RunEvents::Iniciado(frame.Run()).IsSet());
  app->OnCommand(ID_STOP);
  // Also checked without waiting, because Stop sets its text and its buttons before it returns.
  // The end of the run comes later from the worker, so the lines below have to wait for it.
  QCOMPARE(frame.StatusText(), QStringLiteral("Algoritmo detenido."));
  QVERIFY(follows(false));
  QTRY_VERIFY(!frame.Run().RunInProgress());
  QTRY_COMPARE(OpenMessageBoxes().size(), 1);
  // Accepting the box answers the worker that waits in its end message. It also leaves no box
  // open, so the count of one near the end of the test can only be the second run's box.
  OpenMessageBoxes().constFirst()->accept();

  // A run given Fast forward by its key runs to its end, where it is offered no more.
  app->OnCommand(ID_RESTART);
  QVERIFY(follows(false));
  app->OnCommand(ID_STEP);
  QVERIFY(follows(true));
  frame.activateWindow();  // the end box had the keys
  QVERIFY(QTest::qWaitForWindowActive(&frame));
  QTest::keyClick(&frame, Qt::Key_F4);
  // The finished text comes from the worker at a time of its own, so it is waited for. Once it
  // shows, the buttons must already be off, with no further wait.
  QTRY_COMPARE(frame.StatusText(), kFinishedText);
  QVERIFY(follows(false));
  QTRY_COMPARE(OpenMessageBoxes().size(), 1);
  OpenMessageBoxes().constFirst()->accept();
}

void AppTest::openIsRefusedDuringARun() {
  const auto app = StartedApp();
  QVERIFY(app);
  QTemporaryDir dir;
  const Path file = WriteGreyRow(dir, QStringLiteral("row.bmp"), {0, 0, 0, 200});
  ScriptedChooser chooser{{file}, {}};
  app->SetFileChooser(chooser.Bind());
  app->OnOpenBmp();
  app->WaitForLoad();
  app->OnCommand(ID_STEP);
  QTRY_VERIFY(RunEvents::Iniciado(app->MainFrame()->Run()).IsSet());

  // The count of presets stays at one, so the refusal comes before the dialog would open and not
  // after a file was chosen. The second try checks that being refused once does not open the way
  // for the next.
  for (int tries = 0; tries < 2; ++tries) app->OnCommand(ID_OPEN_BMP);
  QCOMPARE(chooser.presets.size(), std::size_t{1});
  QCOMPARE(app->MainFrame()->StatusText(), QStringLiteral("<< Algoritmo iniciado. >>"));
}

// The folder holds bmp names in lower, upper and mixed case next to files that each filter must
// leave out. The dialog is built but never shown; its widgets are searched and driven directly,
// which works because it is Qt's own dialog and not a native one.
void AppTest::openDialogMatchesBmpWithoutRegardToCase() {
  QTemporaryDir dir;
  for (const QString& name : {QStringLiteral("horse.bmp"), QStringLiteral("CAB.BMP"),
                             QStringLiteral("Mixed.Bmp"), QStringLiteral("photo.PNG"),
                             QStringLiteral("scan.jpg"), QStringLiteral("notes.txt"),
                             QStringLiteral("README")}) {
    QVERIFY(!WriteNotBmp(dir, name).empty());
  }
  const Path preset = QFile::encodeName(dir.filePath(QStringLiteral("horse.bmp"))).toStdString();
  const auto dialog = CSkeletonApp::MakeOpenDialog(nullptr, preset);
  QCOMPARE(dialog->windowTitle(), QStringLiteral("Seleccione imagen a procesar..."));
  const QStringList filters = dialog->nameFilters();
  QCOMPARE(filters.size(), 3);
  QVERIFY(filters[0].startsWith(QStringLiteral("Todas las imágenes (")));
  for (const char* pattern : {"*.bmp", "*.png", "*.gif", "*.jpg", "*.jpeg"}) {
    QVERIFY2(filters[0].contains(QLatin1String(pattern)), pattern);
  }
  // The pattern here is written in capitals only, yet under this filter the dialog must also list
  // horse.bmp and Mixed.Bmp. That is what the listings further down check.
  QCOMPARE(filters.mid(1), (QStringList{QStringLiteral("Imagen BMP (*.BMP)"),
                                        QStringLiteral("Todos los ficheros (*.*)")}));
  QCOMPARE(dialog->selectedNameFilter(), filters[0]);
  QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
  QCOMPARE(dialog->directory().absolutePath(), QDir(dir.path()).absolutePath());
  QCOMPARE(dialog->selectedFiles(), QStringList{dir.filePath(QStringLiteral("horse.bmp"))});

  // What the dialog lists under each filter, the user stepping down the list.
  auto* model = dialog->findChild<QFileSystemModel*>();
  QVERIFY(model);
  const QModelIndex folder = model->index(dir.path());
  auto listed = [&] {
    QStringList names;
    for (int row = 0; row < model->rowCount(folder); ++row) names << model->index(row, 0, folder).data().toString();
    // Sorting makes the result independent of the order in the model. QStringList sorts by
    // character code, so capitals come first: CAB.BMP, Mixed.Bmp, horse.bmp.
    names.sort();
    return names;
  };
  // The combo box that lists the filters, as the user sees it.
  QComboBox* fileTypes = nullptr;
  // The dialog may have other combo boxes, so the right one is recognised by its content: as many
  // entries as there are filters, with the first filter's text at the top.
  for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
    if (box->count() == filters.size() && box->itemText(0) == filters[0]) fileTypes = box;
  }
  QVERIFY(fileTypes);
  // QFileSystemModel reads folders on another thread and filters as the results arrive, so the
  // listing has to be waited for, here and after each change of filter.
  QTRY_COMPARE(listed(), (QStringList{QStringLiteral("CAB.BMP"), QStringLiteral("Mixed.Bmp"),
                                      QStringLiteral("horse.bmp"), QStringLiteral("photo.PNG"),
                                      QStringLiteral("scan.jpg")}));
  QTest::keyClick(fileTypes, Qt::Key_Down);
  QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Imagen BMP (*.BMP)"));
  QTRY_COMPARE(listed(), (QStringList{QStringLiteral("CAB.BMP"), QStringLiteral("Mixed.Bmp"),
                                      QStringLiteral("horse.bmp")}));
  QTest::keyClick(fileTypes, Qt::Key_Down);
  QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Todos los ficheros (*.*)"));
  QTRY_COMPARE(listed(), (QStringList{QStringLiteral("CAB.BMP"), QStringLiteral("Mixed.Bmp"),
                                      QStringLiteral("README"), QStringLiteral("horse.bmp"),
                                      QStringLiteral("notes.txt"), QStringLiteral("photo.PNG"),
                                      QStringLiteral("scan.jpg")}));
}

// A path typed over the preset name "a.bmp", in two parts: the first while
// the name field has the focus, the second while the file view holds it ("%1"
// stands for the folder's path). QFileDialog keeps the view's selection in
// step with the field only while the field has the focus, and opens the
// selected rows before the field's text; a row selected on the way (the
// folder itself, as a path to it is typed) thus used to outrank the field:
// the dialog entered the folder, emptied the field and opened nothing.
void AppTest::openDialogOpensATypedPath_data() {
  QTest::addColumn<QString>("focused");
  QTest::addColumn<QString>("unfocused");
  QTest::addColumn<QString>("opens");  // relative to the folder; empty: the dialog stays open
  QTest::newRow("absolute path past the folder") << "%1/" << "b.bmp" << "b.bmp";
  // The two parts join to the folder's path followed by /sub/../c.bmp. While the first part is
  // typed the text names the existing folder sub, which is the moment when a row for it could
  // become selected.
  QTest::newRow("relative path past the folder") << "%1/sub" << "/../c.bmp" << "c.bmp";
  QTest::newRow("absolute path") << "%1/b.bmp" << "" << "b.bmp";
  QTest::newRow("name") << "c.bmp" << "" << "c.bmp";
  QTest::newRow("relative path") << "sub/../c.bmp" << "" << "c.bmp";
  QTest::newRow("relative path into a folder") << "sub/d.bmp" << "" << "sub/d.bmp";
  // Typing a path to a folder and pressing Return must not accept the dialog, so there is no file
  // to compare and the empty third column sends the test down its early return.
  QTest::newRow("a folder is entered") << "%1/sub" << "" << "";
}

void AppTest::openDialogOpensATypedPath() {
  QFETCH(QString, focused);
  QFETCH(QString, unfocused);
  QFETCH(QString, opens);
  QTemporaryDir dir;
  // The folder has to exist for the rows that go through sub/.. as well as for the one that opens
  // sub/d.bmp.
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
  for (const QString& name : {QStringLiteral("a.bmp"), QStringLiteral("b.bmp"), QStringLiteral("c.bmp"),
                              QStringLiteral("sub/d.bmp")}) {
    QVERIFY(!WriteNotBmp(dir, name).empty());
  }
  const Path preset = QFile::encodeName(dir.filePath(QStringLiteral("a.bmp"))).toStdString();
  const auto dialog = CSkeletonApp::MakeOpenDialog(nullptr, preset);
  dialog->show();
  QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
  // The dialog's one line edit is its name field; its detail view is a tree.
  auto* name = dialog->findChild<QLineEdit*>();
  auto* view = dialog->findChild<QTreeView*>();
  QVERIFY(name && view);
  // Waits until the preset name is selected as a whole. Keys sent earlier would be added to
  // "a.bmp" instead of replacing it, and the typed path would be wrong.
  QTRY_COMPARE(name->selectedText(), QStringLiteral("a.bmp"));  // typing replaces it
  QTest::keyClicks(name, QString(focused).replace(QStringLiteral("%1"), dir.path()));
  view->setFocus();
  // The keys are sent straight to the name field although the file view has the focus, which gives
  // the state under test: text that changes while the field is unfocused. An empty second part
  // sends nothing, but the focus has still moved before Return.
  QTest::keyClicks(name, unfocused);
  QTest::keyClick(name, Qt::Key_Return);

  if (opens.isEmpty()) {
    QVERIFY(dialog->isVisible());
    return;
  }
  QVERIFY2(!dialog->isVisible(), qPrintable(QStringLiteral("name field: ") + name->text()));
  QCOMPARE(dialog->result(), int(QDialog::Accepted));
  QCOMPARE(dialog->selectedFiles().size(), 1);
  // Both sides are made canonical because the typed path may keep its ".." and the temporary
  // folder may lie behind a symbolic link. Compared as plain text, two paths to the same file
  // could differ.
  QCOMPARE(QFileInfo(dialog->selectedFiles().constFirst()).canonicalFilePath(),
           QFileInfo(dir.filePath(opens)).canonicalFilePath());
}

void AppTest::exitClosesTheMainWindow() {
  const auto app = StartedApp();
  QVERIFY(app);
  app->MenuAction(ID_APP_EXIT)->trigger();
  QVERIFY(!app->MainFrame()->isVisible());
}

void AppTest::aboutBoxLayoutAndEscape() {
  const auto app = StartedApp();
  QVERIFY(app);
  // A failed QVERIFY in the lambda leaves only the lambda, not the test. This flag is set after
  // the last check, so the test itself can tell that the inspection ran to its end.
  bool inspected = false;
  // The inspection has to be queued before the command is given, because the about box keeps
  // OnCommand from returning until it closes. The timer fires inside the box's own event loop,
  // when the box is the active modal widget.
  QTimer::singleShot(0, this, [&] {
    auto* about = qobject_cast<CAboutDialog*>(QApplication::activeModalWidget());
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), QStringLiteral("Acerca de Ostrelo"));
    QCOMPARE(about->size(), QSize(261, 197));
    QCOMPARE(about->windowModality(), Qt::WindowModal);
    QCOMPARE(about->parentWidget(), static_cast<QWidget*>(app->MainFrame()));

    const auto* title = about->findChild<QLabel*>(QStringLiteral("title"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("MÉTODOS PARA EL CÁLCULO DEL\nESQUELETO DE UNA IMAGEN"));
    QCOMPARE(title->geometry(), QRect(11, 11, 240, 46));
    QVERIFY(title->alignment() & Qt::AlignHCenter);
    QCOMPARE(title->frameShadow(), QFrame::Sunken);
    const auto* version = about->findChild<QLabel*>(QStringLiteral("version"));
    QVERIFY(version);
    QCOMPARE(version->text(), QStringLiteral("Versión 1.0 --- Enero, 2004"));
    QCOMPARE(version->geometry(), QRect(11, 63, 240, 82));
    // Below the described lines, the program's own version, whole in its room.
    const auto* licence = about->findChild<QLabel*>(QStringLiteral("licence"));
    QVERIFY(licence);
    QVERIFY2(QRegularExpression(QStringLiteral("^Ostrelo \\d+\\.\\d+(\\.\\d+)?\\. ")).match(licence->text()).hasMatch(),
             qPrintable(licence->text()));
    // Asks how tall the wrapped text is at the label's width and compares it with the label's
    // height, so a longer version or licence text that would be cut off fails here.
    QVERIFY(licence->heightForWidth(licence->width()) <= licence->height());
    const auto* ok = about->findChild<QPushButton*>();
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("Aceptar"));
    QVERIFY(ok->isDefault());
    QCOMPARE(ok->geometry(), QRect(98, 163, 75, 22));

    inspected = true;
    QTest::keyClick(about, Qt::Key_Escape);
  });
  app->OnCommand(ID_APP_ABOUT);  // returns once Escape has closed the box
  QVERIFY(inspected);
  QVERIFY(!QApplication::activeModalWidget());
}

void AppTest::portCallFromWorkerCompletesOnGuiThreadBeforeReturning() {
  CMainFrame frame;
  QtUiPort& port = frame.Port();
  QThread* gui = QThread::currentThread();
  QThread* ranOn = nullptr;
  bool ranBeforeReturn = false;
  std::atomic<bool> returned{false};

  std::thread worker([&] {
    bool ran = false;
    const bool served = port.RunOnGuiThread([&] {
      ranOn = QThread::currentThread();
      ran = true;
    });
    // `ran` is read as soon as the call returns, still on the worker. If the port only queued the
    // work and returned, it would be false at this point even though the work ran later.
    ranBeforeReturn = served && ran;
    returned = true;
  });
  // The event loop has to run before the join. Joining first would deadlock: the worker waits for
  // the GUI thread to carry out its call, while the GUI thread waits for the worker to end.
  QTRY_VERIFY(returned.load());
  worker.join();
  QVERIFY(ranBeforeReturn);
  QCOMPARE(ranOn, gui);
}

void AppTest::portStateFromWorkerIsAppliedBeforeReturning() {
  CMainFrame frame;
  QVERIFY(frame.LoadFrame());
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    frame.Port().ApplyLook(*LookOf(STATE_START));
    frame.Port().ShowThresholdValue(-42);
    returned = true;
  });
  QTRY_VERIFY(returned.load());
  worker.join();
  // Compared without waiting and after the join: once the port's calls have returned to the
  // worker, their effect must be visible. The negative value shows that the box gets the number as
  // it was passed.
  QCOMPARE(frame.StatusText(), QStringLiteral("<< Algoritmo iniciado. >>"));
  QCOMPARE(frame.ValueBox()->text(), QStringLiteral("-42"));
  QCOMPARE(EnabledSlots(frame), (SlotsEnabled{false, true, true, true, false}));
}

// Quick runs must not pile boxes up: a later end's box replaces the one
// before, whose waiting worker gets the OK answer.
void AppTest::endMessageIsOneNonModalBoxAboveTheMainWindow() {
  const auto app = StartedApp();
  QVERIFY(app);
  QtUiPort& port = app->MainFrame()->Port();
  // -1 means that the call has not returned yet, a value apart from both the 1 for an OK and the 0
  // that a released waiter gets.
  std::atomic<int> firstAnswer{-1};
  std::atomic<int> secondAnswer{-1};
  std::thread first([&] { firstAnswer = port.ShowEndMessage("Fin del algoritmo"); });
  QTRY_COMPARE(OpenMessageBoxes().size(), 1);
  const QPointer<QMessageBox> firstBox = OpenMessageBoxes().constFirst();
  std::thread second([&] { secondAnswer = port.ShowEndMessage("Fin del algoritmo"); });
  // The QPointer turns null when the first box is destroyed. Waiting for that also runs the event
  // loop, which the second worker needs to have its own box put up.
  QTRY_VERIFY(!firstBox);
  first.join();  // would hang if the replaced box kept its worker waiting
  QCOMPARE(firstAnswer.load(), 1);
  QTRY_COMPARE(OpenMessageBoxes().size(), 1);

  QMessageBox* box = OpenMessageBoxes().constFirst();
  QCOMPARE(box->windowTitle(), QStringLiteral("Ostrelo"));
  QCOMPARE(box->text(), QStringLiteral("Fin del algoritmo"));
  QCOMPARE(box->icon(), QMessageBox::Information);
  QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(box->windowModality(), Qt::NonModal);
  // Its parent keeps it above the main window, which stays usable.
  QCOMPARE(box->parentWidget(), static_cast<QWidget*>(app->MainFrame()));
  QVERIFY(box->isWindow());
  app->OnCommand(ID_METHOD_ZHANG_SUEN);
  QCOMPARE(Checked(*app, kMethodItems), QList<int>{ID_METHOD_ZHANG_SUEN});
  // The method command has gone through while the second worker is still waiting, so the open box
  // blocks only its worker and not the main window.
  QCOMPARE(secondAnswer.load(), -1);

  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  second.join();
  QCOMPARE(secondAnswer.load(), 1);
  QTRY_VERIFY(OpenMessageBoxes().isEmpty());
}

void AppTest::releaseWaitersFreesAWaitingWorkerAndLaterCalls() {
  CMainFrame frame;
  QVERIFY(frame.LoadFrame());
  QtUiPort& port = frame.Port();
  std::atomic<int> answer{-1};
  std::thread waiting([&] { answer = port.ShowEndMessage("Fin del algoritmo"); });
  QTRY_COMPARE(OpenMessageBoxes().size(), 1);

  port.ReleaseWaiters();
  waiting.join();  // would hang if the release did not free it
  // The 0 tells a released waiter from one whose box was answered, which gets 1.
  QCOMPARE(answer.load(), 0);
  QTRY_VERIFY(OpenMessageBoxes().isEmpty());

  // Later calls return at once, though the GUI thread serves nothing now.
  const QString before = frame.StatusText();
  std::thread later([&] {
    port.ApplyLook(*LookOf(STATE_FINISHED));
    answer = port.ShowEndMessage("Fin del algoritmo");
  });
  // Joined without running the event loop, on purpose: a call that still waited for the GUI thread
  // would never return and the test would hang here.
  later.join();
  QCOMPARE(answer.load(), 0);
  // Gives anything that the later calls may have left in the queue its chance to run. Without this
  // step the unchanged text and the missing box would prove nothing, since a queued update would
  // simply not have been applied yet.
  QCoreApplication::processEvents();
  QCOMPARE(frame.StatusText(), before);
  QVERIFY(OpenMessageBoxes().isEmpty());
}

// Supplies main, which creates the application object and runs the slots of AppTest. The moc
// output is included below because the class with Q_OBJECT is declared in a source file and not in
// a header.
QTEST_MAIN(AppTest)
#include "app_test.moc"
