// The application object and the about box.
//
// CSkeletonApp starts the program (the main frame, the menu, the check marks,
// the idle state) and carries out every command of the menu, the shortcuts
// and the toolbar. The run commands are the run control's; the rest live here.
#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QObject>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QFileDialog;
class QMenu;
class QWidget;

namespace ostrelo {

class CMainFrame;
class CImageView;
class CPixelInspector;
class RunControl;

// Saving the image as shown: a command of the program's own, beside the
// framework's file commands.
inline constexpr int ID_SAVE_IMAGE_AS = 57604;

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
  // The program's arguments after its name (Qt's own options removed): the
  // first names a file to open.
  void OpenCommandLineFile(const QStringList& arguments);
  void OnSaveImageAs();
  void OnSelectMethod(int method);
  void OnZoom(float zoom);
  // `steps` zoom levels of the menu up or down from the current one, within its ends.
  void OnZoomStep(int steps);
  void OnStep();
  void OnFastForward();
  void OnStop();
  void OnRestart();
  void OnAbout();
  void UpdateMethodChecks();
  void UpdateZoomChecks();

  // The menu item that carries `command`; null when the menu has none.
  QAction* MenuAction(int command) const;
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

 private:
  void CreateMenu();
  void AddCommand(QMenu* menu, const QString& text, int command, const QKeySequence& keys = {});
  void OnToggleStatusBar();
  RunControl& Run();
  CImageView& View();
  void LoadAndShow(const std::filesystem::path& path);
  void RememberFolderOf(const std::filesystem::path& file);
  // What the open dialog starts with: the last file, else the last folder.
  std::filesystem::path OpenPreset() const;
  std::filesystem::path SavePreset() const;
  void RestoreSettings();
  void SaveWindowSize();

  std::unique_ptr<CMainFrame> m_mainFrame;
  std::unique_ptr<CPixelInspector> m_inspector;  // gone before the frame it draws on
  std::map<int, std::function<void()>> m_handlers;
  std::map<int, QAction*> m_menuActions;
  // The last chosen file; the next open dialog starts with it.
  std::filesystem::path m_fileName;
  FileChooser m_chooseFile = &CSkeletonApp::ChooseBmpFile;
  FileChooser m_chooseSaveFile = &CSkeletonApp::ChooseSaveFile;
  std::filesystem::path m_lastFolder;
};

}  // namespace ostrelo
