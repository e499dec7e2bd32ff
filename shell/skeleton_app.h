// The application object and the about box.
//
// CSkeletonApp starts the program (the main frame, the menu, the check marks,
// the idle state) and carries out every command of the menu, the shortcuts
// and the toolbar. The run commands are the run control's; the rest live here.
#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "i18n/language.h"
#include "imageio/picture_reader.h"
#include "export/animation_export.h"

class QAction;
class QFileDialog;
class QMenu;
class QWidget;

namespace ostrelo {

class CAnimationExport;
class CCompareDialog;
class CShapeRebuildDialog;
class RunHistory;
class CMainFrame;
class CImageView;
class CHistoryDock;
class CChartDock;
class CPixelInspector;
class CPictureLoader;
class CPruningCommand;
class CAnalysisView;
class RunControl;
struct LoadedPicture;

// Saving the image as shown: a command of the program's own, beside the
// framework's file commands.
inline constexpr int ID_SAVE_IMAGE_AS = 57604;
// Going back one frame of the run's history.
inline constexpr int ID_STEP_BACK = 32790;
// Taking a run to class: the animation, the methods side by side, the
// skeleton over the picture.
inline constexpr int ID_EXPORT_ANIMATION = 32791;
inline constexpr int ID_COMPARE_METHODS = 32792;
inline constexpr int ID_SKELETON_OVERLAY = 32793;
// Methods beyond the five the Método menu was first made with: command
// ID_METHOD_EXTRA_BASE + the method's id, after the first five items.
inline constexpr int ID_METHOD_EXTRA_BASE = 32900;

// "Acerca de Ostrelo": the program's title in a sunken box, the version line
// and "Aceptar", laid out in dialog units of the system font.
class CAboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDialog(QWidget* parent = nullptr);
};

class CSkeletonApp : public QObject {
  Q_OBJECT

 public:
  // Asks which file to open, with the last chosen name preset; nothing when
  // the user cancels. Replaceable so that tests need no dialog.
  using FileChooser = std::function<std::optional<std::filesystem::path>(
      QWidget* owner, const std::filesystem::path& preset)>;

  CSkeletonApp();
  ~CSkeletonApp() override;

  // Creates and shows the main frame with its menu, sets the check marks and
  // enters the idle state. False when the frame cannot be created; the
  // program must then end.
  bool InitInstance();
  CMainFrame* MainFrame() const { return m_mainFrame.get(); }
  CPixelInspector* Inspector() const { return m_inspector.get(); }

  // Any thread.
  void SetUiState(int state);

  // Carries out `command` as its menu item, shortcut or toolbar button does;
  // a command without a handler does nothing.
  void OnCommand(int command);
  void OnOpenBmp();
  // Opens `path` as the open command does after its dialog, refused in the
  // same states; for a file named at start or dropped on the window.
  void OpenFile(const std::filesystem::path& path);
  // Whether a picture is being read; every command but the view's own (zoom,
  // status bar, about, exit) is refused meanwhile.
  bool Loading() const;
  // Turns the event loop until the picture being read is shown (or the
  // window closed); returns at once when none is.
  void WaitForLoad();
  // The program's arguments after its name (Qt's own options removed): the
  // first names a file to open.
  void OpenCommandLineFile(const QStringList& arguments);
  void OnSaveImageAs();
  void OnSelectMethod(int method);
  void OnZoom(float zoom);
  // `steps` zoom levels of the menu up or down from the current one, within its ends.
  void OnZoomStep(int steps);
  void AddViewerZoomItems(QMenu* zoom);
  void OnStep();
  void OnFastForward();
  void OnStop();
  void OnRestart();
  void OnStepBack();
  // Shows frame `index` of the run's history, as the timeline and the chart ask.
  void OnShowFrame(std::size_t index);
  // Refused where the slider cannot be moved, and without a picture.
  void OnAutoThreshold();
  void OnAbout();
  void OnCompareMethods();
  void OnToggleSkeletonOverlay();
  void OnExportAnimation();
  // Asks where to write the animation; the default runs a save dialog for GIF files.
  void SetAnimationChooser(FileChooser chooser) { m_chooseAnimationFile = std::move(chooser); }
  // The export under way or last finished; null before the first.
  CAnimationExport* AnimationExport() const { return m_animationExport; }
  // The comparison window once opened; null before.
  CCompareDialog* CompareDialog() const { return m_compareDialog; }
  // Ver > "Reconstruir la forma": the shape rebuilt from the run that ended.
  void OnShapeRebuild();
  QAction* ShapeRebuildAction() const { return m_shapeRebuildAction; }
  // The rebuild window once opened; null before.
  CShapeRebuildDialog* ShapeRebuildDialog() const { return m_shapeRebuildDialog; }
  void UpdateMethodChecks();
  void UpdateZoomChecks();
  // Ver > "Idioma / Language": remembers the choice for the next start.
  void OnChooseLanguage(Language language);

  // The menu item that carries `command`; null when the menu has none.
  QAction* MenuAction(int command) const;
  QAction* LanguageAction(Language language) const;
  CHistoryDock* HistoryDock() const { return m_historyDock; }
  CChartDock* ChartDock() const { return m_chartDock; }
  CPruningCommand* Pruning() const { return m_pruning; }
  CAnalysisView* Analysis() const { return m_analysis; }
  const std::filesystem::path& FileName() const { return m_fileName; }
  void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
  // Asks where to save, with a name preset; the default runs MakeSaveDialog.
  void SetSaveChooser(FileChooser chooser) { m_chooseSaveFile = std::move(chooser); }
  // The folder of the last chosen file, remembered between sessions.
  const std::filesystem::path& LastFolder() const { return m_lastFolder; }

  // The open dialog as the open command shows it, not yet run.
  static std::unique_ptr<QFileDialog> MakeOpenDialog(QWidget* owner,
                                                     const std::filesystem::path& preset);
  // Runs that dialog; the default FileChooser.
  static std::optional<std::filesystem::path> ChooseBmpFile(QWidget* owner,
                                                            const std::filesystem::path& preset);
  // The save dialog: BMP or PNG, asking before it replaces a file.
  static std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* owner,
                                                     const std::filesystem::path& preset);
  static std::optional<std::filesystem::path> ChooseSaveFile(QWidget* owner,
                                                             const std::filesystem::path& preset);
  static std::optional<std::filesystem::path> ChooseAnimationFile(QWidget* owner,
                                                                  const std::filesystem::path& preset);

 signals:
  // A load has ended: shown, refused, or given up as the window closed.
  void LoadEnded();

 private:
  void CreateMenu();
  void CreateLanguageMenu(QMenu* view);
  void AddCommand(QMenu* menu, const QString& text, int command, const QKeySequence& keys = {});
  // The menu item of a toolbar command enabled exactly when its button is.
  void FollowButton(int command);
  void OnToggleStatusBar();
  RunControl& Run();
  CImageView& View();
  // The run that has ended, whose frames are kept; null during a run or before one.
  std::shared_ptr<const RunHistory> EndedRun();
  void LoadAndShow(const std::filesystem::path& path);
  void ShowLoadProgress(int percent);
  void OnPictureLoaded(const std::shared_ptr<LoadedPicture>& picture);
  // What the window shows once a load has ended, loaded or refused.
  void ShowLoadOutcome(const PictureLoad& load);
  void CancelLoad();
  // Whether `command` still works while a picture is being read.
  static bool AnswersWhileLoading(int command);
  // A refused checkable command was checked or unchecked as it was chosen.
  void RestoreChecks();
  void RememberFolderOf(const std::filesystem::path& file);
  // What the open dialog starts with: the last file, else the last folder.
  std::filesystem::path OpenPreset() const;
  std::filesystem::path SavePreset() const;
  // The frames the run has kept so far, as the animation reads them; nothing
  // when no run has kept any.
  std::optional<AnimationSource> RunAnimationSource();
  void RestoreSettings();
  void SaveWindowSize();
  void CreateDocks();
  // The docks and the status line follow the frame shown.
  void AfterFrameShown();
  void ShowTemplateOfFrame();

  std::unique_ptr<CMainFrame> m_mainFrame;
  std::unique_ptr<CPixelInspector> m_inspector;  // gone before the frame it draws on
  std::map<int, std::function<void()>> m_handlers;
  std::map<int, QAction*> m_menuActions;
  std::map<Language, QAction*> m_languageActions;
  // The language the window speaks: the one remembered at start.
  Language m_language = RememberedLanguage();
  // The last chosen file; the next open dialog starts with it.
  std::filesystem::path m_fileName;
  FileChooser m_chooseFile = &CSkeletonApp::ChooseBmpFile;
  FileChooser m_chooseSaveFile = &CSkeletonApp::ChooseSaveFile;
  std::filesystem::path m_lastFolder;
  CHistoryDock* m_historyDock = nullptr;  // owned by the main frame
  CChartDock* m_chartDock = nullptr;
  CPruningCommand* m_pruning = nullptr;  // owned by the main frame
  CAnalysisView* m_analysis = nullptr;
  // What the status line said before it told of an earlier frame.
  QString m_statusBeforeEarlierFrame;
  QString m_earlierFrameStatus;
  CCompareDialog* m_compareDialog = nullptr;  // owned by the main frame
  CShapeRebuildDialog* m_shapeRebuildDialog = nullptr;  // owned by the main frame
  QAction* m_shapeRebuildAction = nullptr;
  CAnimationExport* m_animationExport = nullptr;  // owned by the main frame
  FileChooser m_chooseAnimationFile = &CSkeletonApp::ChooseAnimationFile;
  // Last: its thread is stopped and joined before anything else goes.
  std::unique_ptr<CPictureLoader> m_loader;
};

}  // namespace ostrelo
